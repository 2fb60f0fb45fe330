#include "index/word_extraction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/io.h"
#include "services/console.h"
#include "services/run_state.h"
#include "index/occurrence_fixture.h"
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
  WordExtractionTest() : cwd_(dir_.path()) {}

  // The store's occurrences, page by page, as "page line:column word".
  std::vector<std::string> Stored() {
    OccurrenceStore& store = run_.store;
    EXPECT_TRUE(store.BeginValues().ok());
    EXPECT_TRUE(store.EndValues().ok());
    std::vector<std::string> out;
    OccurrenceStore::PageReader reader(store);
    std::vector<Occurrence> line;
    for (uint32_t page = 0; page < store.pages().size(); ++page) {
      reader.Open(page);
      while (reader.NextLine(&line)) {
        for (const Occurrence& o : line) {
          out.push_back(store.pages()[page].name + " " + std::to_string(o.line) + ":" +
                        std::to_string(o.column) + " " + std::string(o.word));
        }
      }
    }
    return out;
  }
  // The named keys, read to their end.
  std::vector<uint32_t> NamedKeys() {
    std::vector<uint32_t> out;
    uint32_t k;
    while (run_.keying.named_keys.Next(&k)) out.push_back(k);
    EXPECT_TRUE(run_.keying.named_keys.status().ok());
    return out;
  }
  // The sort's records in word order, as "word rank line:column seq".
  std::vector<std::string> Sorted() {
    EXPECT_TRUE(run_.sorter.Finish().ok());
    std::vector<std::string> out;
    WordRecord r;
    while (run_.sorter.Next(&r)) {
      out.push_back(std::string(r.word) + " " + std::to_string(r.page) + " " +
                    std::to_string(r.line) + ":" + std::to_string(r.column) + " " +
                    std::to_string(r.seq));
    }
    return out;
  }

  TempDir dir_;
  ScopedCwd cwd_;
  docbase_test::Indexed run_;
};

TEST_F(WordExtractionTest, WordsToStoreAndSortAndPageList) {
  // Listed in page-name order; the pages' ranks are their places in it.
  WriteFile("page_02.htm", "bold> after <i>it</i> over\n");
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
  WriteFile("notes.htm", "not a numbered page\n");

  Flow flow = docbase_test::ExtractFromPageFiles(run_.state, run_.store, run_.sorter, &run_.keying);
  EXPECT_FALSE(flow.ended);

  EXPECT_EQ(ReadCrlfLines("dir_02.txt"),
            (std::vector<std::string>{"page_01.htm", "page_02.htm"}));
  ASSERT_EQ(run_.store.pages().size(), 2u);
  EXPECT_EQ(run_.store.pages()[0].count, 5u);
  EXPECT_EQ(run_.store.pages()[1].count, 2u);
  EXPECT_EQ(run_.store.ordered_pages(), (std::vector<uint32_t>{0, 1}));
  EXPECT_EQ(run_.keying.page_of_rank, (std::vector<uint32_t>{0, 1}));
  EXPECT_TRUE(NamedKeys().empty());
  EXPECT_EQ(Stored(), (std::vector<std::string>{
                          "page_01.htm 1:5 Hello", "page_01.htm 1:11 world",
                          "page_01.htm 5:7 tag", "page_01.htm 7:3 done",
                          "page_01.htm 8:5 last", "page_02.htm 1:7 after",
                          "page_02.htm 1:23 over"}));
  EXPECT_EQ(Sorted(), (std::vector<std::string>{
                          "after 1 1:7 5", "done 0 7:3 3", "Hello 0 1:5 0", "last 0 8:5 4",
                          "over 1 1:23 6", "tag 0 5:7 2", "world 0 1:11 1"}));
  EXPECT_EQ(run_.console.output(), "processed 10%\r\n");
}

// Page names are kept lower-cased. The sort knows the pages by their rank
// in page-name order, where a name's end sorts after "!" (names compare as
// quoted fields), unlike the listing's; the keying maps ranks back to
// listing places. Key texts that words hold are noted once each, in order;
// one at or beyond the number of occurrences names no key and is dropped.
TEST_F(WordExtractionTest, PageRanksAndNamedKeys) {
  WriteFile("PAGE_2.htm", "<br>xid00000007 id00000003\r\n");
  WriteFile("page_1.htm!.htm", "<br>id00000007\r\n");
  WriteFile("page_1.htm", "<br>none here\r\n");
  ASSERT_FALSE(docbase_test::ExtractFromPageFiles(run_.state, run_.store, run_.sorter, &run_.keying).ended);
  std::vector<std::string> names;
  for (const auto& p : run_.store.pages()) names.push_back(p.name);
  EXPECT_EQ(names, (std::vector<std::string>{"page_1.htm", "page_1.htm!.htm", "page_2.htm"}));
  EXPECT_EQ(run_.keying.page_of_rank, (std::vector<uint32_t>{1, 0, 2}));
  EXPECT_EQ(NamedKeys(), (std::vector<uint32_t>{3}));
  // The sort's records carry the ranks: "here" stands on page_1.htm (rank
  // 1), "id00000007" on page_1.htm!.htm (rank 0) and on page_2.htm (rank 2).
  EXPECT_EQ(Sorted(), (std::vector<std::string>{"here 1 1:10 1", "id00000003 2 1:17 4",
                                                "id00000007 0 1:5 2", "none 1 1:5 0",
                                                "xid00000007 2 1:5 3"}));
}

TEST_F(WordExtractionTest, NoPagesGiveEmptyStore) {
  Flow flow = docbase_test::ExtractFromPageFiles(run_.state, run_.store, run_.sorter, &run_.keying);
  EXPECT_FALSE(flow.ended);
  EXPECT_EQ(ReadFile("dir_02.txt"), "");
  EXPECT_TRUE(run_.store.pages().empty());
  EXPECT_EQ(run_.store.records(), 0u);
  EXPECT_EQ(Sorted(), std::vector<std::string>{});
  EXPECT_EQ(run_.console.output(), "processed 10%\r\n");
}

// Occurrence numbers are 32 bits wide: one word past the store's limit ends
// the run with a failure that says so, where numbers would wrap.
TEST_F(WordExtractionTest, MoreWordsThanTheStoreCanNumberEndTheRun) {
  WriteFile("page_01.htm", "<br>one two three\r\n<br>four five\r\n");
  run_.store.set_most_records(4);
  ClearWriteError();
  Flow flow = docbase_test::ExtractFromPageFiles(run_.state, run_.store, run_.sorter, &run_.keying);
  std::string error = WriteError();
  FailureCause cause = WriteErrorCause();
  ClearWriteError();
  EXPECT_TRUE(flow.ended);
  EXPECT_EQ(flow.exit_code, kExitFailure);
  EXPECT_EQ(run_.store.records(), 4u);
  EXPECT_NE(error.find("at most 4 words"), std::string::npos) << error;
  EXPECT_EQ(AdviceFor(cause).rfind("Split the texts of txt_in", 0), 0u) << AdviceFor(cause);
  EXPECT_EQ(run_.console.output(), "");
}

}  // namespace
}  // namespace docbase
