// Search pages s_N.htm: the group's text reduced to its indexed words, line
// by line, with index links and ready-made web-search links.
#pragma once

#include "services/run_state.h"

namespace docbase {

/// Writes s_<group>.htm from wrd_12_<group>.txt.
void WriteSearchPage(RunState& state, long group);

}  // namespace docbase
