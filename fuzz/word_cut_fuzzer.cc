// Fuzzes the word cut of one page line, over a page of lines so that the
// script and style blocks and the carried tag cross from line to line. Any
// bytes: a skipped line yields no word; every word has at least 3 bytes and
// no double quote, and stands in its line at its column (an inner double
// quote of the line shown as an apostrophe), cut at a later position.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "index/word_extraction.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte sets the state the page starts in.
  docbase::LineScanState state;
  state.carried_tag = data[0] & 1;
  state.script_opened = data[0] & 2;
  state.style_opened = data[0] & 4;
  std::string_view page(reinterpret_cast<const char*>(data) + 1, size - 1);

  docbase::WordCutter cutter;
  std::vector<docbase::CutWord> words;
  size_t start = 0;
  while (start <= page.size()) {
    size_t end = page.find('\n', start);
    if (end == std::string_view::npos) end = page.size();
    std::string_view line = page.substr(start, end - start);
    bool kept = cutter.CutLine(line, &state, &words);
    if (!kept) FUZZ_CHECK(words.empty());
    for (const docbase::CutWord& w : words) {
      FUZZ_CHECK(w.word.size() >= 3);
      FUZZ_CHECK(w.column >= 1);
      size_t at = static_cast<size_t>(w.column - 1);
      FUZZ_CHECK(at + w.word.size() <= line.size());
      for (size_t i = 0; i < w.word.size(); ++i) {
        char c = line[at + i];
        FUZZ_CHECK(w.word[i] != '"');
        FUZZ_CHECK(w.word[i] == c || (c == '"' && w.word[i] == '\''));
      }
      FUZZ_CHECK(w.scan_pos >= 1 && w.scan_pos <= static_cast<long>(line.size()));
      FUZZ_CHECK(at + w.word.size() <= static_cast<size_t>(w.scan_pos));
    }
    start = end + 1;
  }
  return 0;
}
