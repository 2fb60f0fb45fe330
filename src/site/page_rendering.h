// Page rendering: every indexed word of a group's numbered pages wrapped in
// its span with its occurrence block, the highlight script and navigation.
#pragma once

#include "index/index_data.h"
#include "services/run_state.h"

namespace docbase {

/// Renders the pages named in wrd_24_<group>.txt in place.
void RenderGroup(RunState& state, const IndexData& data, long group);

}  // namespace docbase
