// Page rendering: every indexed word of a group's numbered pages wrapped in
// its span with its occurrence block, the highlight script and navigation.
#pragma once

#include "common/blob_store.h"
#include "index/occurrences.h"
#include "index/page_groups.h"
#include "services/run_state.h"

namespace docbase {

/// Renders the pages of `group` into htm_out: their occurrences read through
/// `occurrences`, each numbered page through `pages` by its number in
/// `store` (readers that a thread keeps from group to group, so that the
/// working files are opened once, not once a group); notes their sizes in
/// `sizes`. Reads `state` only, so it may run beside the index and search
/// pages.
void RenderGroup(RunState& state, const OccurrenceStore& store, const PageGroups& groups,
                 long group, OccurrenceStore::PageReader& occurrences,
                 BlobStore::Reader& pages, PageSizes* sizes);

}  // namespace docbase
