// The real console when standard input is a pipe or a file, as in a
// transcript or a scripted run: every byte is one key, a poll never waits,
// and keys and typed lines share the one input.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "services/console.h"
#include "test_util.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace docbase {
namespace {

using docbase_test::TempDir;
using docbase_test::WriteFile;

// Standard input replaced, for the lifetime of the object, by the reading
// end of a pipe whose writing end the test holds, or by a file.
class RedirectedStdin {
 public:
  RedirectedStdin() {
#ifdef _WIN32
    saved_ = GetStdHandle(STD_INPUT_HANDLE);
    HANDLE read = nullptr;
    if (!CreatePipe(&read, &write_, nullptr, 0)) ADD_FAILURE() << "no pipe";
    Use(read);
#else
    saved_ = dup(0);
    int fds[2];
    if (pipe(fds) != 0) ADD_FAILURE() << "no pipe";
    dup2(fds[0], 0);
    close(fds[0]);
    write_ = fds[1];
#endif
  }

  explicit RedirectedStdin(const std::string& file) {
#ifdef _WIN32
    saved_ = GetStdHandle(STD_INPUT_HANDLE);
    Use(CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
#else
    saved_ = dup(0);
    int fd = open(file.c_str(), O_RDONLY);
    dup2(fd, 0);
    close(fd);
#endif
  }

  ~RedirectedStdin() {
    CloseWriter();
#ifdef _WIN32
    SetStdHandle(STD_INPUT_HANDLE, saved_);
    CloseHandle(read_);
#else
    dup2(saved_, 0);
    close(saved_);
#endif
  }

  void Send(std::string_view bytes) {
#ifdef _WIN32
    DWORD n = 0;
    ::WriteFile(write_, bytes.data(), static_cast<DWORD>(bytes.size()), &n,
                nullptr);
    EXPECT_EQ(n, bytes.size());
#else
    EXPECT_EQ(write(write_, bytes.data(), bytes.size()),
              static_cast<ssize_t>(bytes.size()));
#endif
  }

  /// Ends the input: the pipe's writer goes away.
  void CloseWriter() {
#ifdef _WIN32
    if (write_ != nullptr) CloseHandle(write_);
    write_ = nullptr;
#else
    if (write_ >= 0) close(write_);
    write_ = -1;
#endif
  }

 private:
#ifdef _WIN32
  void Use(HANDLE read) {
    read_ = read;
    SetStdHandle(STD_INPUT_HANDLE, read_);
  }
  HANDLE saved_ = nullptr;
  HANDLE read_ = nullptr;
  HANDLE write_ = nullptr;
#else
  int saved_ = -1;
  int write_ = -1;
#endif
};

std::vector<int> PollKeys(Console& console, size_t n) {
  std::vector<int> keys;
  for (size_t i = 0; i < n; ++i) keys.push_back(console.PollKey());
  return keys;
}

TEST(TerminalConsoleTest, PipeGivesEveryByteAsAKeyWithoutWaiting) {
  RedirectedStdin in;
  std::unique_ptr<Console> console = MakeTerminalConsole();
  EXPECT_FALSE(console->Echoes());
  // Nothing sent yet: the poll returns at once with no key.
  EXPECT_EQ(console->PollKey(), kNoKey);
  // A cursor key's escape sequence is three keys here, none of them "1".
  in.Send("1\x1b[A2");
  EXPECT_EQ(PollKeys(*console, 6),
            (std::vector<int>{'1', 0x1b, '[', 'A', '2', kNoKey}));
  in.CloseWriter();
  EXPECT_EQ(console->PollKey(), kInputEnded);
}

TEST(TerminalConsoleTest, KeysAndLinesShareThePipe) {
  RedirectedStdin in;
  std::unique_ptr<Console> console = MakeTerminalConsole();
  in.Send("7www.site.org\r\nlast");
  in.CloseWriter();
  EXPECT_EQ(console->PollKey(), '7');
  std::string line;
  EXPECT_TRUE(console->ReadLine(&line));
  EXPECT_EQ(line, "www.site.org");  // the CR before the LF is dropped
  EXPECT_TRUE(console->ReadLine(&line));
  EXPECT_EQ(line, "last");  // a last line without its LF
  EXPECT_FALSE(console->ReadLine(&line));
  EXPECT_EQ(console->PollKey(), kInputEnded);
}

TEST(TerminalConsoleTest, FileEndsAfterItsLastByte) {
  TempDir dir;
  WriteFile(dir.File("keys"), "x2");
  RedirectedStdin in(dir.File("keys"));
  std::unique_ptr<Console> console = MakeTerminalConsole();
  EXPECT_FALSE(console->Echoes());
  EXPECT_EQ(PollKeys(*console, 4),
            (std::vector<int>{'x', '2', kInputEnded, kInputEnded}));
  std::string line;
  EXPECT_FALSE(console->ReadLine(&line));
}

}  // namespace
}  // namespace docbase
