// The all-groups key order (wrd_16.txt) and the all-words index index.htm
// with one count cross-link per word and group.
#pragma once

#include <cstdint>

#include "index/index_data.h"
#include "services/run_state.h"

namespace docbase {

/// Sorts wrd_15.txt into wrd_16.txt and counts its records; "processed 70%".
Flow RunAllGroupsKeyOrder(RunState& state);

/// Cuts the all-words index into parts of at most `budget` bytes each, as
/// estimated from the groups that hold each key and its count there; sets
/// state.index_part_keys (left empty when one page stays within `budget`).
/// REQUIRES: `data` filled by the key-word lists.
void PlanAllWordsIndexParts(RunState& state, const IndexData& data, uint64_t budget);

/// Writes index.htm (and its further parts, when planned) from wrd_16.txt; "processed 80%" under its condition
/// and "processed 90%".
void WriteAllWordsIndex(RunState& state, const IndexData& data);

}  // namespace docbase
