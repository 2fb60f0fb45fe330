// Look-ups in the per-key summaries of the key-word lists.
#include "index/index_data.h"

#include <algorithm>

namespace docbase {

namespace {

// The position that an "id" + eight digits key text names, or -1.
long KeyPosition(std::string_view key) {
  // Only ten-character texts qualify, so a longer digit run such as "id123456789" gives -1 and
  // FindKey falls back to its sorted search.
  if (key.size() != 10 || key[0] != 'i' || key[1] != 'd') return -1;
  long pos = 0;
  for (size_t i = 2; i < 10; ++i) {
    if (key[i] < '0' || key[i] > '9') return -1;
    // Eight digits stay below 100000000 and fit in a long; "id00000042" gives 42.
    pos = pos * 10 + (key[i] - '0');
  }
  return pos;
}

// Marks table slots that no key fills, so real key indices must stay below it.
constexpr uint32_t kNoKey = 0xffffffffu;

}  // namespace

void IndexData::IndexKeys() {
  key_at_position_.clear();
  for (size_t k = 0; k < keys.size(); ++k) {
    long pos = KeyPosition(keys[k].key);
    if (pos < 0) continue;
    if (static_cast<size_t>(pos) >= key_at_position_.size()) {
      // The table grows to the largest position met: "id00001000" alone makes 1001 slots, all but
      // the last kNoKey.
      key_at_position_.resize(static_cast<size_t>(pos) + 1, kNoKey);
    }
    key_at_position_[static_cast<size_t>(pos)] = static_cast<uint32_t>(k);
  }
}

long IndexData::FindKey(std::string_view key) const {
  // Until IndexKeys has run the table is empty, and every look-up takes the binary search below.
  if (!key_at_position_.empty()) {
    long pos = KeyPosition(key);
    if (pos >= 0) {
      // The table covers every eight-digit key in keys, so a position past its end means no such
      // key.
      if (static_cast<size_t>(pos) >= key_at_position_.size()) return -1;
      uint32_t k = key_at_position_[static_cast<size_t>(pos)];
      return k == kNoKey ? -1 : static_cast<long>(k);
    }
  }
  // Correct only while keys stays sorted by text.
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
  // first_pair and pair_count bound this key's pairs, which are sorted by page, so lower_bound
  // applies; k must be a valid key index.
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
  // A page name not met, or one the key never stands on, gets the key file's whole line count.
  return keys[static_cast<size_t>(k)].total_lines;
}

long IndexData::GroupLinesWithKey(std::string_view key, long group) const {
  long k = FindKey(key);
  // group is 1-based; groups out of range and unknown keys count 0.
  if (k < 0 || group < 1 || static_cast<size_t>(group) > group_lines.size()) return 0;
  const std::vector<uint32_t>& counts = group_lines[static_cast<size_t>(group - 1)];
  return static_cast<size_t>(k) < counts.size() ? counts[static_cast<size_t>(k)] : 0;
}

}  // namespace docbase
