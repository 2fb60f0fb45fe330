// Writes the word occurrences of a run's numbered pages as text record lines
// "F","P","L","W","C","W" (lower-cased word, page, line and column in their
// fixed widths, the word as written), one per occurrence, in page order: the
// same records the word sort orders, for timing LC_ALL=C sort on them.
//
//   dump_records PROGRAM_FOLDER OUTPUT
//
// PROGRAM_FOLDER is a folder a run left with --keep-work (its dir_02.txt and
// numbered pages are read).
#include <cstdio>
#include <string>
#include <vector>

#include "common/ascii.h"
#include "common/io.h"
#include "common/numbers.h"
#include "common/record.h"
#include "index/word_extraction.h"

int main(int argc, char** argv) {
  using namespace docbase;
  if (argc != 3) {
    std::fprintf(stderr, "usage: dump_records PROGRAM_FOLDER OUTPUT\n");
    return 2;
  }
  const std::string folder = argv[1];
  std::vector<std::string> lines;
  Status s = ReadLines(folder + "/dir_02.txt", &lines);
  if (!s.ok()) {
    std::fprintf(stderr, "%s\n", s.message().c_str());
    return 1;
  }
  LineWriter out;
  out.Open(argv[2]);
  WordCutter cutter;
  LineScanState scan;
  LineReader page;
  std::string lower, line_field, column_field;
  for (const std::string& entry : lines) {
    const std::string name = AsciiLower(entry);
    if (name.find(".htm") == std::string::npos) continue;
    page.Open(folder + "/" + entry);
    s = CutIndexedWords(page, cutter, &scan, [&](uint32_t line, uint32_t column,
                                                 std::string_view word) {
      lower = AsciiLower(word);
      line_field.clear();
      AppendRightAligned(&line_field, line, 10);
      column_field.clear();
      AppendRightAligned(&column_field, column, 6);
      WriteRecord(out, {lower, name, line_field, word, column_field, word});
      return Status();
    });
    page.Close();
  }
  return out.Close() && s.ok() ? 0 : 1;
}
