#include "index/external_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "services/console.h"
#include "services/run_state.h"
#include "test_util.h"

namespace docbase {
namespace {

using docbase_test::Exists;
using docbase_test::ListDir;
using docbase_test::ReadCrlfLines;
using docbase_test::ReadFile;
using docbase_test::ScopedCwd;
using docbase_test::TempDir;
using docbase_test::WriteFile;

class ExternalSortTest : public ::testing::Test {
 protected:
  ExternalSortTest() : cwd_(dir_.path()) {
    state_.console = &console_;
    state_.sort_input = "in.txt";
    state_.sort_output = "out.txt";
  }

  // Writes `lines` ended by LF to in.txt and sorts it.
  Flow Sort(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    WriteFile("in.txt", text);
    return ExternalSort(state_);
  }

  // Line count of every chunk file left in the folder, by number.
  static std::map<long, size_t> ChunkFiles() {
    std::map<long, size_t> chunks;
    for (const std::string& name : ListDir(".")) {
      if (name.rfind("file_s_", 0) != 0) continue;
      long k = std::stol(name.substr(7));
      chunks[k] = ReadCrlfLines(name).size();
    }
    return chunks;
  }

  TempDir dir_;
  ScopedCwd cwd_;
  ScriptedConsole console_;
  RunState state_;
};

// Distinct lines in a scrambled order.
std::vector<std::string> Scrambled(size_t n) {
  std::vector<std::string> lines;
  for (size_t i = 0; i < n; ++i) lines.push_back("line " + std::to_string(i * 7919 % 1000003));
  std::mt19937 rng(1);
  std::shuffle(lines.begin(), lines.end(), rng);
  return lines;
}

TEST_F(ExternalSortTest, ChunkFilesAndPasses) {
  struct Case {
    size_t lines;
    std::map<long, size_t> chunks;  // left after the sort
  };
  std::map<long, size_t> fifty;
  for (long k = 1; k <= 50; ++k) fifty[k] = 2000;
  const Case cases[] = {
      {0, {}},
      {1, {{1, 1}}},
      {2000, {{1, 2000}}},
      {2001, {{1, 2000}, {2, 1}}},
      {100000, fifty},
      // Two passes: files 1 to 50 merged into the new file 1, file 51 moved
      // to 2, and those two merged.
      {100001, {{1, 100000}, {2, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    std::vector<std::string> lines = Scrambled(c.lines);
    ASSERT_FALSE(Sort(lines).ended);
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(ReadCrlfLines("out.txt"), lines);
    EXPECT_EQ(ReadFile("sort_output.txt"), ReadFile("out.txt"));
    EXPECT_EQ(ChunkFiles(), c.chunks);
  }
}

// The chunk files left behind must be those of merging pass by pass: each
// pass merges files 1 to F into the new file 1 and renumbers the rest.
TEST_F(ExternalSortTest, LeavesTheFilesOfPassByPassMerging) {
  struct Case {
    long chunk_lines, merge_width;
    size_t lines;
  };
  const Case cases[] = {{2, 3, 11}, {1, 2, 9}, {3, 4, 40}, {5, 50, 1000}, {10, 7, 95}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.chunk_lines) + "/" + std::to_string(c.merge_width) +
                 "/" + std::to_string(c.lines));
    state_.options.sort_chunk_lines = c.chunk_lines;
    state_.options.sort_merge_width = c.merge_width;
    std::vector<std::string> lines = Scrambled(c.lines);
    ASSERT_FALSE(Sort(lines).ended);

    std::vector<std::vector<std::string>> files;
    for (size_t i = 0; i < lines.size(); i += static_cast<size_t>(c.chunk_lines)) {
      size_t end = std::min(lines.size(), i + static_cast<size_t>(c.chunk_lines));
      files.emplace_back(lines.begin() + static_cast<long>(i), lines.begin() + static_cast<long>(end));
      std::sort(files.back().begin(), files.back().end());
    }
    size_t width = std::min(files.size(), static_cast<size_t>(c.merge_width));
    while (files.size() > width) {
      std::vector<std::string> merged;
      for (size_t k = 0; k < width; ++k) merged.insert(merged.end(), files[k].begin(), files[k].end());
      std::sort(merged.begin(), merged.end());
      files.erase(files.begin(), files.begin() + static_cast<long>(width));
      files.insert(files.begin(), merged);
      width = std::min(width, files.size());
    }
    std::vector<std::string> expected_names = {"in.txt", "out.txt", "sort_output.txt"};
    for (size_t k = 0; k < files.size(); ++k) {
      std::string name = "file_s_" + std::to_string(k + 1) + ".txt";
      expected_names.push_back(name);
      EXPECT_EQ(ReadCrlfLines(name), files[k]) << name;
    }
    std::sort(expected_names.begin(), expected_names.end());
    EXPECT_EQ(ListDir("."), expected_names);
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(ReadCrlfLines("out.txt"), lines);
  }
}

TEST_F(ExternalSortTest, EveryConstantGivesTheSameOutput) {
  std::vector<std::string> lines = Scrambled(5000);
  lines.push_back("line 17");  // duplicates are kept
  lines.push_back("");
  ASSERT_FALSE(Sort(lines).ended);
  const std::string expected = ReadFile("out.txt");
  ASSERT_EQ(ReadCrlfLines("out.txt").size(), lines.size());
  const std::pair<long, long> constants[] = {{1, 2}, {7, 3}, {333, 50}, {200000, 64}};
  for (auto [chunk, width] : constants) {
    state_.options.sort_chunk_lines = chunk;
    state_.options.sort_merge_width = width;
    ASSERT_FALSE(ExternalSort(state_).ended);
    EXPECT_EQ(ReadFile("out.txt"), expected) << chunk << "/" << width;
  }
}

TEST_F(ExternalSortTest, ByteOrder) {
  // Listed in the order the sort must give.
  const std::vector<std::string> ordered = {
      "",            // the empty line first
      " 9",          // the blank before the digits
      "0",
      "Abc",         // upper case before lower case
      "ab",
      "ab,",         // a prefix before its extensions
      "abc",
      "abc",         // duplicates kept
      "z~",
      "\xC3\x84pfel",  // lead bytes of 128 and more after every ASCII byte
      "\xC3\xA4pfel",
  };
  std::vector<std::string> input(ordered.rbegin(), ordered.rend());
  ASSERT_FALSE(Sort(input).ended);
  EXPECT_EQ(ReadCrlfLines("out.txt"), ordered);
}

TEST_F(ExternalSortTest, LineEndsBecomeCrLf) {
  WriteFile("in.txt", "b\ra\r\nd\nc");
  ASSERT_FALSE(ExternalSort(state_).ended);
  EXPECT_EQ(ReadFile("out.txt"), "a\r\nb\r\nc\r\nd\r\n");
}

TEST_F(ExternalSortTest, MissingInputGivesEmptyOutput) {
  ASSERT_FALSE(ExternalSort(state_).ended);
  EXPECT_TRUE(Exists("out.txt"));
  EXPECT_EQ(ReadFile("out.txt"), "");
  EXPECT_TRUE(ChunkFiles().empty());
}

TEST_F(ExternalSortTest, EarlierChunkFilesAreRemovedAndRepeatsAgree) {
  WriteFile("file_s_99.txt", "stale\r\n");
  WriteFile("file_s_01.txt", "listing\r\n");
  ASSERT_FALSE(Sort({"b", "a"}).ended);
  EXPECT_EQ(ChunkFiles(), (std::map<long, size_t>{{1, 2}}));
  const std::string first = ReadFile("out.txt");
  ASSERT_FALSE(ExternalSort(state_).ended);
  EXPECT_EQ(ReadFile("out.txt"), first);
  EXPECT_EQ(first, "a\r\nb\r\n");
}

TEST_F(ExternalSortTest, EarlierOutputKeepsItsBytes) {
  // The next sort writes a new sort_output.txt; the first output must not
  // change with it.
  ASSERT_FALSE(Sort({"b", "a"}).ended);
  state_.sort_input = "in2.txt";
  state_.sort_output = "out2.txt";
  WriteFile("in2.txt", "z\ny\n");
  ASSERT_FALSE(ExternalSort(state_).ended);
  EXPECT_EQ(ReadFile("out.txt"), "a\r\nb\r\n");
  EXPECT_EQ(ReadFile("out2.txt"), "y\r\nz\r\n");
}

TEST_F(ExternalSortTest, EmptyInputNameEndsTheRun) {
  state_.sort_input = "";
  Flow flow = ExternalSort(state_);
  EXPECT_TRUE(flow.ended);
  EXPECT_EQ(flow.exit_code, 1);
  EXPECT_EQ(console_.output(), "");
  EXPECT_TRUE(ListDir(".").empty());
}

TEST_F(ExternalSortTest, NoFileForTheMergeOutput) {
  // A folder in the way of sort_output.txt: the merged lines reach the
  // console, then the report, and the output file is not written.
  std::filesystem::create_directory("sort_output.txt");
  Flow flow = Sort({"b", "a"});
  EXPECT_TRUE(flow.ended);
  EXPECT_EQ(flow.exit_code, 1);
  EXPECT_EQ(console_.output(),
            "a\r\n"
            "b\r\n"
            "---------- sort error ----------\r\n"
            "number of files > file.max\r\n"
            "file.max =  1\r\n"
            "sort.input$ = in.txt\r\n"
            "sort.output$ = out.txt\r\n"
            "file.name.02$ = sort_output.txt\r\n"
            "file.num.02 =  0\r\n");
  EXPECT_FALSE(Exists("out.txt"));
}

}  // namespace
}  // namespace docbase
