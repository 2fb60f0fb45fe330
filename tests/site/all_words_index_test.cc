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
using docbase_test::ReadFile;
using docbase_test::WriteFile;
using Lines = std::vector<std::string>;

std::string Record(const std::string& key, const std::string& group_field,
                   const std::string& page, const std::string& word) {
  return "\"" + key + "\",\"" + group_field + "\",\"" + page + "\",\"         1\",\"     1\",\"" +
         word + "\",\"1\"\r\n";
}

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

TEST_F(AllWordsIndexTest, KeyOrderSortsAndCounts) {
  const std::string a = Record("id00000000", "    1", "page_01.htm", "alpha");
  const std::string b = Record("id00000000", "    2", "page_03.htm", "alpha");
  const std::string c = Record("id00000002", "    1", "page_01.htm", "beta");
  WriteFile("wrd_15.txt", c + b + a);
  Flow flow = RunAllGroupsKeyOrder(state_);
  EXPECT_FALSE(flow.ended);
  EXPECT_EQ(ReadFile("wrd_16.txt"), a + b + c);
  EXPECT_EQ(state_.occurrence_count, 3);
  EXPECT_EQ(console_.output(), "processed 70%\r\n");
}

// Words once each, one cross-link per group with the group's line count
// (plain decimal, also for a two-digit group), the last one without count.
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
    WriteFile("wrd_16.txt", Record("id00000000", "    1", "page_01.htm", "alpha") +
                                Record("id00000000", "    1", "page_01.htm", "alpha") +
                                Record("id00000000", "    2", "page_03.htm", "Alpha") +
                                Record("id00000003", "    1", "page_01.htm", "beta") +
                                Record("id00000004", "    2", "page_03.htm", "delta") +
                                Record("id00000004", "   12", "page_30.htm", "delta"));
    IndexData data;
    data.keys = {{"id00000000", 0, 0, 0}, {"id00000003", 0, 0, 0}, {"id00000004", 0, 0, 0}};
    data.group_lines.assign(12, std::vector<uint32_t>(3, 0));
    data.group_lines[0] = {2, 1, 0};
    data.group_lines[1] = {1, 0, 1};
    data.group_lines[11] = {0, 0, 1};

    docbase_test::CollectingConsole console;
    state_.console = &console;
    state_.occurrence_count = c.occurrence_count;
    WriteAllWordsIndex(state_, data);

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
