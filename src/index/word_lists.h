// Word list consolidation: keys and occurrence numbers for every word
// occurrence, in page order (wrd_05/06.txt) and by falling occurrence number
// (wrd_08.txt).
#pragma once

#include "run/run_state.h"

namespace docbase {

/// Writes wrd_01_01.txt to wrd_08.txt; prints "processed 20%" and "30%".
Flow RunWordListConsolidation(RunState& state);

}  // namespace docbase
