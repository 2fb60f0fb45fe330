// Page groups: the pages that hold indexed words, divided in page-name order
// into groups of as many pages as there are input files.
#pragma once

#include "services/run_state.h"

namespace docbase {

/// Writes group_page_all.txt, the group files group_search_G.txt and
/// group_page_all_sort.txt; sets state.page_groups; prints "processed 40%".
Flow RunPageGroups(RunState& state);

}  // namespace docbase
