// Page sizes: the values behind --group-size, --block-lines and the
// all-words index in parts.
#include "services/page_layout.h"

#include <algorithm>

#include "common/numbers.h"

namespace docbase {

// Any of the three fields moved from its default (group_size 0, auto off, block_lines -1) counts
// as given; --page-bytes alone does not.
bool PageLayoutOptionsGiven(const RunOptions& options) {
  return options.group_size != 0 || options.group_size_auto || options.block_lines >= 0;
}

long BlockLinesInForce(const RunOptions& options) {
  if (options.block_lines >= 0) return options.block_lines;
  return options.group_size_auto ? kAutoBlockLines : 0;
}

uint64_t AutoPageBytes(const RunOptions& options) {
  return options.page_bytes > 0 ? static_cast<uint64_t>(options.page_bytes) : kAutoPageBytes;
}

// Part 1 is named index_2.htm, so numbered names start at 2.
std::string IndexPartFileName(size_t part) {
  if (part == 0) return "index.htm";
  return "index_" + Decimal(static_cast<long long>(part) + 1) + ".htm";
}

// index_part_keys holds a first key only for parts after the first, hence one more part than keys.
size_t IndexPartCount(const RunState& state) { return state.index_part_keys.size() + 1; }

std::string IndexPartFileNameOf(const RunState& state, std::string_view key) {
  // A part's first key is the first key it holds.
  auto it = std::upper_bound(
      state.index_part_keys.begin(), state.index_part_keys.end(), key,
      [](std::string_view k, const std::string& first) { return KeyTextLess(k, first); });
  // upper_bound counts part-start keys not after `key`: with {"id50","id90"}, key "id90" gives 2,
  // so index_3.htm.
  return IndexPartFileName(static_cast<size_t>(it - state.index_part_keys.begin()));
}

std::string LargePageHint(const RunState& state) {
  if (PageLayoutOptionsGiven(state.options)) return std::string();
  // A page of exactly kLargePageHintBytes gets no hint.
  if (state.largest_page_bytes <= kLargePageHintBytes) return std::string();
  // Megabytes of 10^6 bytes, one decimal, without floating point.
  unsigned long long tenths = (state.largest_page_bytes + 50000) / 100000;
  // tenths rounds to the nearest tenth: 8450000 bytes gives (8450000+50000)/100000 = 85, shown as
  // "8.5 MB".
  return "docbase: the largest page, " + state.largest_page + ", has " +
         Decimal(static_cast<long long>(state.largest_page_bytes)) + " bytes (" +
         Decimal(static_cast<long long>(tenths / 10)) + "." +
         Decimal(static_cast<long long>(tenths % 10)) +
         " MB) and may load slowly in a browser; --group-size auto keeps every "
         "index and search page small.";
}

}  // namespace docbase
