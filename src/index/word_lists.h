// Word list consolidation: keys and occurrence numbers for every word
// occurrence, in page order (wrd_05/06.txt) and by falling occurrence number
// (wrd_08.txt).
#pragma once

#include <string>
#include <string_view>

#include "services/run_state.h"

namespace docbase {

/// Writes wrd_01_01.txt to wrd_08.txt; prints "processed 20%" and "30%".
Flow RunWordListConsolidation(RunState& state);

/// The reverse occurrence key of the occurrence number `number` (decimal
/// text): 100000000 minus the number, zero-padded to 8 digits, so that byte
/// order puts higher numbers first; a number of 100000000 or more is kept
/// as written.
std::string ReverseKey(std::string_view number);

}  // namespace docbase
