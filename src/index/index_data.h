// What the key-word lists learn about every key while writing its key
// occurrence file, kept for the output pages so that no list is searched
// again per occurrence.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace docbase {

class IndexData {
 public:
  /// The occurrence block's count for an occurrence of `key` on `page`: the
  /// lines of the key occurrence file up to the end of the first run of
  /// lines that contain `page`; all its lines when none does; 0 when the key
  /// has no file.
  long BlockCount(std::string_view key, std::string_view page) const;

  /// The number of lines of wrd_11_<group>.txt that contain the text of
  /// `key` anywhere.
  long GroupLinesWithKey(std::string_view key, long group) const;

  // Filled by the key-word lists.
  struct KeySummary {
    std::string key;           ///< "id" + digits
    uint32_t first_pair = 0;   ///< index into pairs
    uint32_t pair_count = 0;
    uint32_t total_lines = 0;  ///< lines of the key occurrence file
    uint32_t word_length = 0;  ///< bytes of the word (all spellings alike)
  };
  static constexpr uint32_t kNoPage = 0xffffffffu;
  struct PagePair {
    uint32_t page = 0;         ///< index into pages
    uint32_t block_count = 0;
    uint32_t next_page = kNoPage;  ///< index into pages of the next page
  };
  std::vector<std::string> pages;          ///< every page name met, sorted
  std::vector<KeySummary> keys;            ///< sorted by key text
  std::vector<PagePair> pairs;             ///< per key, sorted by page
  /// group_lines[g - 1][key index]: lines of wrd_11_g.txt holding the key.
  std::vector<std::vector<uint32_t>> group_lines;

  long FindKey(std::string_view key) const;
  /// Makes FindKey a table look-up for the usual key texts ("id" and eight
  /// digits). REQUIRES: keys complete and sorted.
  void IndexKeys();
  /// The pair of key index `k` and page index `page`, or nullptr.
  const PagePair* FindPair(long k, uint32_t page) const;
  long FindPage(std::string_view page) const;
 private:
  /// key_at_position_[p]: the index of key "id" + p in 8 digits, or ~0.
  std::vector<uint32_t> key_at_position_;
};

}  // namespace docbase
