// Publishing, clean-up and results: the document base into htm_out, the
// working files and folders removed, the results screen.
#pragma once

#include "services/run_state.h"

namespace docbase {

Flow RunPublishing(RunState& state);

}  // namespace docbase
