// The all-words index index.htm (in parts under --group-size auto): every
// word in key order with one count cross-link per group that holds it.
#pragma once

#include <cstdint>

#include "common/status.h"
#include "index/group_lists.h"
#include "services/run_state.h"

namespace docbase {

/// Notes the number of occurrences of all groups; "processed 70%".
Flow RunAllGroupsKeyOrder(RunState& state, uint64_t occurrences);

/// Cuts the all-words index into parts of at most `budget` bytes each, as
/// estimated from the groups that hold each key and its count there; sets
/// state.index_part_keys (left empty when one page stays within `budget`).
Status PlanAllWordsIndexParts(RunState& state, KeyGroupReader& keys, uint64_t budget);

/// Writes index.htm (and its further parts, when planned) from the keys in
/// key order; "processed 80%" under its condition and "processed 90%".
Status WriteAllWordsIndex(RunState& state, KeyGroupReader& keys);

}  // namespace docbase
