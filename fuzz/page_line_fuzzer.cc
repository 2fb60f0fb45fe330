// Fuzzes the line rewrite of the page set over a page of lines (table mode
// crosses from line to line). Any bytes: a line is dropped exactly when,
// trimmed, it holds "<pre>" or is "</pre>"; a table line keeps its bytes
// (trailing blanks gone); any other line becomes "<br>" (unless it starts
// with one and is not indented), one "&nbsp;" per leading blank, and the
// line itself without trailing blanks and without bytes 0 to 15.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/ascii.h"
#include "fuzz_check.h"
#include "pages/page_set.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  bool table_mode = data[0] & 1;
  std::string_view page(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string out;
  std::string want;
  size_t start = 0;
  while (start <= page.size()) {
    size_t end = page.find('\n', start);
    if (end == std::string_view::npos) end = page.size();
    std::string_view line = page.substr(start, end - start);
    start = end + 1;

    std::string_view kept = docbase::TrimTrailingBlanks(line);
    std::string_view trimmed = docbase::TrimLeadingBlanks(kept);
    bool dropped = docbase::Contains(trimmed, "<pre>") || trimmed == "</pre>";
    bool was_table = table_mode;
    bool rewritten = docbase::RewritePageLine(line, &table_mode, &out);
    FUZZ_CHECK(rewritten == !dropped);
    if (dropped) {
      FUZZ_CHECK(table_mode == was_table);
      continue;
    }
    if (table_mode) {
      FUZZ_CHECK(out == kept);
      continue;
    }
    size_t indent = kept.size() - trimmed.size();
    want.clear();
    if (indent > 0 || trimmed.substr(0, 4) != "<br>") want += "<br>";
    for (size_t i = 0; i < indent; ++i) want += "&nbsp;";
    for (char c : kept) {
      if (static_cast<unsigned char>(c) > 15) want += c;
    }
    FUZZ_CHECK(out == want);
  }
  return 0;
}
