// The guard of the program folder: one run at a time, and no run in a folder
// where it would delete files that no run of ours made. A run keeps the
// marker file open and locked while it works; the system drops the lock
// when the process ends, however it ends. The marker stays in the folder
// afterwards: a folder that holds it has been used by docbase before, so its
// *.txt, *.htm* and *.list files are a run's own leftovers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "services/run_state.h"

namespace docbase {

/// The marker's name; no deletion pattern of a run matches it.
inline constexpr std::string_view kFolderMarker = ".docbase";

/// The entries of the program folder itself (not of its subfolders) that a
/// run deletes: every one but a folder that *.txt, *.htm* or *.list
/// matches, each once, in listing order.
std::vector<std::string> FilesARunDeletes();

/// The lock on the marker, held while the object lives (or until the
/// process ends).
class FolderLock {
 public:
  enum class Outcome { kTaken, kBusy, kFailed };

  FolderLock() = default;
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  /// Opens the marker of the program folder, making it when it is missing,
  /// and locks it without waiting: kBusy when another process holds the
  /// lock, kFailed (with *err) when the marker cannot be opened or locked.
  /// A marker that was empty gets its one line.
  Outcome Take(std::string* err);

 private:
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
};

/// Runs before the first screen. Ends the run (exit 1) without changing the
/// folder when another run holds its lock, or when no run has used it
/// before and it holds files a run deletes (up to ten of them are named).
/// Otherwise takes the lock into *lock, which marks the folder, and goes on.
Flow GuardProgramFolder(RunState& state, FolderLock* lock);

}  // namespace docbase
