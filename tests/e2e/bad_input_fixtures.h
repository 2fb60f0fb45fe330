// Collections of texts that people will point docbase at: odd bytes, odd
// line ends, very long lines and words, very many files, odd file names and
// texts that are themselves HTML. Each collection writes its texts into a
// txt_in folder and names the marker words that must come out as words of
// exactly one page of the document base.
//
// Header-only: the end-to-end test binary is made of its *_test.cc files.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "test_util.h"

#ifdef _WIN32
#include <algorithm>
#include <string_view>

#include "common/ascii.h"
#endif

namespace docbase_e2e {

/// One collection: its name (a test name), how many texts it holds and how
/// to write them.
struct BadInput {
  const char* name;
  /// Writes the texts into the folder `txt_in` (which exists) and appends
  /// to `markers` the words that must each stand on exactly one page.
  void (*make)(const std::string& txt_in, std::vector<std::string>* markers);
  /// The largest document base that is still sound, in bytes; 0 for no
  /// limit. A page that repeats its text shows up here.
  unsigned long long max_output_bytes = 0;
};

namespace fixtures {

inline void Put(const std::string& txt_in, const std::string& name,
                const std::string& bytes) {
  docbase_test::WriteFile(txt_in + "/" + name, bytes);
}

// A word that stands nowhere else: "zq" + tag + "q".
inline std::string Marker(const std::string& tag) { return "zq" + tag + "q"; }

// A text with its own marker word on the first line, then `rest`.
inline void Marked(const std::string& txt_in, const std::string& name,
                   const std::string& tag, const std::string& rest,
                   std::vector<std::string>* markers) {
  markers->push_back(Marker(tag));
  Put(txt_in, name, "text " + Marker(tag) + " here\n" + rest);
}

inline void EmptyFile(const std::string& txt_in, std::vector<std::string>*) {
  Put(txt_in, "empty.txt", "");
}

inline void BlankLines(const std::string& txt_in, std::vector<std::string>*) {
  Put(txt_in, "blank.txt", "\n\n   \n\t\n\r\n \t \r\r\n   ");
}

inline void EveryByte(const std::string& txt_in, std::vector<std::string>* markers) {
  std::string bytes;
  for (int round = 0; round < 3; ++round) {
    for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
  }
  bytes += std::string("\0\0nul\0in\0words\0", 15);
  bytes += "\n\xff\xfe bad \xc3\x28 utf8 \xe2\x82 cut \xf0\x9f\x98 four\n";
  bytes += "<\x01\x7f>\x80\x81 \"\"\" ''' \\ \x1b[31m escape\n";
  Marked(txt_in, "bytes.txt", "bytes", bytes + "\xc3", markers);
}

// One line of 50 MB: words of a few lengths, some longer than a record
// field holds, so that their columns pass a million.
inline void LongLine(const std::string& txt_in, std::vector<std::string>* markers) {
  markers->push_back(Marker("longstart"));
  markers->push_back(Marker("longend"));
  FILE* f = std::fopen((txt_in + "/long_line.txt").c_str(), "wb");
  if (f == nullptr) return;
  std::string start = Marker("longstart") + " ";
  std::fwrite(start.data(), 1, start.size(), f);
  const size_t lengths[] = {3, 700, 5000, 70000};
  std::string word;
  size_t written = start.size();
  for (size_t i = 0; written < 50u * 1024 * 1024; ++i) {
    word.assign(lengths[i % 4], static_cast<char>('a' + i % 26));
    word += ' ';
    std::fwrite(word.data(), 1, word.size(), f);
    written += word.size();
  }
  std::string end = Marker("longend") + "\n";
  std::fwrite(end.data(), 1, end.size(), f);
  std::fclose(f);
}

inline void LongWord(const std::string& txt_in, std::vector<std::string>* markers) {
  std::string word(100 * 1024, 'w');
  word[50 * 1024] = '\xc3';  // a UTF-8 letter in the middle
  word[50 * 1024 + 1] = '\xa9';
  Marked(txt_in, "long_word.txt", "longword",
         "before " + word + " after\n" + word + "\n", markers);
}

inline void LineEnds(const std::string& txt_in, std::vector<std::string>* markers) {
  Marked(txt_in, "cr_only.txt", "cronly", "one\rtwo words\rthree\r\r", markers);
  Marked(txt_in, "mixed.txt", "mixed",
         "lf\nline\r\ncrlf\rcr\r\r\nboth\n\r\nend without", markers);
  Put(txt_in, "cr_first.txt", "\r" + Marker("crfirst") + "\r");
  markers->push_back(Marker("crfirst"));
}

inline void ManyFiles(const std::string& txt_in, std::vector<std::string>* markers) {
  char name[32];
  char tag[16];
  for (int i = 0; i < 10000; ++i) {
    std::snprintf(name, sizeof name, "t%05d.txt", i);
    std::snprintf(tag, sizeof tag, "%05d", i);
    markers->push_back(Marker(tag));
    Put(txt_in, name, Marker(tag) + " and some words\n");
  }
}

inline void OddNames(const std::string& txt_in, std::vector<std::string>* markers) {
  const char* names[] = {
      "with blanks.txt",  " lead blank.txt", "trail blank .txt",
      "\xc4\x8d\xc5\xa1\xc5\xbe.txt",  // three letters of two bytes each
      "-leading dash.txt", "UPPER.TXT",   "Mixed.Txt",
      // these clean to the same name
      "a-b.txt", "a b.txt", "a_b.txt", "a.b.txt", "a\"b.txt",
      // these differ only in letter case
      "Case.txt", "case.txt", "CASE.TXT",
      // named like numbered pages, the promotional page, a key
      "page_1.txt", "Page_2.TXT", "page.txt", "page_001.txt",
      "f_promote.txt", "F_Promote.txt", "id00000001.txt",
      // "a.txt" and "a.txt.txt" would both give the page a.htm
      "a.txt", "a.txt.txt",
      // bytes that a shell or a listing would take for something else
      "line\nbreak.txt", "line_break.txt", "star*.txt", "q?.txt",
      "back\\slash.txt", "semi;colon&amp.txt", "dots...txt",
  };
  int i = 0;
#ifdef _WIN32
  // A Windows folder holds no name with a line break, a quote, a wildcard
  // or a backslash, and only one of several names that differ only in
  // letter case.
  std::vector<std::string> taken;
#endif
  for (const char* name : names) {
    std::string tag = "name" + std::to_string(i++);
#ifdef _WIN32
    std::string lower = docbase::AsciiLower(name);
    if (std::string_view(name).find_first_of("\n\"*?\\") != std::string::npos ||
        std::find(taken.begin(), taken.end(), lower) != taken.end()) {
      continue;
    }
    taken.push_back(lower);
#endif
    Marked(txt_in, name, tag, "", markers);
  }
}

inline void HtmlTexts(const std::string& txt_in, std::vector<std::string>* markers) {
  Marked(txt_in, "script.txt", "script",
         "words before <script type=\"text/javascript\">\nvar a = 1;\n"
         "never closed\n",
         markers);
  Marked(txt_in, "style.txt", "style", "<STYLE>\nbody { color: red }\n", markers);
  Marked(txt_in, "open_tag.txt", "opentag",
         "a line with an open <tag\nthat closes > here\nends in <\nlast line <",
         markers);
  Marked(txt_in, "open_end.txt", "openend", "the file ends inside <", markers);
  Marked(txt_in, "nbsp.txt", "nbsp",
         "&nbsp;\n&nbsp;&nbsp;&nbsp;\n   &nbsp; &nbsp;\n&nbsp", markers);
  Marked(txt_in, "page.html.txt", "html",
         "<html><head><title>A page</title></head><body>\n"
         "<table border=\"1\">\n<tr><td>cell one</td><td>cell two</td></tr>\n"
         "<tr><td><table><tr><td>inner</td></tr></table></td></tr>\n"
         "</table>\n<pre>\npre text\n</pre>\n<br>\n<a href=\"#2001\">far link</a>\n"
         "look_at: <a href=\"x\">marked</a>\n</body></html>\n",
         markers);
  Marked(txt_in, "open_table.txt", "opentable",
         "<table >\n<tr><td>never closed</td></tr>\n", markers);
}

}  // namespace fixtures

/// Every collection of the bad-input test.
inline std::vector<BadInput> BadInputs() {
  return {
      {"EmptyFile", fixtures::EmptyFile},
      {"BlankLines", fixtures::BlankLines},
      {"NulInvalidUtf8AndEveryByte", fixtures::EveryByte},
      // The rendered page is the text with a span per word, the other
      // pages a line per word: together well under twice the text.
      {"SingleLineOf50MB", fixtures::LongLine, 100ull << 20},
      {"WordOf100KB", fixtures::LongWord},
      {"CrOnlyAndMixedLineEnds", fixtures::LineEnds},
      {"TenThousandSmallFiles", fixtures::ManyFiles},
      {"OddFileNames", fixtures::OddNames},
      {"HtmlInTheTexts", fixtures::HtmlTexts},
  };
}

}  // namespace docbase_e2e
