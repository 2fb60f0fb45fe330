/*
 * Tests for the key-word list step and the page grouping step. Each test writes its input lists
 * into a temporary folder that is made the working folder, then runs the step. RunKeyWordLists
 * reads wrd_03, wrd_06, wrd_08 and the group_search files. It writes per-group lists, wrd_15, one
 * occurrence file per key and two block copies, and fills IndexData with counts. RunPageGroups
 * reads the page-ordered wrd_07 and sets page_groups from the input file count. The output files
 * then name each group's pages.
 */
#include "index/key_word_lists.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "index/page_groups.h"
#include "services/console.h"
#include "test_util.h"

using namespace docbase;
using docbase_test::ReadCrlfLines;
using docbase_test::ReadFile;
using docbase_test::ScopedCwd;
using docbase_test::TempDir;
using docbase_test::WriteFile;

namespace {

// Every line, the last included, gets CRLF, the line end the steps write, so expected text
// compares with ReadFile byte for byte.
std::string Lines(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

// Six occurrences on three pages. "aid00000005" holds the key text of
// "xid00000001y", which holds the key text of "alpha": both words pull their
// line into another key's occurrence file, once before that key's own lines
// and once after them.
class KeyWordListsTest : public testing::Test {
 protected:
  // RunKeyWordLists runs once here, after every input file is in the working folder, so each test
  // of this fixture only inspects the outputs.
  void SetUp() override {
    // wrd_03 is in key order: id00000000, then id00000001 three times, then id00000004 and
    // id00000005. The tests below index these lines as w3[0] to w3[5].
    WriteFile("wrd_03.txt", Lines({
        R"("page_04.htm","         2","     5","aid00000005","id00000000")",
        R"("page_01.htm","         1","     5","alpha","id00000001")",
        R"("page_03.htm","         2","     5","alpha","id00000001")",
        R"("page_04.htm","         1","     5","alpha","id00000001")",
        R"("page_01.htm","         1","    11","beta","id00000004")",
        R"("page_03.htm","         3","     5","xid00000001y","id00000005")",
    }));
    // wrd_06 holds the same six occurrences in page order, each with a last field that numbers the
    // key's occurrences 1, 2, 3 in that order.
    WriteFile("wrd_06.txt", Lines({
        R"("page_01.htm","         1","     5","alpha","id00000001","1")",
        R"("page_01.htm","         1","    11","beta","id00000004","1")",
        R"("page_03.htm","         2","     5","alpha","id00000001","2")",
        R"("page_03.htm","         3","     5","xid00000001y","id00000005","1")",
        R"("page_04.htm","         1","     5","alpha","id00000001","3")",
        R"("page_04.htm","         2","     5","aid00000005","id00000000","1")",
    }));
    // wrd_08 holds the same lines behind two extra leading fields, the second being the key.
    WriteFile("wrd_08.txt", Lines({
        R"("99999997","id00000001","page_04.htm","         1","     5","alpha","id00000001","3")",
        R"("99999998","id00000001","page_03.htm","         2","     5","alpha","id00000001","2")",
        R"("99999999","id00000000","page_04.htm","         2","     5","aid00000005","id00000000","1")",
        R"("99999999","id00000001","page_01.htm","         1","     5","alpha","id00000001","1")",
        R"("99999999","id00000004","page_01.htm","         1","    11","beta","id00000004","1")",
        R"("99999999","id00000005","page_03.htm","         3","     5","xid00000001y","id00000005","1")",
    }));
    // Group 1 is pages 01 and 03, group 2 is page 04. page_groups below must match this count of
    // group_search files.
    WriteFile("group_search_1.txt", Lines({R"("page_01.htm")", R"("page_03.htm")"}));
    WriteFile("group_search_2.txt", Lines({R"("page_04.htm")"}));
    state_.console = &console_;
    // Must equal the number of group_search files written above.
    state_.page_groups = 2;
    RunKeyWordLists(state_, &data_);
  }

  TempDir dir_;
  // Members are built in declaration order, so dir_ exists before cwd_ takes its path, and the
  // working folder changes before SetUp writes any file.
  ScopedCwd cwd_{dir_.path()};
  ScriptedConsole console_;
  RunState state_;
  // Filled by the SetUp run and read by CountsForTheOutputPages.
  IndexData data_;
};

// wrd_11 and wrd_12 keep each group's wrd_06 lines in page order. wrd_13 puts the key first in
// that same order, while wrd_14 orders by key. wrd_15 lists all lines with the padded group number
// second.
TEST_F(KeyWordListsTest, GroupListsFollowGroupAndOccurrenceOrder) {
  EXPECT_EQ(ReadFile("wrd_11_1.txt"), Lines({
      R"("page_01.htm","         1","     5","alpha","id00000001","1")",
      R"("page_01.htm","         1","    11","beta","id00000004","1")",
      R"("page_03.htm","         2","     5","alpha","id00000001","2")",
      R"("page_03.htm","         3","     5","xid00000001y","id00000005","1")",
  }));
  EXPECT_EQ(ReadFile("wrd_11_2.txt"), Lines({
      R"("page_04.htm","         1","     5","alpha","id00000001","3")",
      R"("page_04.htm","         2","     5","aid00000005","id00000000","1")",
  }));
  EXPECT_EQ(ReadFile("wrd_13_2.txt"), Lines({
      R"("id00000001","page_04.htm","         1","     5","alpha","id00000001","3")",
      R"("id00000000","page_04.htm","         2","     5","aid00000005","id00000000","1")",
  }));
  EXPECT_EQ(ReadFile("wrd_14_2.txt"), Lines({
      R"("id00000000","page_04.htm","         2","     5","aid00000005","id00000000","1")",
      R"("id00000001","page_04.htm","         1","     5","alpha","id00000001","3")",
  }));
  EXPECT_EQ(ReadFile("wrd_12_2.txt"), Lines({
      R"("page_04.htm","         1","     5","alpha","id00000001","3")",
      R"("page_04.htm","         2","     5","aid00000005","id00000000","1")",
  }));
  EXPECT_EQ(ReadFile("wrd_15.txt"), Lines({
      R"("id00000001","    1","page_01.htm","         1","     5","alpha","1")",
      R"("id00000004","    1","page_01.htm","         1","    11","beta","1")",
      R"("id00000001","    1","page_03.htm","         2","     5","alpha","2")",
      R"("id00000005","    1","page_03.htm","         3","     5","xid00000001y","1")",
      R"("id00000001","    2","page_04.htm","         1","     5","alpha","3")",
      R"("id00000000","    2","page_04.htm","         2","     5","aid00000005","1")",
  }));
}

// A key's file holds its own wrd_03 lines plus every line whose word contains the key's text, in
// wrd_03 order. For example, id00000005.txt gets the "aid00000005" line first and its own line
// last.
TEST_F(KeyWordListsTest, KeyOccurrenceFilesHoldEveryLineWithTheKeyText) {
  std::vector<std::string> w3 = ReadCrlfLines("wrd_03.txt");
  EXPECT_EQ(ReadFile("id00000001.txt"), Lines({w3[1], w3[2], w3[3], w3[5]}));
  EXPECT_EQ(ReadFile("id00000005.txt"), Lines({w3[0], w3[5]}));
  EXPECT_EQ(ReadFile("id00000000.txt"), Lines({w3[0]}));
  EXPECT_EQ(ReadFile("id00000004.txt"), Lines({w3[4]}));
}

#ifndef _WIN32  // links need extra rights on Windows
// Every list is made anew where a link has its name, the placed group lists
// included: the link's target, perhaps outside the program folder, keeps
// its bytes, and the lists come out as before.
TEST_F(KeyWordListsTest, ListsAreNeverWrittenThroughALink) {
  namespace fs = std::filesystem;
  // The symlink target lives outside the working folder, so its bytes show whether a list was
  // written through the link.
  TempDir outside;
  WriteFile(outside.File("target.txt"), "precious");
  std::map<std::string, std::string> made;
  for (const char* name : {"wrd_11_1.txt", "wrd_13_2.txt", "wrd_15.txt", "wrd_12_1.txt",
                           "wrd_14_1.txt", "wrd_24_2.txt", "id00000001.txt"}) {
    made[name] = ReadFile(name);
    fs::remove(name);
    fs::create_symlink(outside.File("target.txt"), name);
  }
  // This second run reads the same inputs SetUp left, so every replaced file must come back with
  // the bytes of the first run.
  RunKeyWordLists(state_, &data_);
  EXPECT_EQ(ReadFile(outside.File("target.txt")), "precious");
  for (const auto& [name, bytes] : made) {
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(name))) << name;
    EXPECT_EQ(ReadFile(name), bytes) << name;
  }
}
#endif

// The last field is the key's next page in wrd_06 order, even across groups (page_03 leads to
// page_04 in group 2), and is empty after the key's last page.
TEST_F(KeyWordListsTest, PositionListsCarryTheNextPage) {
  EXPECT_EQ(ReadFile("wrd_24_1.txt"), Lines({
      R"("page_01.htm","         1","     5","alpha","id00000001","1","page_03.htm")",
      R"("page_01.htm","         1","    11","beta","id00000004","1","")",
      R"("page_03.htm","         2","     5","alpha","id00000001","2","page_04.htm")",
      R"("page_03.htm","         3","     5","xid00000001y","id00000005","1","")",
  }));
  EXPECT_EQ(ReadFile("wrd_24_2.txt"), Lines({
      R"("page_04.htm","         1","     5","alpha","id00000001","3","")",
      R"("page_04.htm","         2","     5","aid00000005","id00000000","1","")",
  }));
  // Each position list also has a copy under the wrd_24 folder.
  EXPECT_EQ(ReadFile("wrd_24/wrd_24_1.txt"), ReadFile("wrd_24_1.txt"));
  EXPECT_EQ(ReadFile("wrd_24/wrd_24_2.txt"), ReadFile("wrd_24_2.txt"));
  EXPECT_NE(console_.output().find("processed 50%\r\n"), std::string::npos);
}

TEST_F(KeyWordListsTest, CountsForTheOutputPages) {
  // Block counts: lines up to the end of the first run holding the page.
  EXPECT_EQ(data_.BlockCount("id00000001", "page_01.htm"), 1);
  EXPECT_EQ(data_.BlockCount("id00000001", "page_03.htm"), 2);
  EXPECT_EQ(data_.BlockCount("id00000001", "page_04.htm"), 3);
  EXPECT_EQ(data_.BlockCount("id00000005", "page_03.htm"), 2);
  EXPECT_EQ(data_.BlockCount("id00000099", "page_03.htm"), 0);
  // Cross-link counts: lines of the group list holding the key's text.
  EXPECT_EQ(data_.GroupLinesWithKey("id00000001", 1), 3);
  EXPECT_EQ(data_.GroupLinesWithKey("id00000001", 2), 1);
  EXPECT_EQ(data_.GroupLinesWithKey("id00000005", 1), 1);
  EXPECT_EQ(data_.GroupLinesWithKey("id00000005", 2), 1);
  // No line of group 1 contains "id00000000", so the count is 0.
  EXPECT_EQ(data_.GroupLinesWithKey("id00000000", 1), 0);
}

// A word on pages 01, 03 and 04 of one group, and a word whose first run on
// a page is followed by a smaller page name.
TEST(KeyWordLists, NextPageScan) {
  TempDir dir;
  ScopedCwd cwd(dir.path());
  WriteFile("wrd_03.txt", Lines({
      R"("page_01.htm","         1","     5","word","id00000000")",
      R"("page_03.htm","         1","     5","word","id00000000")",
      R"("page_04.htm","         1","     5","word","id00000000")",
  }));
  WriteFile("wrd_06.txt", Lines({
      R"("page_01.htm","         1","     5","word","id00000000","1")",
      R"("page_03.htm","         1","     5","word","id00000000","2")",
      R"("page_04.htm","         1","     5","word","id00000000","3")",
  }));
  WriteFile("wrd_08.txt", Lines({
      R"("99999997","id00000000","page_04.htm","         1","     5","word","id00000000","3")",
      R"("99999998","id00000000","page_03.htm","         1","     5","word","id00000000","2")",
      R"("99999999","id00000000","page_01.htm","         1","     5","word","id00000000","1")",
  }));
  WriteFile("group_search_1.txt",
            Lines({R"("page_01.htm")", R"("page_03.htm")", R"("page_04.htm")"}));
  ScriptedConsole console;
  RunState state;
  state.console = &console;
  state.page_groups = 1;
  IndexData data;
  RunKeyWordLists(state, &data);
  // The key is on pages 01, 03 and 04, so the three lines point to 03, then 04, then to no page.
  std::vector<std::string> lines = ReadCrlfLines("wrd_24_1.txt");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(lines[0].ends_with(R"(,"page_03.htm")"));
  EXPECT_TRUE(lines[1].ends_with(R"(,"page_04.htm")"));
  EXPECT_TRUE(lines[2].ends_with(R"(,"")"));
}

// Groups of `files` pages from a page-ordered occurrence list.
struct GroupCase {
  // Used as state.input_files. groups is the page_groups value the run must set.
  long files;
  std::vector<std::string> pages;
  long groups;
  // members[g - 1] lists the pages expected in group_search_g.txt, unquoted.
  std::vector<std::vector<std::string>> members;
};

// Pages fill groups of `files` in order. Four pages in threes give {1,2,3}, {4}. Four pages in
// twos give {1,2}, {3,4} and an empty third group. One file keeps all three pages in one group.
TEST(PageGroups, PagesFillGroupsOfTheInputFileCount) {
  const GroupCase cases[] = {
      {3, {"page_1.htm", "page_2.htm", "page_3.htm", "page_4.htm"}, 2,
       {{"page_1.htm", "page_2.htm", "page_3.htm"}, {"page_4.htm"}}},
      {2, {"page_1.htm", "page_2.htm", "page_3.htm", "page_4.htm"}, 3,
       {{"page_1.htm", "page_2.htm"}, {"page_3.htm", "page_4.htm"}, {}}},
      {1, {"page_1.htm", "page_2.htm", "page_3.htm"}, 1,
       {{"page_1.htm", "page_2.htm", "page_3.htm"}}},
  };
  for (const GroupCase& c : cases) {
    TempDir dir;
    ScopedCwd cwd(dir.path());
    std::vector<std::string> records;
    for (const std::string& p : c.pages) {
      // Two lines per page make each page a run of records, not a single record.
      for (int line = 1; line <= 2; ++line) {
        records.push_back(R"("99999999","id00000000",")" + p + R"(","         )" +
                          std::to_string(line) + R"(","     5","w","id00000000","1")");
      }
    }
    // A page met again later is passed over.
    records.push_back(R"("99999999","id00000000",")" + c.pages[0] +
                      R"(","         9","     5","w","id00000000","1")");
    WriteFile("wrd_07.txt", Lines(records));
    ScriptedConsole console;
    RunState state;
    state.console = &console;
    state.input_files = c.files;
    // Each case gets a fresh folder, console and state, so no group file of an earlier case can be
    // read back.
    ASSERT_FALSE(RunPageGroups(state).ended);
    EXPECT_EQ(state.page_groups, c.groups) << c.files;
    for (long g = 1; g <= c.groups; ++g) {
      std::vector<std::string> quoted;
      for (const std::string& p : c.members[static_cast<size_t>(g - 1)]) {
        quoted.push_back("\"" + p + "\"");
      }
      EXPECT_EQ(ReadCrlfLines("group_search_" + std::to_string(g) + ".txt"), quoted)
          << c.files << " files, group " << g;
    }
    // The repeated first page is listed once. The page names are already sorted, so the sorted
    // list equals the first-met order.
    EXPECT_EQ(ReadCrlfLines("group_page_all.txt"), c.pages);
    EXPECT_EQ(ReadCrlfLines("group_page_all_sort.txt"), c.pages);
    EXPECT_NE(console.output().find("processed 40%\r\n"), std::string::npos);
  }
}

}  // namespace
