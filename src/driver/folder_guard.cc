// The guard of the program folder: the lock on the marker file and the
// check for files that a run would delete in a folder it has not used.
#include "driver/folder_guard.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "common/numbers.h"
#include "services/commands.h"
#include "services/console.h"
#include "services/key_prompt.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace docbase {
namespace {

// The patterns of the files that a run deletes from the program folder.
constexpr std::string_view kDeletedPatterns[] = {"*.txt", "*.htm*", "*.list"};

// How many of the files found are named.
constexpr size_t kNamedFiles = 10;

constexpr std::string_view kMarkerLine =
    "docbase uses this folder: leave this file in place.\r\n";

bool MarkerPresent() {
  std::error_code ec;
  return std::filesystem::exists(
      std::filesystem::symlink_status(NativePath(kFolderMarker), ec));
}

Flow RefuseForeignFolder(RunState& state, const std::vector<std::string>& files) {
  Console& console = *state.console;
  console.Line("----------------------------");
  console.Line("This folder was not used by docbase before, and it holds files "
               "that a run deletes:");
  for (size_t i = 0; i < files.size() && i < kNamedFiles; ++i) {
    console.Line(files[i]);
  }
  if (files.size() > kNamedFiles) {
    console.Line("... and " + Decimal(static_cast<long>(files.size() - kNamedFiles)) +
                 " more");
  }
  console.Line("Nothing was changed. Move these files to another folder, or");
  console.Line("put the program and its txt_in subfolder into a folder of their own.");
  console.Line("----------------------------");
  console.Line("");
  return KeyPrompt(state, PromptForm::kEnding, {"<1> = continue and end"},
                   kExitFailure);
}

}  // namespace

std::vector<std::string> FilesARunDeletes() {
  std::vector<std::string> files;
  for (std::string_view pattern : kDeletedPatterns) {
    for (std::string& name : MatchingEntries("", pattern)) {
      if (!IsFolder(name)) files.push_back(std::move(name));
    }
  }
  std::sort(files.begin(), files.end(),
            [](const std::string& a, const std::string& b) {
              return ListingLess(a, b);
            });
  files.erase(std::unique(files.begin(), files.end()), files.end());
  return files;
}

#ifdef _WIN32
FolderLock::~FolderLock() {
  if (handle_ != nullptr) CloseHandle(static_cast<HANDLE>(handle_));
}

FolderLock::Outcome FolderLock::Take(std::string* err) {
  HANDLE h = CreateFileW(NativePath(kFolderMarker).c_str(),
                         GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    *err = "cannot open " + std::string(kFolderMarker) + ": error " +
           std::to_string(GetLastError());
    return Outcome::kFailed;
  }
  // One byte far beyond the marker's line is locked, so that the line
  // itself stays readable.
  OVERLAPPED at = {};
  at.OffsetHigh = 1;
  if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1,
                  0, &at)) {
    DWORD code = GetLastError();
    CloseHandle(h);
    if (code == ERROR_LOCK_VIOLATION || code == ERROR_SHARING_VIOLATION) {
      return Outcome::kBusy;
    }
    *err = "cannot lock " + std::string(kFolderMarker) + ": error " +
           std::to_string(code);
    return Outcome::kFailed;
  }
  handle_ = h;
  LARGE_INTEGER size = {};
  if (GetFileSizeEx(h, &size) && size.QuadPart == 0) {
    DWORD written = 0;
    // Only a courtesy to whoever looks: the marker's presence is what counts.
    WriteFile(h, kMarkerLine.data(), static_cast<DWORD>(kMarkerLine.size()),
              &written, nullptr);
  }
  return Outcome::kTaken;
}
#else
FolderLock::~FolderLock() {
  if (fd_ >= 0) close(fd_);
}

FolderLock::Outcome FolderLock::Take(std::string* err) {
  // A link in the marker's place is not followed out of the folder.
  int fd = open(NativePath(kFolderMarker).c_str(),
                O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    *err = "cannot open " + std::string(kFolderMarker) + ": " +
           std::strerror(errno);
    return Outcome::kFailed;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int code = errno;
    close(fd);
    if (code == EWOULDBLOCK) return Outcome::kBusy;
    *err = "cannot lock " + std::string(kFolderMarker) + ": " + std::strerror(code);
    return Outcome::kFailed;
  }
  fd_ = fd;
  struct stat st;
  if (fstat(fd, &st) == 0 && st.st_size == 0) {
    // Only a courtesy to whoever looks: the marker's presence is what counts.
    ssize_t n = write(fd, kMarkerLine.data(), kMarkerLine.size());
    (void)n;
  }
  return Outcome::kTaken;
}
#endif

Flow GuardProgramFolder(RunState& state, FolderLock* lock) {
  Console& console = *state.console;
  if (!MarkerPresent()) {
    std::vector<std::string> files = FilesARunDeletes();
    if (!files.empty()) return RefuseForeignFolder(state, files);
  }
  std::string err;
  switch (lock->Take(&err)) {
    case FolderLock::Outcome::kTaken:
      return Flow::Go();
    case FolderLock::Outcome::kBusy:
      console.Line("Another docbase run is working in this folder; this one ends.");
      break;
    case FolderLock::Outcome::kFailed:
      console.Line("The program folder cannot be used: " + err);
      break;
  }
  console.Flush();
  return Flow::End(kExitFailure);
}

}  // namespace docbase
