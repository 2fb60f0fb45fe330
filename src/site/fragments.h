// Shared page fragments: each group of HTML lines that several pages carry,
// written by one function so every page writes it identically.
#pragma once

#include <ctime>
#include <string_view>

#include "common/io.h"
#include "services/constants.h"
#include "services/run_state.h"

namespace docbase {

void WriteCharsetLine(LineWriter& out, std::string_view code_page);
/// The 11-line page head with `title_line` as its seventh line.
void WritePageHead(LineWriter& out, std::string_view code_page,
                   std::string_view title_line);
/// The highlight script: 10 lines, 11 with the find word parameter on.
void WriteHighlightScript(LineWriter& out, const OutputParams& params);
void WriteMakerLink(LineWriter& out);
void WriteMakerLinkLine(LineWriter& out);
void WriteAdvertisingBlock(LineWriter& out);
void WriteIntroductionBlock(LineWriter& out);
void WriteDetailsBlock(LineWriter& out);
/// The date and time lines from the local clock.
void WriteDateTimeLines(LineWriter& out);
/// The same for a given time (for tests).
void WriteDateTimeLines(LineWriter& out, const std::tm& when);

}  // namespace docbase
