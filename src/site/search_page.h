// Search pages s_N.htm: the group's text reduced to its indexed words, line
// by line, with index links and ready-made web-search links.
#pragma once

#include "index/occurrences.h"
#include "index/page_groups.h"
#include "services/run_state.h"

namespace docbase {

/// Writes s_<group>.htm from the occurrences of the group's pages, read
/// through `occurrences` (a reader kept from group to group); draws from
/// state's pseudo-random sequence.
void WriteSearchPage(RunState& state, long group, const OccurrenceStore& store,
                     const PageGroups& groups, OccurrenceStore::PageReader& occurrences,
                     PageSizes* sizes);

}  // namespace docbase
