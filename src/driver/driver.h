// The run driver: the phases in their fixed order with the progress lines.
#pragma once

#include "services/run_state.h"

namespace docbase {

/// Runs every phase in order; returns the exit status. `state` carries the
/// console, the options and the program path.
int RunDocbase(RunState& state);

}  // namespace docbase
