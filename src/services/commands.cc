// The command layer: listings, md/rd/del/copy/rename, the sorts and the
// text-search tools, all in-process through std::filesystem and C stdio.
// Every command writes exactly the file its redirection names; a failed
// command prints one line on standard error (standard output flushed first,
// so that both keep their order in one file), changes nothing else and
// returns what failed and why, for its caller to decide.
//
// Names found through listings are lower-cased by their callers, so every
// name that must already exist is looked up without regard to ASCII letter
// case, as a Windows file system would. Deleting never follows a symbolic
// link: the link itself is removed.
#include "services/commands.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <unordered_map>

#include "common/ascii.h"
#include "common/io.h"
#include "common/line_sort.h"
#include "common/numbers.h"

#ifdef _WIN32
#include <windows.h>
#undef DeleteFile  // the command layer has a DeleteFile of its own
#include <io.h>
#else
#include <unistd.h>
#endif

namespace docbase {
namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
constexpr char kSeparator = '\\';
bool IsSeparator(char c) { return c == '\\' || c == '/'; }
#else
constexpr char kSeparator = '/';
bool IsSeparator(char c) { return c == '/'; }
#endif

std::string g_listed_program = "www.example.com.exe";

/// Says on standard error what failed, in the interpreter's one line, and
/// hands the failure to the caller.
Status Complained(const std::string& complaint, Status failure) {
  Complain(complaint);
  return failure;
}

/// Shows a path in a message: "" is the program folder itself.
std::string Shown(std::string_view folder, std::string_view name) {
  return JoinPath(folder, name);
}

fs::path PathOf(std::string_view s) { return NativePath(s); }

/// The entry itself, a symbolic link not followed.
fs::file_status EntryStatus(const std::string& p) {
  std::error_code ec;
  return fs::symlink_status(PathOf(p), ec);
}

bool EntryExists(const std::string& p) { return fs::exists(EntryStatus(p)); }

bool IsRealFolder(const std::string& p) {
  return fs::is_directory(EntryStatus(p));
}

std::string FileName(const fs::directory_entry& e) {
  return e.path().filename().string();
}

// The case-insensitive lookup scans a folder once and keeps a map from
// lower-cased names to real names, so that looking up many lower-cased names
// in one large folder does not scan it again for every name. The commands
// below apply their own changes to the map; a change by anyone else shows in
// the folder's modification time and the map is scanned again. A name that
// is not in the map is taken as absent when the scan was made well after the
// folder's last change, or when no file was written since the map was last
// brought up to date (otherwise a file made within the clock's last tick
// could be missing from it).
struct FolderNames {
  struct Names {
    std::string first;  // the real name first in listing order
    int count = 0;      // real names with this lower-cased form
  };
  std::string key;  // absolute folder path
  bool valid = false;
  bool settled = false;  // scanned long after the folder's last change
  fs::file_time_type mtime;
  unsigned long long written =
      0;  // TotalBytesWritten() when brought up to date
  std::unordered_map<std::string, Names> names;
};

constexpr size_t kCachedFolders = 4;
FolderNames g_folders[kCachedFolders];
size_t g_next_folder = 0;

std::string FolderKey(const std::string& dir) {
  std::error_code ec;
  std::string key = fs::absolute(PathOf(dir), ec).string();
  if (ec) return std::string();
  while (key.size() > 1 && IsSeparator(key.back())) key.pop_back();
  return key;
}

FolderNames* CachedFolder(const std::string& key) {
  if (key.empty()) return nullptr;
  for (FolderNames& c : g_folders) {
    if (c.valid && c.key == key) return &c;
  }
  return nullptr;
}

void AddName(FolderNames* f, std::string real) {
  FolderNames::Names& n = f->names[AsciiLower(real)];
  if (n.count == 0 || ListingLess(real, n.first)) n.first = std::move(real);
  ++n.count;
}

void Rebuild(FolderNames* f, const std::string& dir) {
  std::error_code ec;
  f->names.clear();
  f->valid = false;
  f->written = TotalBytesWritten();
  f->mtime = fs::last_write_time(PathOf(dir), ec);
  if (ec) return;
  f->settled =
      fs::file_time_type::clock::now() - f->mtime > std::chrono::seconds(2);
  for (fs::directory_iterator it(PathOf(dir), ec), end; !ec && it != end;
       it.increment(ec)) {
    AddName(f, FileName(*it));
  }
  f->valid = !ec;
}

/// The real name of an entry of `dir` equal to `name` ignoring ASCII letter
/// case (the first in listing order when there are several).
bool FindIgnoringCase(const std::string& dir, std::string_view name,
                      std::string* real) {
  std::string key = FolderKey(dir);
  if (key.empty()) return false;
  FolderNames* f = CachedFolder(key);
  bool fresh = false;
  if (f == nullptr) {
    f = &g_folders[g_next_folder];
    g_next_folder = (g_next_folder + 1) % kCachedFolders;
    f->key = key;
    Rebuild(f, dir);
    fresh = true;
  } else {
    std::error_code ec;
    fs::file_time_type now = fs::last_write_time(PathOf(dir), ec);
    if (ec) {
      f->valid = false;
      return false;
    }
    if (now != f->mtime) {
      Rebuild(f, dir);
      fresh = true;
    }
  }
  if (!f->valid) return false;
  std::string lower = AsciiLower(name);
  for (;;) {
    auto it = f->names.find(lower);
    if (it != f->names.end() && EntryExists(JoinPath(dir, it->second.first))) {
      *real = it->second.first;
      return true;
    }
    bool trusted = f->settled || f->written == TotalBytesWritten();
    if (fresh || (it == f->names.end() && trusted)) return false;
    Rebuild(f, dir);
    fresh = true;
  }
}

/// One change that a command makes to a folder (an entry removed and/or
/// added), applied to the folder's map when the map was up to date before.
class FolderChange {
 public:
  /// REQUIRES: `path` is a real path (letter case resolved).
  explicit FolderChange(const std::string& path) {
    size_t cut = path.size();
    while (cut > 0 && !IsSeparator(path[cut - 1])) --cut;
    dir_ = cut == 0 ? std::string(".") : path.substr(0, cut);
    f_ = CachedFolder(FolderKey(dir_));
    if (f_ == nullptr) return;
    std::error_code ec;
    if (fs::last_write_time(PathOf(dir_), ec) != f_->mtime || ec) {
      f_->valid = false;
      f_ = nullptr;
    }
  }
  void Removed(std::string_view name) {
    if (f_ == nullptr) return;
    auto it = f_->names.find(AsciiLower(name));
    if (it == f_->names.end()) return;
    if (it->second.count > 1) {
      f_->valid = false;  // which variant comes first now needs a scan
      f_ = nullptr;
      return;
    }
    f_->names.erase(it);
  }
  void Added(std::string_view name) {
    if (f_ != nullptr) AddName(f_, std::string(name));
  }
  ~FolderChange() {
    if (f_ == nullptr) return;
    std::error_code ec;
    f_->mtime = fs::last_write_time(PathOf(dir_), ec);
    if (ec) f_->valid = false;
    f_->settled = false;
    f_->written = TotalBytesWritten();
  }

 private:
  std::string dir_;
  FolderNames* f_ = nullptr;
};

std::string LeafOf(const std::string& path) {
  size_t cut = path.size();
  while (cut > 0 && !IsSeparator(path[cut - 1])) --cut;
  return path.substr(cut);
}

/// Removes one entry (a link as a link, a folder only when empty) and keeps
/// the folder's map up to date; the cause when it could not be removed.
std::error_code RemoveEntry(const std::string& real) {
  FolderChange change(real);
  std::error_code ec;
  if (!fs::remove(PathOf(real), ec) && !ec) {
    ec = std::make_error_code(std::errc::no_such_file_or_directory);
  }
  if (!ec) {
    change.Removed(LeafOf(real));
    CountFileDeleted();
  }
  return ec;
}

/// Opens the file that a command's "> listing" names, creating or emptying
/// it (or appending). A listing into a folder that does not exist is a failed
/// command.
Status OpenOutput(LineWriter* out, const std::string& listing, bool append) {
  size_t cut = listing.size();
  while (cut > 0 && !IsSeparator(listing[cut - 1])) --cut;
  std::string path = listing;
  if (cut > 0) {
    std::string folder =
        ResolveName(std::string_view(listing).substr(0, cut - 1));
    if (!IsRealFolder(folder.empty() ? std::string(1, kSeparator) : folder)) {
      return Complained(
          "Cannot write " + listing + ": the folder does not exist.",
          Status::Failed(FailureCause::kMissing,
                         "cannot write " + listing + ": the folder does not exist"));
    }
    path = JoinPath(folder, std::string_view(listing).substr(cut));
  }
  out->Open(path, append);
  return out->status();
}

/// Opens a file for reading by its file-system path (wide characters on
/// Windows).
FILE* OpenPathForReading(const fs::path& path) {
  CountFileOpened();
#ifdef _WIN32
  return _wfopen(path.c_str(), L"rb");
#else
  return std::fopen(path.c_str(), "rb");
#endif
}

/// Creates or empties a file by its file-system path, never through a link.
FILE* OpenPathForWriting(const fs::path& path) {
#ifdef _WIN32
  return OpenForWriting(path.wstring());
#else
  return OpenForWriting(path.string());
#endif
}

/// Copies the bytes of `src` onto `dst` (created or emptied) through one
/// large buffer; on failure `*ec` holds the cause and `*reading` tells
/// whether reading `src` failed. fs::copy_file reports a copy that stops
/// part of the way (a disk that fills up) as an I/O error, which would send
/// the user looking for the wrong fault; on Windows it does not even replace
/// a file. A file written over keeps its name, letter case included, as it
/// does under the interpreter's copy.
bool CopyFileBytes(const fs::path& src, const fs::path& dst, std::error_code* ec,
                   bool* reading) {
  auto failed = [ec, reading](bool in_reading) {
    *ec = std::error_code(errno, std::generic_category());
    *reading = in_reading;
    return false;
  };
  FILE* in = OpenPathForReading(src);
  if (in == nullptr) return failed(true);
  FILE* out = OpenPathForWriting(dst);
  if (out == nullptr) {
    failed(false);
    std::fclose(in);
    return false;
  }
  std::vector<char> buf(256 * 1024);
  bool ok = true;
  size_t n;
  while (ok && (n = std::fread(buf.data(), 1, buf.size(), in)) > 0) {
    if (std::fwrite(buf.data(), 1, n, out) != n) ok = failed(false);
  }
  if (ok && std::ferror(in)) ok = failed(true);
  std::fclose(in);
  if (std::fclose(out) != 0 && ok) ok = failed(false);
  return ok;
}

/// Copies the bytes of `src` (a real name) onto `dst`, replacing a file or
/// a link there (the file is made anew in a link's place, so that nothing
/// is written through it).
Status CopyBytes(const std::string& src, const std::string& dst) {
  std::error_code ec;
  fs::file_status st = EntryStatus(dst);
  if (fs::is_directory(st)) {
    return Status::Failed(FailureCause::kFolder,
                          "cannot write " + dst + ": a folder has that name");
  }
  bool existed = EntryExists(dst);  // a link's name stays, as a file's
  FolderChange change(dst);
  bool reading = false;
  if (!CopyFileBytes(PathOf(src), PathOf(dst), &ec, &reading)) {
    // A copy that could not be made (a full disk, a read-only folder) would
    // lose a file of the run: it ends the run like any failed write.
    Status failure =
        Status::FromError(reading ? "cannot read " + src : "cannot write " + dst, ec);
    RecordFailure(failure);
    return failure;
  }
  if (!existed) change.Added(LeafOf(dst));
  CountBytesWritten(fs::file_size(PathOf(dst), ec));
  return Status();
}

/// True for an entry that del and copy treat as a file: anything but a real
/// folder (a link to a folder is a file here, removed as a link).
bool IsFileEntry(const std::string& p) {
  fs::file_status st = EntryStatus(p);
  return fs::exists(st) && !fs::is_directory(st);
}

bool MatchHere(std::string_view p, std::string_view s) {
  // Iterative glob with one backtrack point per "*": linear in practice.
  size_t pi = 0, si = 0, star = std::string_view::npos, mark = 0;
  while (si < s.size()) {
    if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      mark = si;
    } else if (pi < p.size() &&
               (p[pi] == '?' || LowerByte(p[pi]) == LowerByte(s[si]))) {
      ++pi;
      ++si;
    } else if (star != std::string_view::npos) {
      pi = star + 1;
      si = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

void WriteRecursive(LineWriter& out, const std::string& real_folder,
                    const std::string& shown_folder) {
  std::vector<std::string> names = MatchingEntries(real_folder, "*");
  for (const std::string& name : names) {
    out.Write(shown_folder);
    out.Write(kSeparator);
    out.Line(name);
  }
  for (const std::string& name : names) {
    std::string sub = JoinPath(real_folder, name);
    if (IsRealFolder(sub)) {
      WriteRecursive(out, sub, shown_folder + kSeparator + name);
    }
  }
}

/// The absolute path under which a recursive listing shows `real_folder`.
std::string AbsoluteFolder(const std::string& real_folder) {
  std::error_code ec;
  std::string cwd = fs::current_path(ec).string();
  if (real_folder.empty()) return cwd;
  if (!cwd.empty() && IsSeparator(cwd.back())) return cwd + real_folder;
  return cwd + kSeparator + real_folder;
}

}  // namespace

void Complain(const std::string& message) {
  std::fflush(stdout);
  std::fwrite(message.data(), 1, message.size(), stderr);
  std::fwrite("\r\n", 1, 2, stderr);
  std::fflush(stderr);
}

std::string JoinPath(std::string_view folder, std::string_view name) {
  std::string out(folder);
  if (!out.empty() && !IsSeparator(out.back())) out += kSeparator;
  out.append(name);
  return out;
}

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  // "x." asks for names without an extension; "x.*" also matches a name
  // without a dot, as if it ended in one.
  if (!pattern.empty() && pattern.back() == '.') {
    if (name.find('.') != std::string_view::npos) return false;
    return MatchHere(pattern.substr(0, pattern.size() - 1), name);
  }
  if (MatchHere(pattern, name)) return true;
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
      name.find('.') == std::string_view::npos) {
    return MatchHere(pattern.substr(0, pattern.size() - 2), name);
  }
  return false;
}

bool ListingLess(std::string_view a, std::string_view b) {
  return CompareLines(a, b, /*ignore_case=*/true) < 0;
}

std::vector<std::string> MatchingEntries(std::string_view folder,
                                         std::string_view pattern) {
  std::vector<std::string> names;
  std::string real = ResolveName(folder);
  std::error_code ec;
  for (fs::directory_iterator it(PathOf(real), ec), end; !ec && it != end;
       it.increment(ec)) {
    std::string name = FileName(*it);
    if (WildcardMatch(pattern, name)) names.push_back(std::move(name));
  }
  // A missing folder has no entries; a folder whose reading fails has lost
  // some, which must not pass for a whole listing.
  if (ec && ec != std::errc::no_such_file_or_directory &&
      ec != std::errc::not_a_directory) {
    RecordFailure(Status::FromError(
        "cannot read folder " + (folder.empty() ? std::string(".") : std::string(folder)),
        ec));
  }
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) {
              return ListingLess(a, b);
            });
  return names;
}

Status ListBare(std::string_view folder, std::string_view pattern,
                const std::string& listing, bool append) {
  // The listing file exists before the folder is read, so a listing of the
  // program folder names itself when it matches, as a redirection does.
  LineWriter out;
  Status opened = OpenOutput(&out, listing, append);
  if (!opened.ok()) return opened;
  for (const std::string& name : MatchingEntries(folder, pattern)) {
    out.Line(name);
  }
  out.Close();
  return out.status();
}

Status ListFull(std::string_view folder, std::string_view pattern,
                const std::string& listing) {
  LineWriter out;
  Status opened = OpenOutput(&out, listing, false);
  if (!opened.ok()) return opened;
  // The header never shows the folder's path: a path that happens to hold a
  // folder's name must not pass a presence test.
  out.Line(folder.empty()
               ? " Listing of the program folder for " + g_listed_program
               : " Listing of a subfolder of the program folder for " +
                     g_listed_program);
  out.Line(" Entries in name order:");
  out.EndLine();
  std::string real = ResolveName(folder);
  std::string line;
  for (const std::string& name :
       MatchingEntries(folder, pattern.empty() ? "*" : pattern)) {
    fs::file_status st = EntryStatus(JoinPath(real, name));
    line.clear();
    if (fs::is_symlink(st)) {
      line = "<SYMLINK>      ";
    } else if (fs::is_directory(st)) {
      line = "<DIR>          ";
    } else {
      std::error_code ec;
      auto size = fs::file_size(PathOf(JoinPath(real, name)), ec);
      AppendRightAligned(&line, ec ? 0 : static_cast<long long>(size), 14);
      line += ' ';
    }
    line += name;
    out.Line(line);
  }
  out.Close();
  return out.status();
}

Status ListRecursive(std::string_view folder, const std::string& listing) {
  LineWriter out;
  Status opened = OpenOutput(&out, listing, false);
  if (!opened.ok()) return opened;
  std::string real = ResolveName(folder);
  if (!folder.empty() && IsRealFolder(real)) {
    WriteRecursive(out, real, AbsoluteFolder(real));
  }
  out.Close();
  return out.status();
}

Status MakeFolder(std::string_view folder) {
  std::string real = ResolveName(folder);
  std::string shown(folder);
  if (EntryExists(real)) {
    return Complained("Cannot make folder " + shown + ": it exists already.",
                      Status::Failed(FailureCause::kExists,
                                     "cannot make folder " + shown + ": it exists already"));
  }
  FolderChange change(real);
  std::error_code ec;
  if (!fs::create_directory(PathOf(real), ec) || ec) {
    if (!ec) ec = std::make_error_code(std::errc::file_exists);
    return Complained("Cannot make folder " + shown + ".",
                      Status::FromError("cannot make folder " + shown, ec));
  }
  change.Added(LeafOf(real));
  return Status();
}

Status RemoveFolder(std::string_view folder) {
  std::string real = ResolveName(folder);
  std::string shown(folder);
  fs::file_status st = EntryStatus(real);
  std::error_code ec;
  if (fs::is_symlink(st)) {
    ec = RemoveEntry(real);
  } else if (!fs::is_directory(st)) {
    return Complained(
        "Cannot remove folder " + shown + ": there is no such folder.",
        Status::Failed(FailureCause::kMissing,
                       "cannot remove folder " + shown + ": there is no such folder"));
  } else if (!fs::is_empty(PathOf(real), ec)) {
    return Complained(
        "Cannot remove folder " + shown + ": it is not empty.",
        Status::Failed(FailureCause::kOther,
                       "cannot remove folder " + shown + ": it is not empty"));
  } else {
    ec = RemoveEntry(real);
  }
  if (ec) {
    return Complained("Cannot remove folder " + shown + ".",
                      Status::FromError("cannot remove folder " + shown, ec));
  }
  return Status();
}

Status DeleteFiles(std::string_view folder, std::string_view pattern) {
  std::string real = ResolveName(folder);
  if (!folder.empty() && !IsRealFolder(real)) {
    std::string shown = Shown(folder, pattern);
    return Complained("Cannot delete " + shown + ": the folder does not exist.",
                      Status::Failed(FailureCause::kMissing,
                                     "cannot delete " + shown + ": the folder does not exist"));
  }
  bool any = false;
  Status result;
  for (const std::string& name : MatchingEntries(folder, pattern)) {
    std::string path = JoinPath(real, name);
    if (!IsFileEntry(path)) continue;
    any = true;
    if (std::error_code ec = RemoveEntry(path)) {
      Complain("Cannot delete " + Shown(folder, name) + ".");
      if (result.ok()) result = Status::FromError("cannot delete " + Shown(folder, name), ec);
    }
  }
  if (!any) {
    std::string shown = Shown(folder, pattern);
    return Complained("No file to delete matches " + shown + ".",
                      Status::Failed(FailureCause::kNoMatch,
                                     "cannot delete " + shown + ": no file matches"));
  }
  return result;
}

Status DeleteEachFile(std::string_view folder, std::string_view pattern) {
  std::string real = ResolveName(folder);
  Status result;
  for (const std::string& name : MatchingEntries(folder, pattern)) {
    std::string path = JoinPath(real, name);
    if (!IsFileEntry(path)) continue;
    if (std::error_code ec = RemoveEntry(path)) {
      Complain("Cannot delete " + Shown(folder, name) + ".");
      if (result.ok()) result = Status::FromError("cannot delete " + Shown(folder, name), ec);
    }
  }
  return result;
}

Status DeleteFile(std::string_view path) {
  // The usual case, a file under its exact name, costs one system call: the
  // call removes a file or a link (never a folder, never a link's target).
  // The folder maps notice the change by the folder's time.
  std::string shown(path);
#ifdef _WIN32
  const bool gone = _unlink(shown.c_str()) == 0;
#else
  const bool gone = ::unlink(shown.c_str()) == 0;
#endif
  if (gone) {
    CountFileDeleted();
    return Status();
  }
  std::string real = ResolveName(path);
  fs::file_status st = EntryStatus(real);
  if (!fs::exists(st)) {
    return Complained("Cannot delete " + shown + ": there is no such file.",
                      Status::Failed(FailureCause::kMissing,
                                     "cannot delete " + shown + ": there is no such file"));
  }
  if (fs::is_directory(st)) {
    return Complained("Cannot delete " + shown + ": it is a folder.",
                      Status::Failed(FailureCause::kFolder,
                                     "cannot delete " + shown + ": it is a folder"));
  }
  if (std::error_code ec = RemoveEntry(real)) {
    return Complained("Cannot delete " + shown + ".",
                      Status::FromError("cannot delete " + shown, ec));
  }
  return Status();
}

Status DeleteListedFile(std::string_view folder, std::string_view listed) {
  // The line must lie below the folder's own absolute path; every step below
  // it is looked up without regard to letter case (exact name first) and
  // must be a real folder, so nothing outside is reached through a link.
  std::string real = ResolveName(folder);
  std::string root = AbsoluteFolder(real);
  std::string shown(listed);
  auto refused = [&shown](const std::string& why) {
    return Complained("Cannot delete " + shown + (why.empty() ? "." : ": " + why + "."),
                      Status::Failed(FailureCause::kOther,
                                     "cannot delete " + shown + (why.empty() ? "" : ": " + why)));
  };
  if (folder.empty() || listed.size() <= root.size() + 1 ||
      !EqualsIgnoreCase(listed.substr(0, root.size()), root) ||
      !IsSeparator(listed[root.size()])) {
    return refused("it is not inside folder " + std::string(folder));
  }
  std::string at = real;
  std::string_view rest = listed.substr(root.size() + 1);
  for (;;) {
    size_t cut = 0;
    while (cut < rest.size() && !IsSeparator(rest[cut])) ++cut;
    std::string_view part = rest.substr(0, cut);
    if (part.empty() || part == "." || part == "..") return refused("");
    std::string next = JoinPath(at, part);
    if (!EntryExists(next)) {
      std::string found;
      if (!FindIgnoringCase(at, part, &found)) {
        return Complained("Cannot delete " + shown + ": there is no such file.",
                          Status::Failed(FailureCause::kMissing,
                                         "cannot delete " + shown + ": there is no such file"));
      }
      next = JoinPath(at, found);
    }
    if (cut == rest.size()) {
      if (IsRealFolder(next)) return Status();  // folders are left to "rd"
      if (std::error_code ec = RemoveEntry(next)) {
        return Complained("Cannot delete " + shown + ".",
                          Status::FromError("cannot delete " + shown, ec));
      }
      return Status();
    }
    if (!IsRealFolder(next)) return refused("");
    at = next;
    rest.remove_prefix(cut + 1);
  }
}

Status CopyFileTo(std::string_view src, std::string_view dst) {
  std::string real = ResolveName(src);
  std::string shown(src);
  std::error_code ec;
  if (!fs::is_regular_file(fs::status(PathOf(real), ec))) {
    return Complained("Cannot copy " + shown + ": there is no such file.",
                      Status::Failed(FailureCause::kMissing,
                                     "cannot copy " + shown + ": there is no such file"));
  }
  std::string target = ResolveName(dst);
  if (IsRealFolder(target)) {
    target = JoinPath(target, PathOf(real).filename().string());
  }
  Status copied = CopyBytes(real, target);
  if (!copied.ok()) {
    Complain("Cannot copy " + shown + " to " + std::string(dst) + ".");
  }
  return copied;
}

Status MoveFileTo(std::string_view src, std::string_view dst) {
  std::string real = ResolveName(src);
  std::string target = ResolveName(dst);
  std::string complaint =
      "Cannot move " + std::string(src) + " to " + std::string(dst) + ".";
  std::string what = "cannot move " + std::string(src) + " to " + std::string(dst);
  if (!IsFileEntry(real)) {
    return Complained(complaint, Status::Failed(FailureCause::kMissing,
                                                what + ": there is no such file"));
  }
  if (IsRealFolder(target)) {
    return Complained(complaint, Status::Failed(FailureCause::kFolder,
                                                what + ": a folder has that name"));
  }
  {
    bool existed = EntryExists(target);
    FolderChange from(real);
    FolderChange to(target);
    std::error_code ec;
    fs::rename(PathOf(real), PathOf(target), ec);
    if (!ec) {
      from.Removed(LeafOf(real));
      if (!existed) to.Added(LeafOf(target));
      return Status();
    }
  }
  Status copied = CopyBytes(real, target);
  if (!copied.ok()) return Complained(complaint, copied);
  // The copy stands in full; a source that cannot be removed only stays.
  RemoveEntry(real);
  return Status();
}

Status SortFile(const std::string& input, const std::string& output,
                bool ignore_case) {
  return SortLinesBounded(ResolveName(input), output, ignore_case);
}

Status FindExe(const std::string& input, const std::string& output, bool header) {
  LineWriter out;
  Status opened = OpenOutput(&out, output, false);
  if (!opened.ok()) return opened;
  LineReader in;
  if (!in.Open(ResolveName(input))) {
    out.Close();
    if (in.failed()) return in.status();
    return Complained("Cannot search " + input + ": there is no such file.",
                      Status::Failed(FailureCause::kMissing,
                                     "cannot search " + input + ": there is no such file"));
  }
  if (header) out.Line("---------- " + AsciiUpper(input));
  std::string_view line;
  while (in.Next(&line)) {
    if (ContainsIgnoreCase(line, ".exe")) out.Line(line);
  }
  out.Close();
  if (in.failed()) return in.status();
  return out.status();
}

Status WriteCurrentDir(const std::string& file) {
  LineWriter out;
  Status opened = OpenOutput(&out, file, false);
  if (!opened.ok()) return opened;
  std::error_code ec;
  out.Line(fs::current_path(ec).string());
  out.Close();
  return out.status();
}

Status Discard(const std::string& file) {
  LineWriter out;
  Status opened = OpenOutput(&out, file, false);
  if (!opened.ok()) return opened;
  out.Close();
  return out.status();
}

std::string ResolveName(std::string_view path) {
  std::string given(path);
#ifdef _WIN32
  return given;  // the file system ignores letter case itself
#else
  if (given.empty() || EntryExists(given)) return given;
  std::string out;
  size_t i = 0;
  while (i <= given.size()) {
    size_t j = given.find('/', i);
    if (j == std::string::npos) j = given.size();
    std::string_view part(given.data() + i, j - i);
    if (!part.empty() && part != "." && part != "..") {
      std::string next = out + std::string(part);
      if (!EntryExists(next)) {
        std::string found;
        if (!FindIgnoringCase(out.empty() ? "." : out, part, &found)) {
          return out + given.substr(i);  // the rest as given
        }
        next = out + found;
      }
      out = std::move(next);
    } else {
      out.append(part);
    }
    if (j == given.size()) break;
    out += '/';
    i = j + 1;
  }
  return out;
#endif
}

fs::path NativePath(std::string_view name) {
  if (name.empty()) return fs::path(".");
#ifdef _WIN32
  // The runtime would read narrow names in its own code page.
  int size = static_cast<int>(name.size());
  int n = MultiByteToWideChar(CP_UTF8, 0, name.data(), size, nullptr, 0);
  std::wstring wide(n > 0 ? static_cast<size_t>(n) : 0, L'\0');
  if (n > 0) {
    MultiByteToWideChar(CP_UTF8, 0, name.data(), size, wide.data(), n);
  }
  return fs::path(std::move(wide));
#else
  return fs::path(std::string(name));
#endif
}

bool IsFolder(std::string_view path) { return IsRealFolder(ResolveName(path)); }

void SetListedProgramName(std::string_view name) {
  g_listed_program = std::string(name);
}

}  // namespace docbase
