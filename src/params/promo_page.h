// The promotional page f_promote.htm that every document base carries.
#pragma once

#include "services/run_state.h"

namespace docbase {

/// Writes f_promote.htm and copies it into htm_in.
void WritePromotionalPage(RunState& state);

}  // namespace docbase
