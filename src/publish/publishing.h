// Publishing, clean-up and results: the document base into htm_out, the
// working files and folders removed, the results screen.
#pragma once

#include "services/run_state.h"

namespace docbase {

/// Makes htm_out, or empties it, for the pages written straight into it.
Flow PrepareDocumentBase();

/// Moves the rest of the document base into htm_out (every page not listed
/// in state.published), cleans up and shows the results screen.
Flow RunPublishing(RunState& state);

}  // namespace docbase
