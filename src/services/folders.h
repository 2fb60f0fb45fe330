// Folder helpers that several phases share: the presence test by listing,
// the emptying and removal of a folder, the removal of a link in a working
// folder's place, and the counting of a result file's lines.
#pragma once

#include <string>
#include <string_view>

#include "common/status.h"

namespace docbase {

/// How a presence test lists the program folder's extension-less entries.
enum class PresenceListing {
  kBareDir01,   ///< "dir /b *. > dir_01.txt"
  kBareDirCur,  ///< "dir /b *. > dir_cur.txt"
  kFullDirCur,  ///< "dir *. > dir_cur.txt"
};

/// Folder presence test: lists the extension-less entries and reports
/// whether some lower-cased line contains `folder` (a substring test).
bool FolderPresent(std::string_view folder, PresenceListing listing);

/// Folder emptying: "dir > F\f_01.txt", then "del /q F\*.*". A symbolic
/// link in the folder's place is removed instead (RemoveFolderLink). Fails
/// when a link or a file could not be removed, or the listing not written;
/// a missing folder (or nothing in it) is the interpreter's complaint only
/// and no failure.
Status EmptyFolder(std::string_view folder);

/// A working folder must be a folder of the program folder itself: when
/// `folder` is a symbolic link, the link is removed as a link and its target
/// is never touched. Sets `*was_link` when there was one. Fails when the
/// link stays, so that nothing is ever written through it.
Status RemoveFolderLink(std::string_view folder, bool* was_link = nullptr);

/// Lines of `file` that are not empty once leading blanks are removed; a
/// missing file counts 0.
long CountNonBlankLines(const std::string& file);

/// What the lines of a listing name.
enum class ListedAs {
  kName,  ///< a bare listing: a name in the folder
  kPath,  ///< a recursive listing: a path below the folder (DeleteListedFile)
};

/// Deletes the files that the lines of `listing` name in `folder`, each line
/// lower-cased (blank lines passed over). The whole listing is read before
/// anything is deleted: it may name itself. One that cannot be read to its
/// end deletes nothing (the failed read is the run's already). A name that
/// is gone or a folder is only complained about. With `stop_at_failure` the
/// first file that stays ends the deletion and is returned; otherwise every
/// name is tried, what stays is named on standard error, and the result is
/// success.
Status DeleteListedFiles(std::string_view folder, const std::string& listing,
                         ListedAs listed_as, bool stop_at_failure);

/// Folder removal: deletes the files that "dir /b /s F\*.*" lists, then
/// "rd F"; a folder that still holds a subfolder stays. A clean-up: what
/// cannot be removed is named on standard error and left for the next run.
void RemoveFolderTree(std::string_view folder);

}  // namespace docbase
