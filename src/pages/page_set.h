// Input page set: orders the pages of htm_in (the promotional page first),
// rewrites every page line by line and numbers it as page_N.htm.
#pragma once

#include <string>
#include <string_view>

#include "services/run_state.h"

namespace docbase {

/// The width string for N pages ("00" for up to 10 pages, "000" up to 100...).
std::string PageNumberWidth(long pages);
/// Page number k formed from the width string ("00", 3 gives "03").
std::string PageNumber(long k, std::string_view width);

/// Rewrites one page line; `table_mode` carries across lines and pages.
/// Returns false when the line is dropped (a "<pre>" line or "</pre>").
bool RewritePageLine(std::string_view line, bool* table_mode, std::string* out);

/// The phase: lists and sorts htm_in, writes the page order list dir_01.txt
/// (f_promote.htm first), writes every page's rewritten copy and numbered
/// page, then an empty line and "processed 1%".
void RunInputPageSet(RunState& state);

}  // namespace docbase
