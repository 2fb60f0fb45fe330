// Input page set: sorts the pages, writes the page order list dir_01.txt
// with the promotional page first, numbers every page "page_<k>.htm" and
// makes the numbered pages, line by line rewritten, as the word extraction
// asks for them.
#include "pages/page_set.h"

#include <algorithm>
#include <unordered_map>

#include "common/ascii.h"
#include "common/io.h"
#include "common/numbers.h"
#include "services/commands.h"
#include "services/console.h"
#include "services/progress.h"

namespace docbase {
namespace {

constexpr std::string_view kPromoPage = "f_promote.htm";

// The real names of the pages of htm_in, by their lower-cased names: the
// page order list holds lower-cased names, and on a file system that tells
// letter case apart they must still find their page. A name that is already
// lower case wins over its case twins.
std::unordered_map<std::string, std::string> PageNamesByLowerName(
    const std::vector<std::string>& listed) {
  std::unordered_map<std::string, std::string> names;
  for (const std::string& real : listed) {
    std::string lower = AsciiLower(real);
    auto it = names.find(lower);
    if (it == names.end()) {
      names.emplace(std::move(lower), real);
    } else if (real == lower) {
      it->second = real;
    }
  }
  return names;
}

}  // namespace

std::string PageNumberWidth(long pages) {
  std::string width = "00";
  for (long limit = 10; limit <= 1000000 && pages > limit; limit *= 10) {
    width.push_back('0');
  }
  return width;
}

std::string PageNumber(long k, std::string_view width) {
  return ZeroPadded(k, static_cast<int>(width.size()));
}

bool RewritePageLine(std::string_view line, bool* table_mode, std::string* out) {
  std::string_view kept = TrimTrailingBlanks(line);
  std::string_view trimmed = TrimLeadingBlanks(kept);
  if (Contains(trimmed, "<pre>") || trimmed == "</pre>") return false;
  if (ContainsIgnoreCase(trimmed, "<table ")) *table_mode = true;
  if (ContainsIgnoreCase(trimmed, "</table")) *table_mode = false;

  out->clear();
  if (*table_mode) {
    out->append(kept);
    return true;
  }
  size_t indent = kept.size() - trimmed.size();
  // Indented lines always get "<br>": the test sees the line with its
  // entities in front.
  if (indent > 0 || !trimmed.starts_with("<br>")) out->append("<br>");
  for (size_t i = 0; i < indent; ++i) out->append("&nbsp;");
  size_t start = out->size();
  out->append(kept);
  // Bytes 0 to 15 go (tabs, stray CRs and the other low control bytes);
  // UTF-8 bytes stay.
  size_t w = start;
  for (size_t r = start; r < out->size(); ++r) {
    char c = (*out)[r];
    if (static_cast<unsigned char>(c) > 15) (*out)[w++] = c;
  }
  out->resize(w);
  return true;
}

void RunInputPageSet(RunState& state, const TextPages& texts, NumberedPages* numbered) {
  // The pages as one listing of htm_in would show them once the text pages
  // joined the promotional page there.
  std::vector<std::string> listed = MatchingEntries("htm_in", "*.htm*");
  if (RunFailed()) return;
  std::unordered_map<std::string, std::string> real_names = PageNamesByLowerName(listed);
  std::unordered_map<std::string, long> text_pages;
  for (size_t i = 0; i < texts.pages.size(); ++i) {
    listed.push_back(texts.pages[i].name);
    text_pages.emplace(AsciiLower(texts.pages[i].name), static_cast<long>(i));
  }
  std::stable_sort(listed.begin(), listed.end(),
                   [](const std::string& a, const std::string& b) { return ListingLess(a, b); });

  // The page order list: the promotional page first, then the pages by
  // their lower-cased names.
  std::vector<std::string> order = {std::string(kPromoPage)};
  for (const std::string& name : listed) {
    std::string lower = AsciiLower(name);
    if (lower != kPromoPage) order.push_back(std::move(lower));
  }
  LineWriter list(64 * 1024);
  list.Open("dir_01.txt");
  for (const std::string& name : order) list.Line(name);
  if (!list.Close()) return;

  std::string width = PageNumberWidth(static_cast<long>(order.size()));
  numbered->pages.clear();
  long k = 0;
  for (const std::string& lower : order) {
    NumberedPages::Page page{"page_" + PageNumber(++k, width) + ".htm", -1, std::string()};
    auto text = text_pages.find(lower);
    if (text != text_pages.end()) {
      page.text_page = text->second;
    } else {
      auto real = real_names.find(lower);
      page.file = JoinPath("htm_in", real != real_names.end() ? real->second : lower);
    }
    numbered->pages.push_back(std::move(page));
  }

  state.console->Line("");
  Progress(state, 1);
}

Status NumberedPageMaker::Next(std::string* page) {
  page->clear();
  if (next_ >= numbered_.pages.size()) return Status();
  const NumberedPages::Page& p = numbered_.pages[next_++];
  auto take = [&](std::string_view line) {
    if (!RewritePageLine(line, &table_mode_, &rewritten_)) return;
    page->append(rewritten_);
    page->append("\r\n");
  };
  std::string_view line;
  if (p.text_page >= 0) {
    const TextPages::Page& text = texts_.pages[static_cast<size_t>(p.text_page)];
    // The text's lines are taken where they were read, between the head
    // and the tail, so that a large text is held once, not three times.
    if (!lines_.Read(text.lines, &text_)) return lines_.status();
    frame_.clear();
    AppendTextPageHead(text.name, &frame_);
    // Each line gets "<br>" in front, some more: room for that at once.
    page->reserve(text_.size() + text_.size() / 16 + 256);
    for (LineCursor head(frame_); head.Next(&line);) take(line);
    for (LineCursor body(text_); body.Next(&line);) take(line);
    frame_.clear();
    AppendTextPageTail(&frame_);
    for (LineCursor tail(frame_); tail.Next(&line);) take(line);
    // The bytes of a large text are not kept for the pages after it.
    constexpr size_t kKeptBytes = 1 << 20;
    if (text_.capacity() > kKeptBytes) std::string().swap(text_);
    return Status();
  }
  // A page file that cannot be opened reads as empty.
  file_.Open(p.file);
  while (file_.Next(&line)) take(line);
  Status s = file_.status();
  file_.Close();
  return s;
}

}  // namespace docbase
