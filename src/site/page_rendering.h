// Page rendering: every indexed word of a group's numbered pages wrapped in
// its span with its occurrence block, the highlight script and navigation.
#pragma once

#include "index/occurrences.h"
#include "index/page_groups.h"
#include "services/run_state.h"

namespace docbase {

/// Renders the pages of `group` in place; notes their sizes in `sizes`.
/// Reads `state` only, so it may run beside the index and search pages.
void RenderGroup(RunState& state, const OccurrenceStore& store, const PageGroups& groups,
                 long group, PageSizes* sizes);

}  // namespace docbase
