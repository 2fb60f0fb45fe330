// The all-groups key order (wrd_16.txt) and the all-words index index.htm
// with one count cross-link per word and group.
#pragma once

#include "index/index_data.h"
#include "run/run_state.h"

namespace docbase {

/// Sorts wrd_15.txt into wrd_16.txt and counts its records; "processed 70%".
Flow RunAllGroupsKeyOrder(RunState& state);

/// Writes index.htm from wrd_16.txt; "processed 80%" under its condition
/// and "processed 90%".
void WriteAllWordsIndex(RunState& state, const IndexData& data);

}  // namespace docbase
