#include "common/io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#ifndef _WIN32
#include <stdio.h>
#endif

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

// Lines held in memory are cut exactly as the reader cuts a file.
TEST(LineCursor, CutsAsTheReaderDoes) {
  TempDir dir;
  for (std::string bytes : {"", "a", "a\n", "a\r\nb", "a\rb\r", "\r\n\r\n", "\n\r", "a\r\r\nb\n\n",
                            "x\ty \r", "\r\r", "a\rb\rc", "a\nb\r\nc\rd\n\re"}) {
    WriteFile(dir.File("f"), bytes);
    LineReader reader(2);
    ASSERT_TRUE(reader.Open(dir.File("f")));
    std::vector<std::string> from_file, from_memory;
    std::string_view line;
    while (reader.Next(&line)) from_file.emplace_back(line);
    LineCursor cursor(bytes);
    while (cursor.Next(&line)) from_memory.emplace_back(line);
    EXPECT_EQ(from_file, from_memory) << bytes;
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

// Every line of a file, as the reader ends them; a missing file has none; a
// file that cannot be read to its end returns the failure.
TEST(ReadLines, ReadsEveryLineAndReportsAFailedRead) {
  TempDir dir;
  WriteFile(dir.File("in.txt"), "One\r\n\r\ntwo\rthree");
  std::vector<std::string> lines = {"left over"};
  EXPECT_TRUE(ReadLines(dir.File("in.txt"), &lines).ok());
  EXPECT_EQ(lines, (std::vector<std::string>{"One", "", "two", "three"}));
  EXPECT_TRUE(ReadLines(dir.File("missing.txt"), &lines).ok());
  EXPECT_EQ(lines, std::vector<std::string>{});
#ifndef _WIN32
  std::filesystem::create_directory(dir.File("list.txt"));
  ClearWriteError();
  EXPECT_EQ(ReadLines(dir.File("list.txt"), &lines).cause(), FailureCause::kFolder);
  EXPECT_EQ(WriteErrorCause(), FailureCause::kFolder);
  ClearWriteError();
#endif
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

#ifdef __linux__
namespace {

// A stream that gives `lines` and then fails with EIO, as a disk that goes
// bad in the middle of a list does.
struct FailingSource {
  std::string bytes;
  size_t at = 0;
};

ssize_t ReadThenFail(void* cookie, char* buf, size_t size) {
  auto* source = static_cast<FailingSource*>(cookie);
  if (source->at == source->bytes.size()) {
    errno = EIO;
    return -1;
  }
  size_t n = std::min(size, source->bytes.size() - source->at);
  std::memcpy(buf, source->bytes.data() + source->at, n);
  source->at += n;
  return static_cast<ssize_t>(n);
}

}  // namespace

// A read that fails part of the way is no end of the list: the lines before
// it are read, then the reader says it failed, and the failure is the run's
// unless the caller handles it itself (an unreadable text).
TEST(LineReader, ReadThatFailsMidwayIsNoEndOfTheList) {
  for (bool record : {true, false}) {
    FailingSource source{"one\r\ntwo\r\nthree\r\n"};
    cookie_io_functions_t io = {ReadThenFail, nullptr, nullptr, nullptr};
    FILE* f = fopencookie(&source, "rb", io);
    ASSERT_NE(f, nullptr);
    ClearWriteError();
    LineReader r(4);  // several fills before the failure
    r.set_record_failures(record);
    r.Attach(f);
    std::vector<std::string> lines;
    std::string_view line;
    while (r.Next(&line)) lines.emplace_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three"})) << record;
    EXPECT_TRUE(r.failed()) << record;
    EXPECT_EQ(r.status().message(), "cannot read a stream: Input/output error");
    EXPECT_EQ(WriteError(), record ? r.status().message() : "") << record;
    std::fclose(f);
    ClearWriteError();
  }
}

// A list whose name has become a folder: it opens, but reading it fails.
// A missing list still reads as empty, with no failure.
TEST(LineReader, FolderInTheListsPlaceFailsAndMissingListDoesNot) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("list.txt"));
  ClearWriteError();
  LineReader r;
  std::string_view line;
  EXPECT_FALSE(r.Open(dir.File("missing.txt")));
  EXPECT_FALSE(r.failed());
  EXPECT_EQ(WriteError(), "");
  r.Open(dir.File("list.txt"));
  EXPECT_FALSE(r.Next(&line));
  EXPECT_TRUE(r.failed());
  EXPECT_EQ(r.status().cause(), FailureCause::kFolder);
  EXPECT_EQ(WriteError(), "cannot read " + dir.File("list.txt") + ": " + std::strerror(EISDIR));
  EXPECT_EQ(WriteErrorCause(), FailureCause::kFolder);
  ClearWriteError();
}
#endif

#ifndef _WIN32  // links need extra rights on Windows
// A file is made anew where a link has its name, in one step: neither the
// link's target nor, for a link to nothing, the place it names is written.
TEST(OpenForWriting, NeverWritesThroughALink) {
  struct Case {
    const char* name;
    bool dangling;
    bool append;
  } cases[] = {
      {"link to a file", false, false},
      {"link to a file, appending", false, true},
      {"link to nothing", true, false},
      {"link to nothing, appending", true, true},
  };
  for (const Case& c : cases) {
    TempDir dir;
    TempDir outside;
    if (!c.dangling) WriteFile(outside.File("target.txt"), "precious");
    std::filesystem::create_symlink(outside.File("target.txt"), dir.File("out.txt"));
    FILE* f = OpenForWriting(dir.File("out.txt"), c.append);
    ASSERT_NE(f, nullptr) << c.name << ": " << std::strerror(errno);
    std::fputs("new", f);
    EXPECT_EQ(std::fclose(f), 0) << c.name;
    EXPECT_FALSE(std::filesystem::is_symlink(dir.File("out.txt"))) << c.name;
    EXPECT_EQ(ReadFile(dir.File("out.txt")), "new") << c.name;
    if (c.dangling) {
      EXPECT_FALSE(docbase_test::Exists(outside.File("target.txt"))) << c.name;
    } else {
      EXPECT_EQ(ReadFile(outside.File("target.txt")), "precious") << c.name;
    }
  }
}

TEST(OpenForWriting, EmptiesOrAppendsAFileAndRefusesAFolder) {
  TempDir dir;
  WriteFile(dir.File("a.txt"), "old");
  FILE* f = OpenForWriting(dir.File("a.txt"), /*append=*/true);
  ASSERT_NE(f, nullptr);
  std::fputs("+more", f);
  std::fclose(f);
  EXPECT_EQ(ReadFile(dir.File("a.txt")), "old+more");
  f = OpenForWriting(dir.File("a.txt"));
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_EQ(ReadFile(dir.File("a.txt")), "");

  std::filesystem::create_directory(dir.File("folder.txt"));
  errno = 0;
  EXPECT_EQ(OpenForWriting(dir.File("folder.txt")), nullptr);
  EXPECT_EQ(CauseOfErrno(errno), FailureCause::kFolder) << std::strerror(errno);
}
#endif
