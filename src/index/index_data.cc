// Look-ups in the per-key summaries of the key-word lists.
#include "index/index_data.h"

#include <algorithm>

namespace docbase {

long IndexData::FindKey(std::string_view key) const {
  auto it = std::lower_bound(
      keys.begin(), keys.end(), key,
      [](const KeySummary& k, std::string_view v) { return k.key < v; });
  if (it == keys.end() || it->key != key) return -1;
  return static_cast<long>(it - keys.begin());
}

long IndexData::FindPage(std::string_view page) const {
  auto it = std::lower_bound(pages.begin(), pages.end(), page,
                             [](const std::string& p, std::string_view v) {
                               return p < v;
                             });
  if (it == pages.end() || *it != page) return -1;
  return static_cast<long>(it - pages.begin());
}

const IndexData::PagePair* IndexData::FindPair(long k, uint32_t page) const {
  const KeySummary& s = keys[static_cast<size_t>(k)];
  auto first = pairs.begin() + s.first_pair;
  auto last = first + s.pair_count;
  auto it = std::lower_bound(first, last, page,
                             [](const PagePair& a, uint32_t v) { return a.page < v; });
  if (it != last && it->page == page) return &*it;
  return nullptr;
}

long IndexData::BlockCount(std::string_view key, std::string_view page) const {
  long k = FindKey(key);
  if (k < 0) return 0;
  long p = FindPage(page);
  if (p >= 0) {
    if (const PagePair* pair = FindPair(k, static_cast<uint32_t>(p))) {
      return pair->block_count;
    }
  }
  return keys[static_cast<size_t>(k)].total_lines;
}

long IndexData::GroupLinesWithKey(std::string_view key, long group) const {
  long k = FindKey(key);
  if (k < 0 || group < 1 || static_cast<size_t>(group) > group_lines.size()) return 0;
  const std::vector<uint32_t>& counts = group_lines[static_cast<size_t>(group - 1)];
  return static_cast<size_t>(k) < counts.size() ? counts[static_cast<size_t>(k)] : 0;
}

}  // namespace docbase
