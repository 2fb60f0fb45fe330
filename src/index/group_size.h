// The group size that --group-size auto chooses: the bytes that each page
// adds to its group's key-word index page and search page are estimated from
// its occurrences while the pages are listed, and the largest size whose
// pages all stay within the byte budget wins.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "services/run_state.h"

namespace docbase {

/// What one page adds to its group's pages, in bytes.
struct PageBytes {
  uint64_t index = 0;   ///< entries on the key-word index page i_N
  uint64_t search = 0;  ///< lines on the search page s_N
};

/// The entries of one page on its key-word index page, as far as counted.
struct IndexTally {
  uint64_t bytes = 0;
  uint64_t lines = 0;
};

/// Estimates the PageBytes of each page: the search page's share from its
/// occurrence records, fed in page, line and column order, a line at a time;
/// the key-word index page's share from its entries (one per key of the
/// page), fed in any order. The pieces are those the page writers write,
/// block edges included; group numbers are taken as wide as the number of
/// pages. Memory does not grow with the page.
class PageSizeEstimator {
 public:
  /// `pages` bounds the group numbers; the target site and the typed address
  /// add a web-search link each.
  PageSizeEstimator(const RunState& state, size_t pages);

  /// Starts a page; ends the one before.
  void StartPage(std::string_view page);
  /// One occurrence of the current page: its line field, key, word and
  /// occurrence number.
  void Occurrence(std::string_view line, std::string_view key, std::string_view word,
                  std::string_view occurrence);
  /// Ends the current page and returns what it adds, its key-word index
  /// entries being `index`.
  PageBytes EndPage(const IndexTally& index);

  /// Adds to `tally` one entry of page `page`'s key-word index: the key, the
  /// word and number of its first occurrence on the page, and its count.
  void IndexEntry(std::string_view page, std::string_view key, std::string_view word,
                  uint64_t count, std::string_view occurrence, IndexTally* tally) const;

 private:
  void EndLine();

  uint64_t group_digits_;
  uint64_t search_links_;   ///< restricted web-search links per line
  uint64_t restriction_bytes_;
  uint64_t target_site_bytes_;
  uint64_t block_lines_;    ///< lines per block; 0 = no blocks
  uint64_t search_lines_ = 0;
  std::string page_;
  PageBytes bytes_;
  // The current search-page line.
  std::string line_field_;
  bool in_line_ = false;
  uint64_t line_words_ = 0;
  uint64_t phrase_bytes_ = 0;  ///< the line's words, each with a blank
  uint64_t line_field_key_bytes_ = 0;  ///< the key of the line's first word
};

/// The pages a group holds when each group of `size` pages starting at page
/// 0 is judged by its estimated bytes: the largest size of at least 2 for
/// which no group's key-word index page or search page exceeds `budget`
/// (`head_bytes` counted once per page); 2 when even that size does.
long ChooseGroupSize(const std::vector<PageBytes>& pages, uint64_t head_bytes,
                     uint64_t budget);

/// The head and closing lines of a key-word index or search page, about.
inline constexpr uint64_t kPageHeadBytes = 2000;

}  // namespace docbase
