// The all-groups key order and the all-words index page.
#include "site/all_words_index.h"

#include <gtest/gtest.h>

#include "site/fragments.h"
#include "site_test_util.h"

namespace docbase {
namespace {

using docbase_test::Append;
using docbase_test::LinesOf;
using docbase_test::MaskDateTime;
using docbase_test::ReadCrlfLines;
using Lines = std::vector<std::string>;

std::string CrossLink(const std::string& key, const std::string& group, const std::string& count) {
  return "&nbsp;&nbsp;<a href=\"i_" + group + ".htm#" + key + "\" id=\"" + key + "\">(i_" + group +
         ",&nbsp;&nbsp;" + count + ")</a>";
}

class AllWordsIndexTest : public ::testing::Test {
 protected:
  AllWordsIndexTest() : cwd_(dir_.path()) { state_.console = &console_; }
  docbase_test::TempDir dir_;
  docbase_test::ScopedCwd cwd_;
  docbase_test::CollectingConsole console_;
  RunState state_;
};

TEST_F(AllWordsIndexTest, KeyOrderCountsTheOccurrences) {
  Flow flow = RunAllGroupsKeyOrder(state_, 3);
  EXPECT_FALSE(flow.ended);
  EXPECT_EQ(state_.occurrence_count, 3);
  EXPECT_EQ(console_.output(), "processed 70%\r\n");
}

// Words once each, one cross-link per group with the group's line count
// (plain decimal, also for a two-digit group), the last one without count.
// A line of another word that holds a key's text adds to the key's count in
// its group; in a group without the key it brings no cross-link.
TEST_F(AllWordsIndexTest, WordsAndCrossLinks) {
  struct Case {
    long long occurrence_count;
    std::string console;
  } cases[] = {
      {6, "processed 80%\r\nprocessed 90%\r\n"},
      {3, "processed 80%\r\nprocessed 90%\r\n"},
      {2, "processed 90%\r\n"},
      {0, "processed 90%\r\n"},
  };
  for (const Case& c : cases) {
    // Pages 0 to 3 (page_01, page_03, page_30, page_05) in groups 1, 2, 12, 3.
    const std::vector<uint32_t> group_of_page = {1, 2, 12, 3};
    docbase_test::WritePairFile("pairs.bin", {{0, 0, 1, 1, "alpha"},
                                              {0, 1, 1, 3, "Alpha"},
                                              {3, 0, 1, 1, "beta"},
                                              {4, 1, 1, 1, "delta"},
                                              {4, 2, 1, 2, "delta"}});
    docbase_test::WriteForeignFile("foreign.bin", {{0, 0}, {0, 3}});
    KeyGroupReader keys("pairs.bin", group_of_page, "foreign.bin");

    docbase_test::CollectingConsole console;
    state_.console = &console;
    state_.occurrence_count = c.occurrence_count;
    EXPECT_TRUE(WriteAllWordsIndex(state_, keys).ok());

    Lines expected = LinesOf([](LineWriter& out) {
      WritePageHead(out, "UTF-8", "<title>index of key words</title>");
      out.Line("<br>");
      WriteIntroductionBlock(out);
      WriteDetailsBlock(out);
    });
    Append(&expected, {"<date>", "<time>", "<br><br>",
                       "Use a combination of two keys (CTRL + F) to search.", "<br><br>",
                       "alpha", CrossLink("id00000000", "1", "2"),
                       CrossLink("id00000000", "2", "1"), "<br>",
                       "beta", CrossLink("id00000003", "1", "1"), "<br>",
                       "delta", CrossLink("id00000004", "2", "1"),
                       "&nbsp;&nbsp;<a href=\"i_12.htm#id00000004\" id=\"id00000004\">(i_12)</a>",
                       "</body>", "</html>"});
    EXPECT_EQ(MaskDateTime(ReadCrlfLines("index.htm")), expected);
    EXPECT_EQ(console.output(), c.console) << c.occurrence_count;
  }
}

}  // namespace
}  // namespace docbase
