/*
 * Checks the word-list phase through the files it leaves in the working folder. From the
 * occurrence records in wrd_01.txt it writes a copy led by the folded word (wrd_01_01.txt), a
 * keyed list in folded-word order (wrd_03.txt), and that list with occurrence numbers
 * (wrd_04.txt). It also writes two page-ordered copies (wrd_05.txt, wrd_06.txt) and two lists led
 * by a reverse key (wrd_07.txt, wrd_08.txt). Each test writes wrd_01.txt, calls
 * RunWordListConsolidation once and compares the output files line by line. A key is "id" plus the
 * eight-digit place, in the sorted list, of the first record of its folded word.
 */
#include "index/word_lists.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/numbers.h"
#include "services/console.h"
#include "services/run_state.h"
#include "test_util.h"

namespace docbase {
namespace {

using docbase_test::Exists;
using docbase_test::ReadCrlfLines;
using docbase_test::ReadFile;
using docbase_test::ScopedCwd;
using docbase_test::TempDir;
using docbase_test::WriteFile;

using Lines = std::vector<std::string>;

// A word occurrence record as word extraction writes it.
std::string Occurrence(const std::string& word, const std::string& page,
                       long line, long column) {
  return "\"" + word + "\",\"" + page + "\",\"" + RightAligned(line, 10) +
         "\",\"" + RightAligned(column, 6) + "\",\"" + word + "\"\r\n";
}

class WordListsTest : public ::testing::Test {
 protected:
  WordListsTest() : cwd_(dir_.path()) { state_.console = &console_; }
  // dir_ is declared before cwd_ so that it exists when cwd_ enters its path; members are built in
  // declaration order, whatever the initializer list says.
  TempDir dir_;
  ScopedCwd cwd_;
  ScriptedConsole console_;
  RunState state_;
};

TEST_F(WordListsTest, EveryListOfASmallCollection) {
  // The &NBSP;&nbsp; record on page_02 shows up in none of the lists checked below.
  WriteFile("wrd_01.txt", Occurrence("Beta", "page_01.htm", 1, 5) +
                              Occurrence("alpha", "page_01.htm", 1, 10) +
                              Occurrence("Alpha", "page_01.htm", 2, 5) +
                              Occurrence("&NBSP;&nbsp;", "page_02.htm", 1, 1) +
                              Occurrence("beta", "page_02.htm", 1, 14));
  ASSERT_FALSE(RunWordListConsolidation(state_).ended);

  // wrd_01_01.txt keeps the input order and puts the word, with only ASCII letters lower-cased, in
  // front of each record.
  EXPECT_EQ(ReadCrlfLines("wrd_01_01.txt"),
            (Lines{R"("beta","page_01.htm","         1","Beta","     5","Beta")",
                   R"("alpha","page_01.htm","         1","alpha","    10","alpha")",
                   R"("alpha","page_01.htm","         2","Alpha","     5","Alpha")",
                   R"("beta","page_02.htm","         1","beta","    14","beta")"}));
  // alpha twice, then beta: the keys are the positions of their first records.
  EXPECT_EQ(ReadCrlfLines("wrd_03.txt"),
            (Lines{R"("page_01.htm","         1","    10","alpha","id00000000")",
                   R"("page_01.htm","         2","     5","Alpha","id00000000")",
                   R"("page_01.htm","         1","     5","Beta","id00000002")",
                   R"("page_02.htm","         1","    14","beta","id00000002")"}));
  // wrd_04.txt adds each record's number within its key, counting from 1 in sorted order.
  EXPECT_EQ(ReadCrlfLines("wrd_04.txt"),
            (Lines{R"("page_01.htm","         1","    10","alpha","id00000000","1")",
                   R"("page_01.htm","         2","     5","Alpha","id00000000","2")",
                   R"("page_01.htm","         1","     5","Beta","id00000002","1")",
                   R"("page_02.htm","         1","    14","beta","id00000002","2")"}));
  // These are ordered by page, line and column, so Beta at column 5 comes before alpha at column
  // 10 on the same line.
  const Lines by_page = {
      R"("page_01.htm","         1","     5","Beta","id00000002","1")",
      R"("page_01.htm","         1","    10","alpha","id00000000","1")",
      R"("page_01.htm","         2","     5","Alpha","id00000000","2")",
      R"("page_02.htm","         1","    14","beta","id00000002","2")"};
  EXPECT_EQ(ReadCrlfLines("wrd_05.txt"), by_page);
  EXPECT_EQ(ReadCrlfLines("wrd_06.txt"), by_page);
  // Each record is led by ReverseKey of its occurrence number (1 gives 99999999, 2 gives 99999998)
  // and then its key; wrd_07.txt keeps the page order.
  EXPECT_EQ(
      ReadCrlfLines("wrd_07.txt"),
      (Lines{
          R"("99999999","id00000002","page_01.htm","         1","     5","Beta","id00000002","1")",
          R"("99999999","id00000000","page_01.htm","         1","    10","alpha","id00000000","1")",
          R"("99999998","id00000000","page_01.htm","         2","     5","Alpha","id00000000","2")",
          R"("99999998","id00000002","page_02.htm","         1","    14","beta","id00000002","2")"}));
  // wrd_08.txt orders by that reverse key and then the key, so every second occurrence comes
  // before every first one.
  EXPECT_EQ(
      ReadCrlfLines("wrd_08.txt"),
      (Lines{
          R"("99999998","id00000000","page_01.htm","         2","     5","Alpha","id00000000","2")",
          R"("99999998","id00000002","page_02.htm","         1","    14","beta","id00000002","2")",
          R"("99999999","id00000000","page_01.htm","         1","    10","alpha","id00000000","1")",
          R"("99999999","id00000002","page_01.htm","         1","     5","Beta","id00000002","1")"}));
  EXPECT_EQ(console_.output(), "processed 20%\r\nprocessed 30%\r\n");
}

TEST_F(WordListsTest, KeysAndOccurrenceNumbers) {
  // Letter case of ASCII letters only is folded; the word as written orders
  // the records of one line before the column does; "hello!" sorts before
  // "hello" since "!" is below the closing quote.
  WriteFile("wrd_01.txt", Occurrence("apple", "page_01.htm", 1, 3) +
                              Occurrence("Apple", "page_01.htm", 1, 20) +
                              Occurrence("APPLE", "page_01.htm", 2, 1) +
                              Occurrence("\xC3\x84pfel", "page_01.htm", 3, 1) +
                              Occurrence("\xC3\xA4pfel", "page_01.htm", 3, 8) +
                              Occurrence("hello", "page_01.htm", 4, 1) +
                              Occurrence("hello!", "page_01.htm", 4, 7));
  ASSERT_FALSE(RunWordListConsolidation(state_).ended);
  // Apple at column 20 precedes apple at column 3 because the written word is compared before the
  // column. The two Äpfel spellings differ in a non-ASCII byte that is not folded, so they get
  // keys 5 and 6 and sort after every ASCII word.
  EXPECT_EQ(ReadCrlfLines("wrd_04.txt"),
            (Lines{R"("page_01.htm","         1","    20","Apple","id00000000","1")",
                   R"("page_01.htm","         1","     3","apple","id00000000","2")",
                   R"("page_01.htm","         2","     1","APPLE","id00000000","3")",
                   R"("page_01.htm","         4","     7","hello!","id00000003","1")",
                   R"("page_01.htm","         4","     1","hello","id00000004","1")",
                   "\"page_01.htm\",\"         3\",\"     1\",\"\xC3\x84pfel\",\"id00000005\",\"1\"",
                   "\"page_01.htm\",\"         3\",\"     8\",\"\xC3\xA4pfel\",\"id00000006\",\"1\""}));
}

TEST_F(WordListsTest, EmptyListGivesOneEmptyKeyedRecord) {
  WriteFile("wrd_01.txt", "");
  ASSERT_FALSE(RunWordListConsolidation(state_).ended);
  // With no records, wrd_03.txt still holds one record of empty fields keyed id00000000, while the
  // later lists are created but stay empty.
  EXPECT_EQ(ReadFile("wrd_03.txt"), "\"\",\"\",\"\",\"\",\"id00000000\"\r\n");
  for (const char* name : {"wrd_04.txt", "wrd_05.txt", "wrd_06.txt", "wrd_07.txt",
                           "wrd_08.txt"}) {
    EXPECT_TRUE(Exists(name)) << name;
    EXPECT_EQ(ReadFile(name), "") << name;
  }
  EXPECT_EQ(console_.output(), "processed 20%\r\nprocessed 30%\r\n");
}

TEST_F(WordListsTest, ASortThatEndsTheRunStopsThePhase) {
  WriteFile("wrd_01.txt", Occurrence("word", "page_01.htm", 1, 1));
  // A folder named sort_output.txt makes the sort fail. The phase then ends the run with exit code
  // 1 before printing any progress line or writing wrd_03.txt.
  std::filesystem::create_directory("sort_output.txt");
  Flow flow = RunWordListConsolidation(state_);
  EXPECT_TRUE(flow.ended);
  EXPECT_EQ(flow.exit_code, 1);
  EXPECT_EQ(console_.output().find("processed"), std::string::npos);
  EXPECT_FALSE(Exists("wrd_03.txt"));
}

TEST(ReverseKeyTest, CountsDownFromOneHundredMillion) {
  // ReverseKey gives 100000000 minus the number as eight digits with leading zeros, so 12 gives
  // 99999988 and 99999999 gives 00000001. Numbers of 100000000 or more come back as written.
  const std::pair<const char*, const char*> cases[] = {
      {"1", "99999999"},
      {"12", "99999988"},
      {"99999999", "00000001"},
      {"100000000", "100000000"},  // kept as written
      {"123456789", "123456789"},
  };
  for (auto [number, key] : cases) EXPECT_EQ(ReverseKey(number), key) << number;
}

}  // namespace
}  // namespace docbase
