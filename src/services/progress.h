// The progress lines "processed N%".
#pragma once

#include <string>

#include "common/numbers.h"
#include "services/console.h"
#include "services/run_state.h"

namespace docbase {

/// Prints the console line "processed <percent>%".
inline void Progress(RunState& state, int percent) {
  state.console->Line("processed " + Decimal(percent) + "%");
  state.console->Flush();
}

}  // namespace docbase
