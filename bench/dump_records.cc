// Writes the word occurrences of a run's numbered pages as text record lines
// "F","P","L","W","C","W" (lower-cased word, page, line and column in their
// fixed widths, the word as written), one per occurrence, in page order: the
// same records the word sort orders, for timing LC_ALL=C sort on them.
//
//   dump_records PROGRAM_FOLDER OUTPUT
//
// PROGRAM_FOLDER is a folder a run left with --keep-work (its dir_02.txt and
// the numbered pages of wrd_24/pages.bin, cut at the offsets of
// wrd_24/pages.idx, are read).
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
  std::string pages, lower, line_field, column_field;
  std::vector<std::string> ends;
  if (!ReadSmallFile(folder + "/wrd_24/pages.bin", &pages) ||
      !ReadLines(folder + "/wrd_24/pages.idx", &ends).ok() || ends.size() != lines.size()) {
    std::fprintf(stderr, "no numbered pages in %s/wrd_24\n", folder.c_str());
    return 1;
  }
  size_t start = 0;
  for (size_t p = 0; p < lines.size(); ++p) {
    const std::string name = AsciiLower(lines[p]);
    size_t end = std::stoull(ends[p]);
    std::string_view page = std::string_view(pages).substr(start, end - start);
    start = end;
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
  }
  return out.Close() && s.ok() ? 0 : 1;
}
