// The external sort: orders the lines of state.sort_input into byte order in
// state.sort_output through chunk files file_s_K.txt and merge passes.
#pragma once

#include "services/run_state.h"

namespace docbase {

/// Sorts state.sort_input into state.sort_output with the chunk size and
/// merge width of state.options. Ends the run (exit 1) on an empty input
/// name, on an order error ("sort error") or when no file can be opened.
Flow ExternalSort(RunState& state);

}  // namespace docbase
