// The progress lines, and the test setting that holds a run after one.
#include "services/progress.h"

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "common/numbers.h"

namespace docbase {

void Progress(RunState& state, int percent) {
  state.console->Line("processed " + Decimal(percent) + "%");
  state.console->Flush();
  const char* hold = std::getenv("DOCBASE_HOLD_AFTER");
  if (hold != nullptr && *hold != '\0' && Decimal(percent) == hold) {
    std::this_thread::sleep_for(std::chrono::minutes(1));
  }
}

}  // namespace docbase
