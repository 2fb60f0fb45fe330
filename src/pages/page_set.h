// Input page set: orders the pages (the promotional page of htm_in first),
// numbers them as page_N.htm and makes each numbered page, its lines
// rewritten, in memory.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/io.h"
#include "pages/text_to_page.h"
#include "services/run_state.h"

namespace docbase {

/// The width string for N pages ("00" for up to 10 pages, "000" up to 100...).
std::string PageNumberWidth(long pages);
/// Page number k formed from the width string ("00", 3 gives "03").
std::string PageNumber(long k, std::string_view width);

/// Rewrites one page line; `table_mode` carries across lines and pages.
/// Returns false when the line is dropped (a "<pre>" line or "</pre>").
bool RewritePageLine(std::string_view line, bool* table_mode, std::string* out);

/// The numbered pages in page order: each one's name and what it is made of.
struct NumberedPages {
  struct Page {
    std::string name;    ///< "page_01.htm", ...
    long text_page;      ///< the text page it is made of, or -1: then
    std::string file;    ///< the page file of htm_in it is made of
  };
  std::vector<Page> pages;
};

/// The phase: orders the text pages and the pages of htm_in, writes the page
/// order list dir_01.txt (f_promote.htm first) and numbers the pages in
/// that order, then an empty line and "processed 1%".
void RunInputPageSet(RunState& state, const TextPages& texts, NumberedPages* numbered);

/// Makes the numbered pages one after another in page order: every line of
/// a page rewritten, the table mode going on from page to page.
class NumberedPageMaker {
 public:
  NumberedPageMaker(const TextPages& texts, const NumberedPages& numbered)
      : texts_(texts), numbered_(numbered), lines_(texts.lines) {}
  /// Replaces `*page` with the bytes of the next numbered page (CR LF line
  /// ends); a page file that cannot be read is the run's failure, as any
  /// failed read.
  Status Next(std::string* page);

 private:
  const TextPages& texts_;
  const NumberedPages& numbered_;
  BlobStore::Reader lines_;
  size_t next_ = 0;
  bool table_mode_ = false;
  std::string text_, frame_, rewritten_;
  LineReader file_;
};

}  // namespace docbase
