// The word finder's files: the words as script strings, the words files in
// the index's order (one file, or several with the starts of their words),
// and the finder and part directory on the all-words index pages.
#include "site/word_finder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "site/all_words_index.h"
#include "site_test_util.h"

namespace docbase {
namespace {

using docbase_test::ReadCrlfLines;
using Lines = std::vector<std::string>;

std::string Script(std::string_view bytes) {
  std::string out;
  AppendScriptString(&out, bytes);
  return out;
}

// Every text comes out as ASCII that no script or page can misread: quotes
// and backslashes escaped, "<" and "&" and control bytes as \u escapes,
// UTF-8 characters as their code points (two halves beyond U+FFFF), and a
// byte that starts no character, or a sequence cut short, as one
// replacement character each, as a browser shows them on the page.
TEST(WordFinderTest, ScriptStrings) {
  struct Case {
    std::string bytes;
    std::string script;
  } cases[] = {
      {"plain", "\"plain\""},
      {"", "\"\""},
      {"say\"hi\"", "\"say\\\"hi\\\"\""},
      {"back\\slash", "\"back\\\\slash\""},
      {"</script>", "\"\\u003c/script\\u003e\""},
      {"a&amp;b", "\"a\\u0026amp;b\""},
      {std::string("tab\tnul\0del\x7f", 12), "\"tab\\u0009nul\\u0000del\\u007f\""},
      {"Soča", "\"So\\u010da\""},
      {"\xe5\xad\x97", "\"\\u5b57\""},                       // a CJK character
      {"\xf0\x9f\x98\x80", "\"\\ud83d\\ude00\""},            // beyond U+FFFF
      {"\xef\xbf\xbf", "\"\\uffff\""},
      {"a\xff" "b", "\"a\\ufffdb\""},                        // a byte of no character
      {"\x80\x80", "\"\\ufffd\\ufffd\""},                    // lone continuation bytes
      {"\xe5\xad" "x", "\"\\ufffdx\""},                      // cut short: one character
      {"\xe5\xad", "\"\\ufffd\""},                           // cut short at the end
      {"\xc0\xaf", "\"\\ufffd\\ufffd\""},                    // overlong
      {"\xed\xa0\x80", "\"\\ufffd\\ufffd\\ufffd\""},         // a surrogate
      {"\xf4\x90\x80\x80", "\"\\ufffd\\ufffd\\ufffd\\ufffd\""},  // beyond U+10FFFF
  };
  for (const Case& c : cases) EXPECT_EQ(Script(c.bytes), c.script) << c.bytes;
}

class WordFilesTest : public ::testing::Test {
 protected:
  WordFilesTest() : cwd_(dir_.path()) { std::filesystem::create_directory("htm_out"); }
  docbase_test::TempDir dir_;
  docbase_test::ScopedCwd cwd_;
};

// A small vocabulary is one file: each word as written with its part, key
// and count, in the order given, then the parts and one file whose words
// may begin with anything. The words come first, so that a page whose field
// already holds text never asks for a words file that does not exist.
TEST_F(WordFilesTest, OneFile) {
  WordFileWriter words("htm_out");
  words.Add("Alpha", 0, 0, 3);
  words.Add("be\"ta", 3, 0, 1);
  words.Add("\xc4\x8d" "e", 123456789, 1, 12);
  ASSERT_TRUE(words.Finish({"index.htm", "index_2.htm"}).ok());
  EXPECT_EQ(ReadCrlfLines("htm_out/words.js"),
            (Lines{"docbaseFinder.words(0,[", "\"Alpha\",0,0,3,", "\"be\\\"ta\",0,3,1,",
                   "\"\\u010de\",1,123456789,12,", "]);",
                   "docbaseFinder.index([\"index.htm\",\"index_2.htm\"],[", "[\"\"],", "]);"}));
  EXPECT_FALSE(std::filesystem::exists("htm_out/words_1.js"));
}

// The words files of a split vocabulary, read back: each file's words and
// the starts words.js gives it.
struct WordsFile {
  Lines words;   // as written, in order
  Lines starts;  // A-Z lower-cased
};

// Reads a script string without escapes (the test words have none).
std::string Unquote(const std::string& text) {
  EXPECT_TRUE(text.size() >= 2 && text.front() == '"' && text.back() == '"') << text;
  EXPECT_EQ(text.find('\\'), std::string::npos) << text;
  return text.substr(1, text.size() - 2);
}

std::vector<WordsFile> ReadWordsFiles() {
  std::vector<WordsFile> files;
  Lines index = ReadCrlfLines("htm_out/words.js");
  EXPECT_GE(index.size(), 3u);
  for (size_t i = 1; i + 1 < index.size(); ++i) {
    // ["a","b"],
    std::string line = index[i];
    EXPECT_EQ(line.substr(0, 1), "[");
    EXPECT_EQ(line.substr(line.size() - 2), "],");
    line = line.substr(1, line.size() - 3);
    WordsFile file;
    for (size_t at = 0; at < line.size();) {
      size_t comma = line.find(',', at);
      if (comma == std::string::npos) comma = line.size();
      file.starts.push_back(Unquote(line.substr(at, comma - at)));
      at = comma + 1;
    }
    Lines lines = ReadCrlfLines("htm_out/words_" + std::to_string(i) + ".js");
    EXPECT_EQ(lines.front(), "docbaseFinder.words(" + std::to_string(i - 1) + ",[");
    EXPECT_EQ(lines.back(), "]);");
    for (size_t l = 1; l + 1 < lines.size(); ++l) {
      file.words.push_back(Unquote(lines[l].substr(0, lines[l].find(','))));
    }
    files.push_back(file);
  }
  EXPECT_EQ(index.back(), "]);");
  return files;
}

std::string Fold(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

bool Begins(const std::string& text, const std::string& start) {
  return text.compare(0, start.size(), start) == 0;
}

// A large vocabulary is split into files of about the size asked for; the
// files hold every word once, in order; every word of a file begins with one
// of its starts, and no word of another file does, unless that start is a
// whole word that begins the other one ("sea" and "seal"); so a typed text
// loads just the files that hold its words.
TEST_F(WordFilesTest, SplitByTheStartsOfTheWords) {
  Lines all;
  for (const char* stem : {"a", "B", "ca", "cab", "caBin", "cabins", "cad", "sea", "seal",
                           "seals", "Sh", "shz", "t"}) {
    for (char c = 'a'; c <= 'f'; ++c) all.push_back(std::string(stem) + c);
    all.push_back(stem);
  }
  std::sort(all.begin(), all.end(), [](const std::string& a, const std::string& b) {
    return Fold(a) + '"' < Fold(b) + '"';
  });
  WordFileWriter writer("htm_out", 150);
  for (size_t i = 0; i < all.size(); ++i) writer.Add(all[i], static_cast<uint32_t>(i), 0, 1);
  ASSERT_TRUE(writer.Finish({"index.htm"}).ok());

  std::vector<WordsFile> files = ReadWordsFiles();
  ASSERT_GT(files.size(), 5u);
  Lines read;
  for (const WordsFile& file : files) {
    read.insert(read.end(), file.words.begin(), file.words.end());
    EXPECT_FALSE(file.starts.empty());
  }
  EXPECT_EQ(read, all);
  for (size_t f = 0; f < files.size(); ++f) {
    for (const std::string& word : files[f].words) {
      bool begun = false;
      for (const std::string& start : files[f].starts) begun = begun || Begins(Fold(word), start);
      EXPECT_TRUE(begun) << word << " in file " << f + 1;
    }
    for (size_t g = 0; g < files.size(); ++g) {
      if (g == f) continue;
      for (const std::string& word : files[g].words) {
        for (const std::string& start : files[f].starts) {
          if (!Begins(Fold(word), start)) continue;
          bool whole = false;
          for (const std::string& own : files[f].words) whole = whole || Fold(own) == start;
          EXPECT_TRUE(whole) << word << " of file " << g + 1 << " begins with " << start
                             << " of file " << f + 1;
        }
      }
    }
  }
}

// A start ends before a "&": the page shows "&amp;" as "&", and a typed
// "&" must still reach the file.
TEST_F(WordFilesTest, StartsEndBeforeCharacterReferences) {
  WordFileWriter writer("htm_out", 10);
  writer.Add("x&amp;a", 0, 0, 1);
  writer.Add("x&amp;b", 1, 0, 1);
  writer.Add("x&amp;c", 2, 0, 1);
  ASSERT_TRUE(writer.Finish({"index.htm"}).ok());
  for (const std::string& line : ReadCrlfLines("htm_out/words.js")) {
    EXPECT_EQ(line.find("\\u0026"), std::string::npos) << line;
  }
}

class FinderPagesTest : public ::testing::Test {
 protected:
  FinderPagesTest() : cwd_(dir_.path()) {
    std::filesystem::create_directory("htm_out");
    state_.console = &console_;
  }
  // Keys 0, 3 and 4 (alpha, beta, delta) in groups 1 and 2.
  KeyGroupReader* Keys() {
    docbase_test::WritePairFile("pairs.bin", {{0, 0, 1, 1, "alpha"},
                                              {0, 1, 2, 3, "Alpha"},
                                              {3, 0, 1, 1, "be<ta"},
                                              {4, 1, 5, 1, "delta"}});
    docbase_test::WriteForeignFile("foreign.bin", {});
    keys_.emplace("pairs.bin", group_of_page_, "foreign.bin");
    return &*keys_;
  }
  docbase_test::TempDir dir_;
  docbase_test::ScopedCwd cwd_;
  docbase_test::CollectingConsole console_;
  RunState state_;
  const std::vector<uint32_t> group_of_page_ = {1, 2};
  std::optional<KeyGroupReader> keys_;
};

// The plan of the parts notes each part's first and last word.
TEST_F(FinderPagesTest, PartLabels) {
  ASSERT_TRUE(PlanAllWordsIndexParts(state_, *Keys(), 4000000).ok());
  EXPECT_EQ(state_.index_part_keys, Lines{});
  EXPECT_EQ(state_.index_part_words, (Lines{"alpha", "delta"}));
  keys_.reset();
  ASSERT_TRUE(PlanAllWordsIndexParts(state_, *Keys(), 2001).ok());
  EXPECT_EQ(state_.index_part_keys, (Lines{"id00000003", "id00000004"}));
  EXPECT_EQ(state_.index_part_words,
            (Lines{"alpha", "alpha", "be<ta", "be<ta", "delta", "delta"}));
}

// Under auto with parts: every part begins with the finder's script and the
// directory of the parts, its own marked and not linked; the words file
// names each word's part, key and count (its occurrences in all groups).
TEST_F(FinderPagesTest, FinderAndDirectoryOnEveryPart) {
  state_.options.group_size_auto = true;
  ASSERT_TRUE(PlanAllWordsIndexParts(state_, *Keys(), 2001).ok());
  keys_.reset();
  ASSERT_TRUE(WriteAllWordsIndex(state_, *Keys()).ok());
  const char* names[] = {"index.htm", "index_2.htm", "index_3.htm"};
  for (int part = 0; part < 3; ++part) {
    Lines lines = ReadCrlfLines(names[part]);
    ASSERT_GT(lines.size(), 16u);
    EXPECT_EQ(lines[10], "<body>");
    EXPECT_EQ(lines[11], "<script src=\"finder.js\"></script>");
    Lines directory(lines.begin() + 12, lines.begin() + 17);
    Lines expected = {"<nav id=\"index-parts\">Parts of the index:",
                      "<a href=\"index.htm\">alpha &hellip; alpha</a>",
                      "&nbsp;| <a href=\"index_2.htm\">be<ta &hellip; be<ta</a>",
                      "&nbsp;| <a href=\"index_3.htm\">delta &hellip; delta</a>", "</nav>"};
    const char* own[] = {"<b>alpha &hellip; alpha</b>", "&nbsp;| <b>be<ta &hellip; be<ta</b>",
                         "&nbsp;| <b>delta &hellip; delta</b>"};
    expected[1 + part] = own[part];
    EXPECT_EQ(directory, expected) << names[part];
    EXPECT_EQ(lines[17], "<br>");
  }
  EXPECT_EQ(ReadCrlfLines("htm_out/words.js"),
            (Lines{"docbaseFinder.words(0,[", "\"alpha\",0,0,3,", "\"be\\u003cta\",1,3,1,",
                   "\"delta\",2,4,5,", "]);",
                   "docbaseFinder.index([\"index.htm\",\"index_2.htm\",\"index_3.htm\"],[",
                   "[\"\"],", "]);"}));
  Lines script = ReadCrlfLines("htm_out/finder.js");
  ASSERT_FALSE(script.empty());
  EXPECT_EQ(script.back(), "})();");
}

// Without the finder and without parts the index page stays as it was: no
// script, no directory, no words files.
TEST_F(FinderPagesTest, NoFinderNoFiles) {
  ASSERT_TRUE(WriteAllWordsIndex(state_, *Keys()).ok());
  Lines lines = ReadCrlfLines("index.htm");
  ASSERT_GT(lines.size(), 12u);
  EXPECT_EQ(lines[11], "<br>");
  EXPECT_FALSE(std::filesystem::exists("htm_out/words.js"));
  EXPECT_FALSE(std::filesystem::exists("htm_out/finder.js"));

  // --word-finder without auto: the finder, but no directory of one part.
  state_.options.word_finder = true;
  keys_.reset();
  ASSERT_TRUE(WriteAllWordsIndex(state_, *Keys()).ok());
  lines = ReadCrlfLines("index.htm");
  EXPECT_EQ(lines[11], "<script src=\"finder.js\"></script>");
  EXPECT_EQ(lines[12], "<br>");
  EXPECT_TRUE(std::filesystem::exists("htm_out/words.js"));
}

TEST(WordFinderOnTest, OptionsAndAuto) {
  struct Case {
    bool finder, no_finder, automatic, on;
  } cases[] = {
      {false, false, false, false}, {true, false, false, true}, {false, false, true, true},
      {false, true, true, false},   {false, true, false, false},
  };
  for (const Case& c : cases) {
    RunOptions options;
    options.word_finder = c.finder;
    options.no_word_finder = c.no_finder;
    options.group_size_auto = c.automatic;
    EXPECT_EQ(WordFinderOn(options), c.on) << c.finder << c.no_finder << c.automatic;
  }
}

}  // namespace
}  // namespace docbase
