// Page groups: the pages that hold indexed words, in page-name order, cut
// into groups of as many pages as there are input files, or of the size
// that --group-size sets or that --group-size auto works out from the pages'
// estimated bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "index/occurrences.h"
#include "services/run_state.h"

namespace docbase {

struct PageGroups {
  /// pages[g - 1]: the page indices of group g, in page order; the last
  /// group may be empty.
  std::vector<std::vector<uint32_t>> pages;
  /// group_of_page[page index]: its group, or 0.
  std::vector<uint32_t> group_of_page;
  /// The names of the grouped pages in byte order: the contents page and
  /// the page neighbours. A run without words has one empty name.
  std::vector<std::string> sorted_names;
  long count() const { return static_cast<long>(pages.size()); }
};

/// Cuts the pages into groups; sets state.page_groups; prints
/// "processed 40%". REQUIRES: the occurrence values are set and
/// `pair_file` holds the keying's pairs (--group-size auto reads them).
Flow RunPageGroups(RunState& state, const OccurrenceStore& store, const std::string& pair_file,
                   PageGroups* groups);

}  // namespace docbase
