// Input page set: lists and sorts the pages of htm_in, writes the page order
// list dir_01.txt with the promotional page first, and turns every page into
// its rewritten copy "<name>_01.htm" and its numbered page "page_<k>.htm".
#include "pages/page_set.h"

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
std::unordered_map<std::string, std::string> PageNamesByLowerName() {
  std::unordered_map<std::string, std::string> names;
  for (std::string& real : MatchingEntries("htm_in", "*.htm*")) {
    std::string lower = AsciiLower(real);
    auto it = names.find(lower);
    if (it == names.end()) {
      names.emplace(std::move(lower), std::move(real));
    } else if (real == lower) {
      it->second = std::move(real);
    }
  }
  return names;
}

// Writes dir_01.txt from the sorted listing; returns the number of its lines
// that name a page.
long WritePageOrderList() {
  LineWriter order(64 * 1024);
  order.Open("dir_01.txt");
  order.Line(kPromoPage);
  long pages = 1;
  LineReader sorted(64 * 1024);
  sorted.Open("dir_03.txt");
  std::string lower;
  std::string_view line;
  while (sorted.Next(&line)) {
    lower.assign(line);
    AsciiLowerInPlace(&lower);
    if (lower == kPromoPage) continue;
    order.Line(lower);
    if (Contains(lower, ".htm")) ++pages;
  }
  order.Close();
  return pages;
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

void RunInputPageSet(RunState& state) {
  // A page missing from the listing would be missing from the document base.
  Status s = ListBare("htm_in", "*.htm*", "dir_02.txt");
  if (s.ok()) s = SortFile("dir_02.txt", "dir_03.txt", /*ignore_case=*/true);
  if (!s.ok()) return RecordFailure(s);
  long pages = WritePageOrderList();
  std::string width = PageNumberWidth(pages);
  std::unordered_map<std::string, std::string> real_names = PageNamesByLowerName();

  LineReader order(64 * 1024);
  order.Open("dir_01.txt");
  LineReader page;
  LineWriter copy;
  LineWriter numbered;
  std::string lower;
  std::string rewritten;
  std::string_view entry;
  std::string_view line;
  bool table_mode = false;  // carried from one page to the next
  long k = 0;
  while (order.Next(&entry)) {
    lower.assign(entry);
    AsciiLowerInPlace(&lower);
    size_t dot = lower.find(".htm");
    if (dot == std::string::npos) continue;

    auto it = real_names.find(lower);
    page.Open(JoinPath("htm_in", it != real_names.end() ? it->second : lower));
    ++k;
    copy.Open(lower.substr(0, dot) + "_01.htm");
    numbered.Open("page_" + PageNumber(k, width) + ".htm");
    while (page.Next(&line)) {
      if (!RewritePageLine(line, &table_mode, &rewritten)) continue;
      copy.Line(rewritten);
      numbered.Line(rewritten);
    }
    page.Close();
    copy.Close();
    numbered.Close();
  }
  order.Close();
  Discard("out_null.list").IgnoreError();

  state.console->Line("");
  Progress(state, 1);
}

}  // namespace docbase
