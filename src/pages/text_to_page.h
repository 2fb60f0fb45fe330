// Text-to-page conversion: copies the texts of txt_in into txt_wrk under
// clean names, writes one page file per text into htm_wrk and publishes the
// pages to htm_in and htm_ndx/htm_in.
#pragma once

#include <string>
#include <string_view>

#include "run/run_state.h"

namespace docbase {

/// The clean name of a text file name (already trimmed of blanks).
std::string CleanTextName(std::string_view name);

Flow RunTextToPage(RunState& state);

}  // namespace docbase
