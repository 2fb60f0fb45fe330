// The command layer: every file-system effect and listing file that the run
// relies on, produced in-process. No shell and no child process is started,
// so no name can change what a command does. All names are relative to the
// program folder (the current directory); a folder of "" is the program
// folder itself. A failed command prints one line of our own on standard
// error, changes nothing else and returns what failed and why: each caller
// decides whether the run can go on. A failure to write a file's bytes (a
// listing, a copy) is also recorded as the run's failure, as every writer's
// is, and so is a folder that cannot be read to its end.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/status.h"

namespace docbase {

/// Prints one line of our own about a failed command on standard error
/// (standard output flushed first).
void Complain(const std::string& message);

/// Joins a folder and a name with the platform's separator ("" + n = n).
std::string JoinPath(std::string_view folder, std::string_view name);

/// Wildcard match as the interpreter has it: "*" and "?", ASCII letters
/// without regard to case; "*." matches names without a dot.
bool WildcardMatch(std::string_view pattern, std::string_view name);

/// Listing order: ASCII letters lower-cased, byte by byte; equal so far,
/// plain byte order decides.
bool ListingLess(std::string_view a, std::string_view b);

/// The entries of `folder` matching `pattern`, in listing order (names
/// only). A missing folder has none; a folder whose reading fails is
/// recorded as the run's failure.
std::vector<std::string> MatchingEntries(std::string_view folder,
                                         std::string_view pattern);

/// "dir /b folder\pattern > listing": one bare name a line. Fails (kMissing)
/// when the listing's folder does not exist, or when it cannot be written.
Status ListBare(std::string_view folder, std::string_view pattern,
                const std::string& listing, bool append = false);
/// "dir folder\pattern > listing": header lines that never hold the folder's
/// path (one names `shown_program`), then one line per entry ending with its
/// name. An empty pattern lists every entry.
Status ListFull(std::string_view folder, std::string_view pattern,
                const std::string& listing);
/// "dir /b /s folder\*.* > listing": the absolute path of every entry below
/// the folder, one a line.
Status ListRecursive(std::string_view folder, const std::string& listing);

/// "md": creates a folder (one level); complains when it exists (kExists).
Status MakeFolder(std::string_view folder);
/// "rd": removes an empty folder (a link is removed as a link); complains
/// when there is no such folder (kMissing) or it is not empty.
Status RemoveFolder(std::string_view folder);
/// "del /q folder\pattern": deletes the matching files; subfolders stay; a
/// symbolic link is removed as a link, its target untouched. Complains when
/// nothing matches (kNoMatch) or the folder is missing (kMissing); otherwise
/// the first file that could not be deleted fails it (the others are still
/// deleted).
Status DeleteFiles(std::string_view folder, std::string_view pattern);
/// Deletes one file, its name looked up without regard to letter case;
/// complains when there is none (kMissing) or it is a folder (kFolder).
Status DeleteFile(std::string_view path);
/// "for %i in (folder\pattern) do del /q %i": deletes each matching file;
/// silent when nothing matches.
Status DeleteEachFile(std::string_view folder, std::string_view pattern);
/// Deletes the file that one line of a recursive listing of `folder` names
/// (its letters perhaps lower-cased): the real name is looked up without
/// regard to letter case; a folder is left alone, a link is removed as a
/// link, and a line that does not lie below `folder` deletes nothing.
Status DeleteListedFile(std::string_view folder, std::string_view listed);
/// "copy src dst": copies one file onto a name, replacing it.
Status CopyFileTo(std::string_view src, std::string_view dst);
/// Moves a file onto a name, replacing it; falls back to a copy when the
/// two cannot be linked. Used where a copy is followed by deleting the source.
/// Fails (kFolder) when a folder has the target's name.
Status MoveFileTo(std::string_view src, std::string_view dst);

/// The interpreter's sort: "sort input /o output". `ignore_case` compares
/// with ASCII letters lower-cased first, plain byte order deciding ties;
/// otherwise plain byte order.
Status SortFile(const std::string& input, const std::string& output,
                bool ignore_case);
/// "find /i ".exe" input > output" (with its header line naming the file)
/// or, with `header` false, "findstr /i ".exe" input > output".
Status FindExe(const std::string& input, const std::string& output, bool header);
/// "cd > file": the current directory's absolute path as one line.
Status WriteCurrentDir(const std::string& file);
/// "> file" behind a command whose output nobody reads: creates or empties
/// the discard file.
Status Discard(const std::string& file);

/// The real name of `path` on disk when an entry matches it without regard
/// to ASCII letter case (exact match preferred); otherwise `path` itself.
std::string ResolveName(std::string_view path);

/// The file-system path of `name`, given in UTF-8 bytes ("" is the program
/// folder). On Windows the bytes are read as UTF-8 whatever the C runtime's
/// code page (a byte that is no UTF-8 becomes U+FFFD), elsewhere as they are.
std::filesystem::path NativePath(std::string_view name);

/// True when `path` is a folder (not following a symbolic link).
bool IsFolder(std::string_view path);

/// The shown program name that full listings name (set once at start).
void SetListedProgramName(std::string_view name);

}  // namespace docbase
