// Word extraction: cuts every word outside HTML tags out of the numbered
// pages, with page, line and column, into wrd_01.txt, and writes one
// extraction log per page.
#pragma once

#include "run/run_state.h"

namespace docbase {

/// Writes dir_02.txt, wrd_01.txt and the logs; prints "processed 10%".
void RunWordExtraction(RunState& state);

}  // namespace docbase
