// Key-word index pages i_N.htm: one entry per word and page of a group, and
// the contents page files_list.htm written on the way.
#pragma once

#include <string>
#include <vector>

#include "index/group_lists.h"
#include "index/occurrences.h"
#include "services/run_state.h"

namespace docbase {

/// Writes i_<group>.htm from the group's pairs; counts its full entries in
/// state.entry_counter.
void WriteKeyWordIndexPage(RunState& state, long group, GroupPairs::Reader& pairs,
                           const OccurrenceStore& store, PageSizes* sizes);

/// Writes files_list.htm listing `pages`.
void WriteContentsPage(const RunState& state, const std::vector<std::string>& pages);

}  // namespace docbase
