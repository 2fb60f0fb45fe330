#include "common/line_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "test_util.h"

namespace docbase {
namespace {

using docbase_test::ListDir;
using docbase_test::ReadCrlfLines;
using docbase_test::ReadFile;
using docbase_test::ScopedCwd;
using docbase_test::TempDir;
using docbase_test::WriteFile;

std::string Join(const std::vector<std::string>& lines, const char* end) {
  std::string out;
  for (const std::string& l : lines) out += l + end;
  return out;
}

TEST(CompareLinesTest, Orders) {
  struct Case {
    const char* a;
    const char* b;
    bool ignore_case;
    int sign;
  };
  const Case cases[] = {
      {"Abc", "abc", false, -1},          // upper case first
      {"ab", "ab,", false, -1},           // a prefix first
      {" 1", "1", false, -1},             // the blank before digits
      {"z", "\xC3\xA4", false, -1},       // bytes from 128 after ASCII
      {"", "a", false, -1},
      {"same", "same", false, 0},
      {"abc", "ABD", true, -1},           // letters compared lower-cased
      {"_", "A", true, -1},               // '_' (95) before 'a' (97)
      {"A", "a", true, -1},               // equal so: byte order decides
      {"Ab", "ab", true, -1},
      {"a", "AB", true, -1},              // a prefix first
      {"\xC3\x84", "\xC3\xA4", true, -1}, // no folding beyond ASCII
  };
  for (const Case& c : cases) {
    int r = CompareLines(c.a, c.b, c.ignore_case);
    int sign = (r > 0) - (r < 0);
    EXPECT_EQ(sign, c.sign) << c.a << " vs " << c.b << " ic=" << c.ignore_case;
    int back = CompareLines(c.b, c.a, c.ignore_case);
    EXPECT_EQ((back > 0) - (back < 0), -c.sign) << c.b << " vs " << c.a;
  }
}

// The in-memory sort compares eight bytes at a time; lines that end inside
// those bytes, NUL and high bytes, and beginnings shared beyond its deepest
// step must all come out in byte order.
TEST(LineBatchTest, SortsInByteOrder) {
  std::mt19937 rng(3);
  const char alphabet[] = {'\0', 'a', 'b', '\xff', '\x80', ' '};
  const std::string long_start(300, 'x');
  LineBatch batch;
  // Small and large batches take different ways through the sort.
  for (int size : {100, 2000, 9000}) {
    std::vector<std::string> lines;
    for (int i = 0; i < size; ++i) {
      std::string l = (rng() % 4 == 0) ? long_start : std::string();
      int len = static_cast<int>(rng() % 20);
      for (int k = 0; k < len; ++k) l += alphabet[rng() % sizeof alphabet];
      lines.push_back(l);
    }
    batch.Clear();
    for (const std::string& l : lines) batch.Add(l);
    std::vector<std::string> got;
    batch.Sort(false);
    for (size_t k = 0; k < batch.lines(); ++k) got.emplace_back(batch.SortedLine(k));
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(got, lines) << size;
  }
}

TEST(LineBatchTest, LinesLongerThanABlock) {
  // Lines of megabytes get blocks of their own, also when the batch is
  // filled a second time.
  const std::vector<std::string> lines = {std::string(1500000, 'b'), "a",
                                          std::string(3000000, 'a'), "c", ""};
  std::vector<std::string> expected = lines;
  std::sort(expected.begin(), expected.end());
  LineBatch batch;
  for (int round = 0; round < 2; ++round) {
    batch.Clear();
    for (const std::string& l : lines) batch.Add(l);
    batch.Sort(false);
    std::vector<std::string> got;
    for (size_t k = 0; k < batch.lines(); ++k) got.emplace_back(batch.SortedLine(k));
    EXPECT_EQ(got, expected) << "round " << round;
  }
}

class LineSortTest : public ::testing::Test {
 protected:
  LineSortTest() : cwd_(dir_.path()) {}
  TempDir dir_;
  ScopedCwd cwd_;
};

TEST_F(LineSortTest, IgnoreCaseOrder) {
  WriteFile("in.txt", Join({"b", "ab", "B", "Ab", "a", "_", "A"}, "\n"));
  ASSERT_TRUE(SortLinesBounded("in.txt", "out.txt", true).ok());
  EXPECT_EQ(ReadCrlfLines("out.txt"),
            (std::vector<std::string>{"_", "A", "a", "Ab", "ab", "B", "b"}));
}

TEST_F(LineSortTest, SingleRunWithLineEnds) {
  // LF, CR LF and lone CR all end lines; the output ends each with CR LF.
  WriteFile("in.txt", "b\r\na\rc\nab");
  ASSERT_TRUE(SortLinesBounded("in.txt", "out.txt", false).ok());
  EXPECT_EQ(ReadFile("out.txt"), "a\r\nab\r\nb\r\nc\r\n");
  EXPECT_EQ(ListDir("."), (std::vector<std::string>{"in.txt", "out.txt"}));
}

TEST_F(LineSortTest, MissingInputGivesEmptyOutput) {
  ASSERT_TRUE(SortLinesBounded("absent.txt", "out.txt", false).ok());
  EXPECT_TRUE(docbase_test::Exists("out.txt"));
  EXPECT_EQ(ReadFile("out.txt"), "");
}

// A budget of a few lines makes many runs (more than one merge takes at
// once); the result must equal an in-memory sort and no temporary remains.
TEST_F(LineSortTest, SmallBudgetManyRuns) {
  std::mt19937 rng(7);
  const char alphabet[] = "aAbB zZ,\xC3\xA4_0";
  for (bool ignore_case : {false, true}) {
    std::vector<std::string> lines;
    for (int i = 0; i < 3000; ++i) {
      std::string l;
      int len = static_cast<int>(rng() % 6);
      for (int k = 0; k < len; ++k) l += alphabet[rng() % (sizeof alphabet - 1)];
      lines.push_back(l);
    }
    WriteFile("in.txt", Join(lines, "\n"));
    ASSERT_TRUE(SortLinesBounded("in.txt", "out.txt", ignore_case, 400).ok());
    std::sort(lines.begin(), lines.end(),
              [&](const std::string& a, const std::string& b) {
                return CompareLines(a, b, ignore_case) < 0;
              });
    EXPECT_EQ(ReadCrlfLines("out.txt"), lines) << "ignore_case=" << ignore_case;
    EXPECT_EQ(ListDir("."), (std::vector<std::string>{"in.txt", "out.txt"}));
  }
}

}  // namespace
}  // namespace docbase
