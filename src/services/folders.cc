// Folder helpers shared by the phases. Every fact is learned by reading back
// a listing file: a folder is present when a listing line holds its name.
#include "services/folders.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "common/ascii.h"
#include "common/io.h"
#include "services/commands.h"

namespace docbase {

bool FolderPresent(std::string_view folder, PresenceListing listing) {
  const char* file =
      listing == PresenceListing::kBareDir01 ? "dir_01.txt" : "dir_cur.txt";
  // A listing that could not be written is a failed write, which ends the
  // run after this phase; the test reads what there is.
  if (listing == PresenceListing::kFullDirCur) {
    ListFull("", "*.", file).IgnoreError();
  } else {
    ListBare("", "*.", file).IgnoreError();
  }
  LineReader in;
  if (!in.Open(file)) return false;
  std::string lower;
  std::string_view line;
  while (in.Next(&line)) {
    lower.assign(line);
    AsciiLowerInPlace(&lower);
    if (Contains(lower, folder)) return true;
  }
  return false;
}

Status RemoveFolderLink(std::string_view folder, bool* was_link) {
  std::error_code ec;
  bool link = std::filesystem::is_symlink(
      std::filesystem::symlink_status(NativePath(ResolveName(folder)), ec));
  if (was_link != nullptr) *was_link = link;
  if (!link) return Status();
  return RemoveFolder(folder);  // "rd" removes a link as a link
}

Status EmptyFolder(std::string_view folder) {
  bool was_link = false;
  Status s = RemoveFolderLink(folder, &was_link);
  if (!s.ok() || was_link) return s;
  // A missing folder is the interpreter's complaint only.
  Status listed = ListFull("", "", JoinPath(folder, "f_01.txt"))
                      .Ignoring({FailureCause::kMissing});
  s = DeleteFiles(folder, "*.*").Ignoring({FailureCause::kMissing, FailureCause::kNoMatch});
  return listed.ok() ? s : listed;
}

long CountNonBlankLines(const std::string& file) {
  long n = 0;
  LineReader in;
  if (!in.Open(file)) return 0;
  std::string_view line;
  while (in.Next(&line)) {
    if (!TrimLeadingBlanks(line).empty()) ++n;
  }
  return n;
}

Status DeleteListedFiles(std::string_view folder, const std::string& listing,
                         ListedAs listed_as, bool stop_at_failure) {
  std::vector<std::string> names;
  if (!ReadLines(listing, &names).ok()) return Status();
  for (std::string& name : names) {
    if (name.empty()) continue;
    AsciiLowerInPlace(&name);
    Status s = listed_as == ListedAs::kName ? DeleteFile(JoinPath(folder, name))
                                            : DeleteListedFile(folder, name);
    s = s.Ignoring({FailureCause::kMissing, FailureCause::kFolder});
    if (!s.ok() && stop_at_failure) return s;
  }
  return Status();
}

void RemoveFolderTree(std::string_view folder) {
  // Without its listing the folder's files are left alone: dir_01.txt may
  // then hold another listing.
  if (ListRecursive(folder, "dir_01.txt").ok()) {
    DeleteListedFiles(folder, "dir_01.txt", ListedAs::kPath, false).IgnoreError();
  }
  RemoveFolder(folder).IgnoreError();
}

}  // namespace docbase
