// Helpers for the page writers' tests: a program folder to work in, the
// lines that a fragment writes, a console that keeps what it is given, and
// (from the index fixtures) occurrence stores, pair files and page groups
// made by hand.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/io.h"
#include "index/occurrence_fixture.h"
#include "services/console.h"
#include "test_util.h"

namespace docbase_test {

/// The lines (without CR LF) that `write` puts into a fresh file.
inline std::vector<std::string> LinesOf(
    const std::function<void(docbase::LineWriter&)>& write) {
  TempDir dir;
  std::string path = dir.File("fragment.htm");
  {
    docbase::LineWriter out;
    out.Open(path);
    write(out);
    out.Close();
  }
  return ReadCrlfLines(path);
}

/// Appends `more` to `lines`.
inline void Append(std::vector<std::string>* lines,
                   const std::vector<std::string>& more) {
  lines->insert(lines->end(), more.begin(), more.end());
}

/// Replaces the date and time lines (they show the clock) with fixed text.
inline std::vector<std::string> MaskDateTime(std::vector<std::string> lines) {
  for (std::string& line : lines) {
    if (line.rfind("Date (mm-dd-yy) = ", 0) == 0) line = "<date>";
    if (line.rfind("Time (h:m:s)    = ", 0) == 0) line = "<time>";
  }
  return lines;
}

/// A console that collects its output; it has no keys to give.
class CollectingConsole : public docbase::Console {
 public:
  void Write(std::string_view text) override { output_.append(text); }
  int PollKey() override { return docbase::kInputEnded; }
  void Pause() override {}
  bool ReadLine(std::string*) override { return false; }
  bool Echoes() const override { return false; }
  void ClearScreen() override {}
  void Flush() override {}
  const std::string& output() const { return output_; }

 private:
  std::string output_;
};

}  // namespace docbase_test
