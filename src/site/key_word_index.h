// Key-word index pages i_N.htm: one entry per word and page of a group, and
// the contents page files_list.htm written on the way.
#pragma once

#include "services/run_state.h"

namespace docbase {

/// Writes i_<group>.htm from wrd_14_<group>.txt (and files_list.htm).
void WriteKeyWordIndexPage(RunState& state, long group);

/// Writes files_list.htm from group_page_all_sort.txt.
void WriteContentsPage(const RunState& state);

}  // namespace docbase
