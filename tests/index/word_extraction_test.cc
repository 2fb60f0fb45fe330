#include "index/word_extraction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/console.h"
#include "services/run_state.h"
#include "test_util.h"

namespace docbase {
namespace {

using docbase_test::ReadCrlfLines;
using docbase_test::ReadFile;
using docbase_test::ScopedCwd;
using docbase_test::TempDir;
using docbase_test::WriteFile;

// What a line gives, written compactly: "-" for a skipped line, otherwise
// the words as word@column/scan position, separated by blanks ("" when the
// line is examined but yields no word).
std::string Describe(WordCutter& cutter, const std::string& line,
                     LineScanState* state) {
  std::vector<CutWord> words;
  if (!cutter.CutLine(line, state, &words)) return "-";
  std::string out;
  for (const CutWord& w : words) {
    if (!out.empty()) out += ' ';
    out += std::string(w.word) + "@" + std::to_string(w.column) + "/" +
           std::to_string(w.scan_pos);
  }
  return out;
}

TEST(WordCutTest, SingleLines) {
  struct Case {
    const char* line;
    const char* expected;
  };
  const Case cases[] = {
      {"<br>Hello world", "Hello@5/10 world@11/15"},
      {"abc", "abc@1/3"},
      {"ab", ""},  // too short, but the line is examined
      {"", ""},
      {"one two  three", "one@1/4 two@5/8 three@10/14"},
      {"<br>word, next", "word,@5/10 next@11/14"},  // punctuation stays
      // Quotes: outer ones dropped (the column moves), inner ones become
      // apostrophes, quotes alone vanish.
      {"<br>\"quoted\" text", "quoted@6/13 text@14/17"},
      {"<br>it\"s \"a\"b\"", "it's@5/9 a'b@11/14"},
      {"<br>\"\" \"", ""},
      // Byte lengths: a two-letter word of two-byte letters stays, a
      // one-letter one and a two-letter ASCII word go.
      {"<br>\xD0\xB4\xD0\xB0 \xD1\x8F ab", "\xD0\xB4\xD0\xB0@5/9"},
      // Tags: text between tags, text before a tag after a space, text
      // after the last tag.
      {"<b>bold</b> after", "bold@4/8 after@13/17"},
      {"first <i>second</i>", "first@1/6 second@10/16"},
      {"<p>one <b>two</b> three</p>", "one@4/7 two@11/14 three@19/24"},
      // Text at the start running straight into a tag has no case.
      {"lead<b>x</b> tail", "tail@14/17"},
      // Text followed by an unclosed "<" as the last byte yields no word.
      {"<br>one two<", "one@5/8"},
      // Numbered links: a target above 2000 skips the line, 2000 does not;
      // the number reading takes exponents; "href =" counts too.
      {"<a href=\"#2001\">jump there</a>", "-"},
      {"<a href=\"#2000\">jump there</a>", "jump@17/21 there@22/27"},
      {"<a href=\"#3e3\">jump there</a>", "-"},
      {"<a href =\"#2500\">jump there</a>", "-"},
      // The marker skips a line only before the link keyword.
      {"look_at: <a href=\"x.htm\">see this</a>", "-"},
      {"<a href=\"x.htm\">see this</a> look_at:", "see@17/20 this@21/25 look_at:@30/37"},
      {"look_at: no link here", "look_at:@1/9 link@13/17 here@18/21"},
      // A one-word link text stops the cut: it and the rest yield nothing.
      {"<br><a href=\"x.htm\">link</a> after words", ""},
      {"word <a href=\"x.htm\">link</a> after", "word@1/5"},
      // Two or more words of link text are words.
      {"<br><a href=\"x.htm\">two words</a> after", "two@21/24 words@25/30 after@35/39"},
      // Without "href=" before the tag end, text between tags is a word.
      {"<b>a</b><i>solo</i><a href=\"x\">", "solo@12/16"},
  };
  for (const Case& c : cases) {
    WordCutter cutter;
    LineScanState state;
    EXPECT_EQ(Describe(cutter, c.line, &state), c.expected) << c.line;
  }
}

TEST(WordCutTest, StateAcrossLines) {
  // Each step is one line, or "#page" for the start of a new page.
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> steps;
  };
  const Case cases[] = {
      {"script block, closing line skipped too",
       {{"<script>", "-"}, {"var long = 1;", "-"}, {"x</script>", "-"},
        {"after words", "after@1/6 words@7/11"}}},
      {"script in capitals opens nothing",
       {{"<SCRIPT> text here", "text@10/14 here@15/18"}}},
      {"one line opens and closes a script block",
       {{"<script>x()</script>", "-"}, {"plain text", "plain@1/6 text@7/10"}}},
      {"a script block left open ends with the page",
       {{"<script>", "-"}, {"hidden text", "-"}, {"#page", ""},
        {"shown text", "shown@1/6 text@7/10"}}},
      {"style in any case",
       {{"<STYLE>", "-"}, {"p { x }", "-"}, {"</Style>", "-"},
        {"after words", "after@1/6 words@7/11"}}},
      {"style= never opens a style block",
       {{"<p style=\"x\"><style>", ""}, {"more text", "more@1/5 text@6/9"}}},
      {"a script block hides the style tests",
       {{"<script>", "-"}, {"<style>", "-"}, {"</script>", "-"},
        {"free text", "free@1/5 text@6/9"}}},
      {"a tag carried into the next line",
       {{"<br>start <a", "start@5/10"},
        {"class=\"x\"", "-"},  // no ">": wholly inside the tag
        {"id=1>tail words", "tail@6/10 words@11/15"}}},
      {"a tag carried into the next page",
       {{"<br>end <span", "end@5/8"}, {"#page", ""},
        {"x>next page", "next@3/7 page@8/11"}}},
      {"a line that only opens a tag is skipped",
       {{"<div", "-"}, {"still inside", "-"}, {"> out now", "now@7/9"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WordCutter cutter;
    LineScanState state;
    for (const auto& [line, expected] : c.steps) {
      if (line == "#page") {
        state.StartPage();
        continue;
      }
      EXPECT_EQ(Describe(cutter, line, &state), expected) << line;
    }
  }
}

class WordExtractionTest : public ::testing::Test {
 protected:
  WordExtractionTest() : cwd_(dir_.path()) { state_.console = &console_; }
  TempDir dir_;
  ScopedCwd cwd_;
  ScriptedConsole console_;
  RunState state_;
};

TEST_F(WordExtractionTest, RecordsLogsAndPageList) {
  WriteFile("page_01.htm",
            "<br>Hello world\r\n"
            "<script>\n"
            "skipped text\r"
            "</script>\n"
            "<br>a tag <b\n"
            "no end\n"
            "x>done ok\n"
            "<br>last <span\n");
  // The tag left open at the end of page_01 is still open on page_02.
  WriteFile("page_02.htm", "bold> after <i>it</i> over\n");
  WriteFile("notes.htm", "not a numbered page\n");

  RunWordExtraction(state_);

  EXPECT_EQ(ReadCrlfLines("dir_02.txt"),
            (std::vector<std::string>{"page_01.htm", "page_02.htm"}));
  EXPECT_EQ(ReadCrlfLines("wrd_01.txt"),
            (std::vector<std::string>{
                R"("Hello","page_01.htm","         1","     5","Hello")",
                R"("world","page_01.htm","         1","    11","world")",
                R"("tag","page_01.htm","         5","     7","tag")",
                R"("done","page_01.htm","         7","     3","done")",
                R"("last","page_01.htm","         8","     5","last")",
                R"("after","page_02.htm","         1","     7","after")",
                R"("over","page_02.htm","         1","    23","over")",
            }));
  const std::string sep = "=================================================\r\n";
  EXPECT_EQ(ReadFile("page_01.txt"),
            sep + "<br>Hello world\r\n" +
                " 10           Hello\r\n"
                " 15           world\r\n" +
                sep + "<br>a tag <b\r\n" +
                " 10           tag\r\n" +
                sep + "x>done ok\r\n" +
                " 7            done\r\n" +
                sep + "<br>last <span\r\n" +
                " 9            last\r\n");
  EXPECT_EQ(ReadFile("page_02.txt"),
            sep + "bold> after <i>it</i> over\r\n" +
                " 12           after\r\n" +
                " 26           over\r\n");
  EXPECT_EQ(console_.output(), "processed 10%\r\n");
}

TEST_F(WordExtractionTest, NoPagesGiveEmptyLists) {
  RunWordExtraction(state_);
  EXPECT_TRUE(docbase_test::Exists("wrd_01.txt"));
  EXPECT_EQ(ReadFile("wrd_01.txt"), "");
  EXPECT_EQ(ReadFile("dir_02.txt"), "");
  EXPECT_EQ(console_.output(), "processed 10%\r\n");
}

}  // namespace
}  // namespace docbase
