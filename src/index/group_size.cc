// Estimates of the key-word index and search page bytes per page, and the
// group size they allow. Each estimate adds up the fixed pieces of the lines
// the page writers write (their lengths taken from the same texts) and the
// variable ones (keys, words, page names, numbers) as met in the records.
#include "index/group_size.h"

#include <algorithm>

#include "common/numbers.h"
#include "services/constants.h"

namespace docbase {
namespace {

constexpr uint64_t Len(std::string_view s) { return s.size(); }

// Words of a line that its web-search query holds at most.
constexpr uint64_t kQueryWords = 28;
// An advertising block follows every 101st entry: about 1000 bytes.
constexpr uint64_t kAdvertisingShare = 10;
// A link to a part of the all-words index ("index_2.htm") is a little longer.
constexpr uint64_t kIndexPartSlack = 3;
// A block edge: "</div><div>" and its CR LF.
constexpr uint64_t kBlockEdgeBytes = 13;

uint64_t DigitsOf(uint64_t n) {
  uint64_t d = 1;
  while (n >= 10) {
    n /= 10;
    ++d;
  }
  return d;
}

}  // namespace

PageSizeEstimator::PageSizeEstimator(const RunState& state, size_t pages)
    : group_digits_(DigitsOf(std::max<size_t>(pages, 1))),
      search_links_((state.typed_address.empty() ? 0 : 1) +
                    (state.target_site.empty() ? 0 : 1)),
      restriction_bytes_(state.typed_address.size() + state.target_site.size()),
      target_site_bytes_(state.target_site.size()),
      block_lines_(static_cast<uint64_t>(std::max<long>(state.block_lines, 0))) {}

void PageSizeEstimator::StartPage(std::string_view page) {
  page_.assign(page);
  bytes_ = PageBytes();
  search_lines_ = 0;
  in_line_ = false;
}

void PageSizeEstimator::Occurrence(std::string_view line, std::string_view key,
                                   std::string_view word,
                                   std::string_view occurrence) {
  const uint64_t n = group_digits_;
  const uint64_t k = key.size();
  const uint64_t w = word.size();
  const uint64_t r = occurrence.size();
  if (!in_line_ || line != line_field_) {
    if (in_line_) EndLine();
    in_line_ = true;
    line_field_.assign(line);
    line_words_ = 0;
    phrase_bytes_ = 0;
    // The first word of a line stands as text and as a link.
    bytes_.search += Len("<span id=\"_\">") + Len(" &nbsp </span>&nbsp <a href=\"i_") +
                     Len(".htm#\">") + Len("</a></span>") + 2 * k + r + n + 2 * w;
  } else {
    bytes_.search += Len(" <span id=\"_\"><a href=\"i_") + Len(".htm#\">") +
                     Len("</a></span>") + 2 * k + r + n + w;
  }
  ++line_words_;
  phrase_bytes_ += w + 1;
  if (line_words_ == 1) line_field_key_bytes_ = k;
}

void PageSizeEstimator::EndLine() {
  const uint64_t n = group_digits_;
  const uint64_t k = line_field_key_bytes_;
  const uint64_t p = page_.size();
  // From 29 words on, the query holds 28 of them.
  const uint64_t query = line_words_ <= kQueryWords
                             ? phrase_bytes_
                             : phrase_bytes_ * kQueryWords / line_words_;
  bytes_.search += Len("<br>\r\n") + Len("<a href=\"i_.htm#\">i_</a>\r\n") + 2 * n + k;
  bytes_.search += Len("&nbsp <a href=\"index.htm#\">index</a>\r\n") + k + kIndexPartSlack;
  bytes_.search += Len("&nbsp <a href=\"files_list.htm#\"> Content ()</a>\r\n") + 2 * p;
  bytes_.search += search_links_ * (Len("&nbsp <a href=\"") + Len(kSearchAddress) +
                                    query + Len(" site:\"> </a>\r\n")) +
                   2 * restriction_bytes_;
  bytes_.search += Len("&nbsp <a href=\"") + Len(kSearchAddress) + query +
                   Len("\"> web_search </a>\r\n") + Len("<br><br>\r\n");
  search_lines_ += 6 + search_links_;
}

void PageSizeEstimator::IndexEntry(std::string_view page, std::string_view key,
                                   std::string_view word, uint64_t count,
                                   std::string_view occurrence, IndexTally* tally) const {
  const uint64_t n = group_digits_;
  const uint64_t p = page.size();
  const uint64_t t = target_site_bytes_;
  const uint64_t k = key.size();
  const uint64_t w = word.size();
  uint64_t& bytes = tally->bytes;
  bytes += Len("<br>\r\n") + Len("<a href=\"#\" id=\"\"></a>&nbsp;&nbsp;&nbsp; (, )\r\n") +
           2 * p + 2 * k + w + DigitsOf(count);
  bytes += Len("&nbsp;&nbsp;<a href=\"s_.htm#_\">s_</a>\r\n") + 2 * n + k + occurrence.size();
  bytes += Len("&nbsp;&nbsp;<a href=\"index.htm#\"> index</a>\r\n") + k + kIndexPartSlack;
  bytes += Len("&nbsp;&nbsp;<a href=\"files_list.htm#\"> Content </a>\r\n") + p;
  if (t > 0) {
    bytes += Len("&nbsp;&nbsp; <a href=\"") + Len(kSearchAddress) + w +
             Len(" site:\"> </a>\r\n") + 2 * t;
  }
  bytes += kAdvertisingShare;
  tally->lines += t > 0 ? 6 : 5;
}

PageBytes PageSizeEstimator::EndPage(const IndexTally& index) {
  if (in_line_) EndLine();
  in_line_ = false;
  bytes_.index = index.bytes;
  // The block edges, one per so many lines.
  if (block_lines_ > 0) {
    bytes_.index += kBlockEdgeBytes * (index.lines / block_lines_ + 1);
    bytes_.search += kBlockEdgeBytes * (search_lines_ / block_lines_ + 1);
  }
  return bytes_;
}

long ChooseGroupSize(const std::vector<PageBytes>& pages, uint64_t head_bytes,
                     uint64_t budget) {
  const size_t count = pages.size();
  // Prefix sums make the bytes of any run of pages one subtraction.
  std::vector<uint64_t> index(count + 1, 0), search(count + 1, 0);
  for (size_t i = 0; i < count; ++i) {
    index[i + 1] = index[i] + pages[i].index;
    search[i + 1] = search[i] + pages[i].search;
  }
  auto fits = [&](size_t size) {
    for (size_t from = 0; from < count; from += size) {
      size_t to = std::min(count, from + size);
      if (head_bytes + index[to] - index[from] > budget) return false;
      if (head_bytes + search[to] - search[from] > budget) return false;
    }
    return true;
  };
  // One group beyond the last page (size count + 1) holds every page, like
  // any larger size; the sizes are tried from the largest down.
  for (size_t size = count + 1; size > 2; --size) {
    if (fits(size)) return static_cast<long>(size);
  }
  return 2;
}

}  // namespace docbase
