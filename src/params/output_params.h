// Search target and output parameters: the address prompt, the parameter
// file publisher_para.txt and its overview on the console.
#pragma once

#include "run/run_state.h"

namespace docbase {

/// Shows the address prompt (or takes --address) and sets the typed target
/// address.
void RunAddressPrompt(RunState& state);

/// Writes publisher_para.txt, prints the overview and settles the values.
void RunParameterFile(RunState& state);

}  // namespace docbase
