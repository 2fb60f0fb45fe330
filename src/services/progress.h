// The progress lines "processed N%".
#pragma once

#include "services/console.h"
#include "services/run_state.h"

namespace docbase {

/// Prints the console line "processed <percent>%". For the tests that
/// interrupt a run between two phases, the environment variable
/// DOCBASE_HOLD_AFTER=<percent> holds the run for a minute after that line,
/// so that the signal comes before the next phase ends.
void Progress(RunState& state, int percent);

}  // namespace docbase
