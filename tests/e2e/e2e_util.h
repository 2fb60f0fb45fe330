// Helpers of the end-to-end tests that start the real executable: a run with
// its exit status and output, a run that can be signalled while it works,
// snapshots of folders (to show that nothing was touched) and the document
// base with its date and time lines masked (to compare two runs).
//
// Header-only: the end-to-end test binary is made of its *_test.cc files.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "test_util.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

namespace docbase_e2e {

namespace fs = std::filesystem;

/// How a run ended: the exit status (128 + signal when killed by one) and
/// what it wrote.
struct RunResult {
  int status = -1;
  std::string out;
  std::string err;

  bool Says(const std::string& text) const {
    return out.find(text) != std::string::npos;
  }
};

/// The command line of a run that answers every question: --yes and an
/// empty target address.
inline std::vector<std::string> Unattended(const std::string& dir) {
  return {"-C", dir, "--yes", "--address", ""};
}

#ifdef _WIN32
/// The standard input of a run that reads nothing.
constexpr const char* kNoInput = "NUL";

inline std::wstring Wide(const std::string& s) {
  int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()),
                              nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()),
                      w.data(), n);
  return w;
}

/// One argument of a command line, quoted so that the C runtime of the
/// started program splits it out again unchanged.
inline std::wstring QuotedArgument(const std::wstring& arg) {
  std::wstring out = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
    } else {
      if (c == L'"') out.append(backslashes + 1, L'\\');
      backslashes = 0;
    }
    out.push_back(c);
  }
  out.append(backslashes, L'\\');
  out.push_back(L'"');
  return out;
}

/// The executable `exe` started with `args`; standard input from
/// `stdin_path` (or from a pipe that stays open and silent when it is empty),
/// standard output and error into files. There are no signals on Windows.
class Running {
 public:
  explicit Running(const std::vector<std::string>& args,
                   const std::string& stdin_path = kNoInput,
                   const std::string& exe_path = DOCBASE_EXE) {
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    HANDLE in = INVALID_HANDLE_VALUE;
    if (stdin_path.empty()) {
      if (CreatePipe(&in, &silent_, &sa, 0)) {
        SetHandleInformation(silent_, HANDLE_FLAG_INHERIT, 0);
      }
    } else {
      in = CreateFileW(Wide(stdin_path).c_str(), GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    HANDLE out = Create(io_.File("out"), sa);
    HANDLE err = Create(io_.File("err"), sa);
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = in;
    si.hStdOutput = out;
    si.hStdError = err;
    std::wstring exe = Wide(exe_path);
    std::wstring command = QuotedArgument(exe);
    for (const std::string& a : args) command += L" " + QuotedArgument(Wide(a));
    // Wine's loader now and then dies before the program starts, under load;
    // CreateProcess then fails with ERROR_INTERNAL_ERROR and nothing ran, so
    // such a start is tried again.
    PROCESS_INFORMATION pi = {};
    DWORD error = 0;
    for (int attempt = 1; attempt <= 8; ++attempt) {
      if (CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, TRUE, 0,
                         nullptr, nullptr, &si, &pi)) {
        CloseHandle(pi.hThread);
        process_ = pi.hProcess;
        break;
      }
      error = GetLastError();
      if (error != ERROR_INTERNAL_ERROR) break;
      std::fprintf(stderr, "start %d of %s failed with ERROR_INTERNAL_ERROR\n", attempt,
                   exe_path.c_str());
      Sleep(200 * attempt);
    }
    if (process_ == nullptr) {
      ADD_FAILURE() << "cannot start " << exe_path << ": error " << error;
    }
    for (HANDLE h : {in, out, err}) {
      if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
  }
  ~Running() {
    if (process_ != nullptr) {
      if (!Ended()) TerminateProcess(process_, 137);
      WaitForSingleObject(process_, INFINITE);
      CloseHandle(process_);
    }
    if (silent_ != nullptr) CloseHandle(silent_);
  }
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;

  std::string Output() const { return docbase_test::ReadFile(io_.File("out")); }

  /// Waits until standard output holds `text`; false when the run ended
  /// first or `seconds` passed.
  bool WaitForOutput(const std::string& text, int seconds = 300) {
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < give_up) {
      if (Output().find(text) != std::string::npos) return true;
      if (Ended()) return Output().find(text) != std::string::npos;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }

  /// Waits for the end of the run (ending it after `seconds`, which fails
  /// the test) and returns how it ended.
  RunResult Wait(int seconds = 300) {
    RunResult r;
    if (process_ == nullptr) return r;
    if (WaitForSingleObject(process_, static_cast<DWORD>(seconds) * 1000) !=
        WAIT_OBJECT_0) {
      TerminateProcess(process_, 137);
      WaitForSingleObject(process_, INFINITE);
      ADD_FAILURE() << "the program did not end";
    }
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    r.status = static_cast<int>(code);
    r.out = Output();
    r.err = docbase_test::ReadFile(io_.File("err"));
    return r;
  }

 private:
  static HANDLE Create(const std::string& path, SECURITY_ATTRIBUTES& sa) {
    return CreateFileW(Wide(path).c_str(), GENERIC_WRITE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  bool Ended() {
    return process_ == nullptr || WaitForSingleObject(process_, 0) == WAIT_OBJECT_0;
  }

  docbase_test::TempDir io_;
  HANDLE process_ = nullptr;
  HANDLE silent_ = nullptr;
};
#else
/// The standard input of a run that reads nothing.
constexpr const char* kNoInput = "/dev/null";

/// The executable `exe_path` started with `args`; standard input from
/// `stdin_path` (or from a pipe that stays open and silent when it is empty),
/// standard output and error into files.
class Running {
 public:
  explicit Running(const std::vector<std::string>& args,
                   const std::string& stdin_path = kNoInput,
                   const std::string& exe_path = DOCBASE_EXE) {
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    if (stdin_path.empty()) {
      if (pipe(silent_) != 0) silent_[0] = silent_[1] = -1;
      posix_spawn_file_actions_adddup2(&fa, silent_[0], 0);
      posix_spawn_file_actions_addclose(&fa, silent_[1]);
    } else {
      posix_spawn_file_actions_addopen(&fa, 0, stdin_path.c_str(), O_RDONLY, 0);
    }
    posix_spawn_file_actions_addopen(&fa, 1, io_.File("out").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, io_.File("err").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(exe_path.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int rc = posix_spawn(&pid_, exe_path.c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (silent_[0] >= 0) close(silent_[0]);
    if (rc != 0) {
      ADD_FAILURE() << "cannot start " << exe_path;
      pid_ = -1;
    }
  }
  ~Running() {
    // A run still working is ended and reaped; that is no failure.
    if (pid_ > 0 && !done_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &wstatus_, 0);
      done_ = true;
    }
    if (silent_[1] >= 0) close(silent_[1]);
  }
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;

  std::string Output() const { return docbase_test::ReadFile(io_.File("out")); }

  /// Waits until standard output holds `text`; false when the run ended
  /// first or `seconds` passed.
  bool WaitForOutput(const std::string& text, int seconds = 300) {
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < give_up) {
      if (Output().find(text) != std::string::npos) return true;
      if (Ended()) return Output().find(text) != std::string::npos;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }

  void Signal(int sig) {
    if (pid_ > 0 && !done_) kill(pid_, sig);
  }

  /// Waits for the end of the run (killing it after `seconds`, which fails
  /// the test) and returns how it ended.
  RunResult Wait(int seconds = 300) {
    RunResult r;
    if (pid_ <= 0) return r;
    if (!done_) {
      auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
      while (!Ended()) {
        if (std::chrono::steady_clock::now() > give_up) {
          kill(pid_, SIGKILL);
          waitpid(pid_, &wstatus_, 0);
          done_ = true;
          ADD_FAILURE() << "the program did not end";
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    }
    r.status = WIFEXITED(wstatus_) ? WEXITSTATUS(wstatus_) : 128 + WTERMSIG(wstatus_);
    r.out = Output();
    r.err = docbase_test::ReadFile(io_.File("err"));
    return r;
  }

 private:
  bool Ended() {
    if (done_) return true;
    if (waitpid(pid_, &wstatus_, WNOHANG) == pid_) done_ = true;
    return done_;
  }

  docbase_test::TempDir io_;
  pid_t pid_ = -1;
  int wstatus_ = 0;
  bool done_ = false;
  int silent_[2] = {-1, -1};
};
#endif  // _WIN32

/// The marker file that a run leaves in its program folder.
constexpr const char* kMarker = ".docbase";

/// Texts of `lines` lines of ten words drawn from a vocabulary of `vocabulary`
/// words; the same arguments always give the same texts.
inline void MakeTexts(const std::string& txt_in, int texts, int lines, int vocabulary) {
  fs::create_directories(txt_in);
  std::minstd_rand random(7);
  for (int t = 0; t < texts; ++t) {
    std::string text;
    for (int l = 0; l < lines; ++l) {
      for (int w = 0; w < 10; ++w) {
        text += "w" + std::to_string(random() % vocabulary) + (w == 9 ? "\n" : " ");
      }
    }
    docbase_test::WriteFile(txt_in + "/text " + std::to_string(t) + ".txt", text);
  }
}

/// Leaves the marker of an earlier run in `prog`, as a run does before its
/// first change there: the folder's *.txt, *.htm* and *.list files then
/// count as a run's leftovers.
inline void MarkAsUsed(const std::string& prog) {
  docbase_test::WriteFile(prog + "/" + kMarker, "");
}

/// Runs the executable to its end.
inline RunResult RunToEnd(const std::vector<std::string>& args) {
  Running run(args);
  return run.Wait();
}

/// Runs unattended in `dir` with the options `extra`, to its end.
inline RunResult RunWith(const std::string& dir, const std::vector<std::string>& extra) {
  std::vector<std::string> args = Unattended(dir);
  args.insert(args.end(), extra.begin(), extra.end());
  return RunToEnd(args);
}

/// 64-bit FNV-1a of a file's bytes, read in large pieces.
inline uint64_t FileHash(const std::string& path) {
  uint64_t h = 1469598103934665603ull;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return 0;
  std::vector<unsigned char> buf(1 << 20);
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), f)) > 0) {
    for (size_t i = 0; i < n; ++i) h = (h ^ buf[i]) * 1099511628211ull;
  }
  std::fclose(f);
  return h;
}

/// Every entry below `dir` (links not followed) by its relative path: a
/// file as its size and checksum, a link as its target, a folder as "dir".
inline std::map<std::string, std::string> Snapshot(const std::string& dir) {
  std::map<std::string, std::string> entries;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end;
       it.increment(ec)) {
    std::string rel = fs::relative(it->path(), dir, ec).string();
    fs::file_status st = fs::symlink_status(it->path(), ec);
    if (fs::is_symlink(st)) {
      entries[rel] = "link " + fs::read_symlink(it->path(), ec).string();
    } else if (fs::is_directory(st)) {
      entries[rel] = "dir";
    } else if (fs::is_regular_file(st)) {
      entries[rel] = "file " + std::to_string(fs::file_size(it->path(), ec)) +
                     " " + std::to_string(FileHash(it->path().string()));
    } else {
      entries[rel] = "other";
    }
  }
  return entries;
}

/// The files of a document base by name, each with the lines that show the
/// date and time of its making cut after their labels.
inline std::map<std::string, std::string> MaskedDocumentBase(const std::string& htm_out) {
  static const char* const kLabels[] = {"Date (mm-dd-yy) = ", "Time (h:m:s)    = "};
  std::map<std::string, std::string> files;
  for (const std::string& name : docbase_test::ListDir(htm_out)) {
    std::string text = docbase_test::ReadFile(htm_out + "/" + name);
    for (const char* label : kLabels) {
      for (size_t at = text.find(label); at != std::string::npos;
           at = text.find(label, at + 1)) {
        size_t from = at + std::string(label).size();
        size_t end = text.find("\r\n", from);
        text.erase(from, (end == std::string::npos ? text.size() : end) - from);
      }
    }
    files[name] = std::move(text);
  }
  return files;
}

/// The names in `htm_out` that are numbered pages.
inline size_t NumberedPages(const std::string& htm_out) {
  size_t n = 0;
  for (const std::string& name : docbase_test::ListDir(htm_out)) {
    if (name.rfind("page_", 0) == 0 && name.size() > 9 &&
        name.compare(name.size() - 4, 4, ".htm") == 0) {
      ++n;
    }
  }
  return n;
}

/// Tells apart two document bases file by file (only the differences).
inline std::string Differences(const std::map<std::string, std::string>& want,
                               const std::map<std::string, std::string>& got) {
  std::string out;
  for (const auto& [name, text] : want) {
    auto it = got.find(name);
    if (it == got.end()) {
      out += "missing " + name + "\n";
    } else if (it->second != text) {
      out += "differs " + name + "\n";
    }
  }
  for (const auto& [name, text] : got) {
    if (want.count(name) == 0) out += "extra " + name + "\n";
  }
  return out;
}

/// The document base (dates masked) that an undisturbed run in a fresh
/// folder makes of the texts that `make` writes; made once per collection.
inline const std::map<std::string, std::string>& Undisturbed(
    void (*make)(const std::string&)) {
  static std::map<void (*)(const std::string&), std::map<std::string, std::string>> made;
  auto it = made.find(make);
  if (it != made.end()) return it->second;
  docbase_test::TempDir dir;
  make(dir.File("txt_in"));
  RunResult r = RunToEnd(Unattended(dir.path()));
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  return made[make] = MaskedDocumentBase(dir.File("htm_out"));
}

}  // namespace docbase_e2e
