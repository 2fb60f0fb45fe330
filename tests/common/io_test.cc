#include "common/io.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_util.h"

using namespace docbase;
using docbase_test::ReadFile;
using docbase_test::TempDir;
using docbase_test::WriteFile;

namespace {

std::vector<std::string> ReadAll(const std::string& path, size_t buffer) {
  LineReader r(buffer);
  std::vector<std::string> lines;
  if (!r.Open(path)) return lines;
  std::string_view line;
  while (r.Next(&line)) lines.emplace_back(line);
  return lines;
}

}  // namespace

TEST(LineReader, EndsLinesAtLfCrLfAndLoneCr) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\n", {"a"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\rb", {"a", "b"}},
      {"one\rtwo\r\nthree\nfour", {"one", "two", "three", "four"}},
      {"\n\n", {"", ""}},
      {"\r\r\n\n", {"", "", ""}},
      {"x\r", {"x"}},
      {"x\r\n\r", {"x", ""}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    WriteFile(dir.File("in.txt"), c.bytes);
    // A tiny buffer puts a CR at every buffer edge; the default one does not.
    for (size_t buffer : {size_t{1}, size_t{2}, size_t{3}, size_t{256 * 1024}}) {
      EXPECT_EQ(ReadAll(dir.File("in.txt"), buffer), c.lines)
          << "bytes " << testing::PrintToString(c.bytes) << " buffer " << buffer;
    }
  }
}

TEST(LineReader, LineLongerThanTheBuffer) {
  TempDir dir;
  std::string long_line(100000, 'x');
  long_line[5000] = '\t';
  WriteFile(dir.File("in.txt"), "short\r\n" + long_line + "\r\nend");
  std::vector<std::string> lines = ReadAll(dir.File("in.txt"), 4096);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "short");
  EXPECT_EQ(lines[1], long_line);
  EXPECT_EQ(lines[2], "end");
}

TEST(LineReader, MissingFileReadsAsEmpty) {
  LineReader r;
  EXPECT_FALSE(r.Open("/nonexistent/dir/file.txt"));
  std::string_view line;
  EXPECT_FALSE(r.Next(&line));
}

TEST(LineWriter, EndsEveryLineWithCrLfAndCountsBytes) {
  TempDir dir;
  LineWriter w(8);  // smaller than one line: exercises the slow path
  ASSERT_TRUE(w.Open(dir.File("out.txt")));
  w.Line("first line is long");
  w.Line("");
  w.Write("a");
  w.Write('b');
  w.EndLine();
  EXPECT_EQ(w.bytes(), 26u);
  EXPECT_TRUE(w.Close());
  EXPECT_EQ(ReadFile(dir.File("out.txt")), "first line is long\r\n\r\nab\r\n");

  ASSERT_TRUE(w.Open(dir.File("out.txt"), /*append=*/true));
  w.Line("more");
  EXPECT_TRUE(w.Close());
  EXPECT_EQ(ReadFile(dir.File("out.txt")), "first line is long\r\n\r\nab\r\nmore\r\n");
}

TEST(LineWriter, FailureIsRecordedWithTheFileName) {
  ClearWriteError();
  LineWriter w;
  EXPECT_FALSE(w.Open("/nonexistent/dir/out.txt"));
  w.Line("dropped");
  EXPECT_FALSE(w.Close());
  EXPECT_NE(WriteError().find("/nonexistent/dir/out.txt"), std::string::npos);
  ClearWriteError();
}

#ifndef _WIN32  // links need extra rights on Windows
TEST(LineWriter, LinkInTheFilesPlaceIsReplacedNotWrittenThrough) {
  for (bool append : {false, true}) {
    TempDir dir;
    TempDir outside;
    WriteFile(outside.File("target.txt"), "precious");
    std::filesystem::create_symlink(outside.File("target.txt"), dir.File("out.txt"));
    LineWriter w;
    ASSERT_TRUE(w.Open(dir.File("out.txt"), append));
    w.Line("new");
    EXPECT_TRUE(w.Close());
    EXPECT_EQ(ReadFile(outside.File("target.txt")), "precious") << append;
    EXPECT_FALSE(std::filesystem::is_symlink(dir.File("out.txt"))) << append;
    EXPECT_EQ(ReadFile(dir.File("out.txt")), "new\r\n") << append;
  }
}
#endif

#ifdef __linux__
TEST(LineWriter, FullDiskIsReported) {
  ClearWriteError();
  LineWriter w(16);
  ASSERT_TRUE(w.Open("/dev/full"));
  for (int i = 0; i < 10; ++i) w.Line("some bytes that will not fit");
  EXPECT_FALSE(w.Close());
  EXPECT_NE(WriteError().find("cannot write /dev/full"), std::string::npos);
  ClearWriteError();
}
#endif
