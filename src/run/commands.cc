// The command layer: listings, md/rd/del/copy/rename, the sorts and the
// text-search tools, all in-process through std::filesystem and C stdio.
// Every command writes exactly the file its redirection names; a failed
// command prints one line on standard error (standard output flushed first,
// so that both keep their order in one file) and changes nothing else.
//
// Names found through listings are lower-cased by their callers, so every
// name that must already exist is looked up without regard to ASCII letter
// case, as a Windows file system would. Deleting never follows a symbolic
// link: the link itself is removed.
#include "run/commands.h"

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
#include "run/console.h"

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

/// Prints one line of our own about a failed command on standard error.
void Complain(const std::string& message) {
  std::fflush(stdout);
  std::fwrite(message.data(), 1, message.size(), stderr);
  std::fwrite("\r\n", 1, 2, stderr);
  std::fflush(stderr);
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
  f->valid = true;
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
/// the folder's map up to date.
bool RemoveEntry(const std::string& real) {
  FolderChange change(real);
  std::error_code ec;
  if (!fs::remove(PathOf(real), ec) || ec) return false;
  change.Removed(LeafOf(real));
  return true;
}

/// Opens the file that a command's "> listing" names, creating or emptying
/// it (or appending). A listing into a folder that does not exist is a failed
/// command.
bool OpenOutput(LineWriter* out, const std::string& listing, bool append) {
  size_t cut = listing.size();
  while (cut > 0 && !IsSeparator(listing[cut - 1])) --cut;
  std::string path = listing;
  if (cut > 0) {
    std::string folder =
        ResolveName(std::string_view(listing).substr(0, cut - 1));
    if (!IsRealFolder(folder.empty() ? std::string(1, kSeparator) : folder)) {
      Complain("Cannot write " + listing + ": the folder does not exist.");
      return false;
    }
    path = JoinPath(folder, std::string_view(listing).substr(cut));
  }
  return out->Open(path, append);
}

/// Opens a file by its file-system path (wide characters on Windows).
FILE* OpenPath(const fs::path& path, bool write) {
#ifdef _WIN32
  return _wfopen(path.c_str(), write ? L"wb" : L"rb");
#else
  return std::fopen(path.c_str(), write ? "wb" : "rb");
#endif
}

/// Copies the bytes of `src` onto `dst` (created or emptied) through one
/// large buffer; on failure `*ec` holds the cause. fs::copy_file reports a
/// copy that stops part of the way (a disk that fills up) as an I/O error,
/// which would send the user looking for the wrong fault; on Windows it
/// does not even replace a file. A file written over keeps its name, letter
/// case included, as it does under the interpreter's copy.
bool CopyFileBytes(const fs::path& src, const fs::path& dst, std::error_code* ec) {
  auto failed = [ec] {
    *ec = std::error_code(errno, std::generic_category());
    return false;
  };
  FILE* in = OpenPath(src, false);
  if (in == nullptr) return failed();
  FILE* out = OpenPath(dst, true);
  if (out == nullptr) {
    failed();
    std::fclose(in);
    return false;
  }
  std::vector<char> buf(256 * 1024);
  bool ok = true;
  size_t n;
  while (ok && (n = std::fread(buf.data(), 1, buf.size(), in)) > 0) {
    if (std::fwrite(buf.data(), 1, n, out) != n) ok = failed();
  }
  if (ok && std::ferror(in)) ok = failed();
  std::fclose(in);
  if (std::fclose(out) != 0 && ok) ok = failed();
  return ok;
}

/// Copies the bytes of `src` (a real name) onto `dst`, replacing a file or
/// a link there (a link is removed first, so that nothing is written through
/// it).
bool CopyBytes(const std::string& src, const std::string& dst) {
  std::error_code ec;
  fs::file_status st = EntryStatus(dst);
  if (fs::is_directory(st)) return false;
  if (fs::is_symlink(st) && !RemoveEntry(dst)) return false;
  bool existed = EntryExists(dst);
  FolderChange change(dst);
  if (!CopyFileBytes(PathOf(src), PathOf(dst), &ec)) {
    // A copy that could not be made (a full disk, a read-only folder) would
    // lose a file of the run: it ends the run like any failed write.
    RecordWriteError("cannot write " + dst + ": " + ec.message());
    return false;
  }
  if (!existed) change.Added(LeafOf(dst));
  CountBytesWritten(fs::file_size(PathOf(dst), ec));
  return true;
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
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(LowerByte(a[i]));
    unsigned char y = static_cast<unsigned char>(LowerByte(b[i]));
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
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
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) {
              return ListingLess(a, b);
            });
  return names;
}

void ListBare(std::string_view folder, std::string_view pattern,
              const std::string& listing, bool append) {
  // The listing file exists before the folder is read, so a listing of the
  // program folder names itself when it matches, as a redirection does.
  LineWriter out;
  if (!OpenOutput(&out, listing, append)) return;
  for (const std::string& name : MatchingEntries(folder, pattern)) {
    out.Line(name);
  }
  out.Close();
}

void ListFull(std::string_view folder, std::string_view pattern,
              const std::string& listing) {
  LineWriter out;
  if (!OpenOutput(&out, listing, false)) return;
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
}

void ListRecursive(std::string_view folder, const std::string& listing) {
  LineWriter out;
  if (!OpenOutput(&out, listing, false)) return;
  std::string real = ResolveName(folder);
  if (!folder.empty() && IsRealFolder(real)) {
    WriteRecursive(out, real, AbsoluteFolder(real));
  }
  out.Close();
}

void ShowBareListing(Console& console, std::string_view folder,
                     std::string_view pattern) {
  for (const std::string& name : MatchingEntries(folder, pattern)) {
    console.Line(name);
  }
}

void MakeFolder(std::string_view folder) {
  std::string real = ResolveName(folder);
  if (EntryExists(real)) {
    Complain("Cannot make folder " + std::string(folder) +
             ": it exists already.");
    return;
  }
  FolderChange change(real);
  std::error_code ec;
  if (!fs::create_directory(PathOf(real), ec) || ec) {
    Complain("Cannot make folder " + std::string(folder) + ".");
    return;
  }
  change.Added(LeafOf(real));
}

void RemoveFolder(std::string_view folder) {
  std::string real = ResolveName(folder);
  fs::file_status st = EntryStatus(real);
  std::error_code ec;
  bool removed = false;
  if (fs::is_symlink(st)) {
    removed = RemoveEntry(real);
  } else if (!fs::is_directory(st)) {
    Complain("Cannot remove folder " + std::string(folder) +
             ": there is no such folder.");
    return;
  } else if (!fs::is_empty(PathOf(real), ec)) {
    Complain("Cannot remove folder " + std::string(folder) +
             ": it is not empty.");
    return;
  } else {
    removed = RemoveEntry(real);
  }
  if (!removed) Complain("Cannot remove folder " + std::string(folder) + ".");
}

void DeleteFiles(std::string_view folder, std::string_view pattern) {
  std::string real = ResolveName(folder);
  if (!folder.empty() && !IsRealFolder(real)) {
    Complain("Cannot delete " + Shown(folder, pattern) +
             ": the folder does not exist.");
    return;
  }
  bool any = false;
  for (const std::string& name : MatchingEntries(folder, pattern)) {
    std::string path = JoinPath(real, name);
    if (!IsFileEntry(path)) continue;
    any = true;
    if (!RemoveEntry(path)) {
      Complain("Cannot delete " + Shown(folder, name) + ".");
    }
  }
  if (!any)
    Complain("No file to delete matches " + Shown(folder, pattern) + ".");
}

void DeleteEachFile(std::string_view folder, std::string_view pattern) {
  std::string real = ResolveName(folder);
  for (const std::string& name : MatchingEntries(folder, pattern)) {
    std::string path = JoinPath(real, name);
    if (!IsFileEntry(path)) continue;
    if (!RemoveEntry(path)) {
      Complain("Cannot delete " + Shown(folder, name) + ".");
    }
  }
}

void DeleteFile(std::string_view path) {
  // The usual case, a file under its exact name, costs one system call: the
  // call removes a file or a link (never a folder, never a link's target).
  // The folder maps notice the change by the folder's time.
  {
    std::string exact(path);
#ifdef _WIN32
    if (_unlink(exact.c_str()) == 0) return;
#else
    if (::unlink(exact.c_str()) == 0) return;
#endif
  }
  std::string real = ResolveName(path);
  fs::file_status st = EntryStatus(real);
  if (!fs::exists(st)) {
    Complain("Cannot delete " + std::string(path) + ": there is no such file.");
    return;
  }
  if (fs::is_directory(st)) {
    Complain("Cannot delete " + std::string(path) + ": it is a folder.");
    return;
  }
  if (!RemoveEntry(real)) {
    Complain("Cannot delete " + std::string(path) + ".");
  }
}

void DeleteListedFile(std::string_view folder, std::string_view listed) {
  // The line must lie below the folder's own absolute path; every step below
  // it is looked up without regard to letter case (exact name first) and
  // must be a real folder, so nothing outside is reached through a link.
  std::string real = ResolveName(folder);
  std::string root = AbsoluteFolder(real);
  if (folder.empty() || listed.size() <= root.size() + 1 ||
      !EqualsIgnoreCase(listed.substr(0, root.size()), root) ||
      !IsSeparator(listed[root.size()])) {
    Complain("Cannot delete " + std::string(listed) +
             ": it is not inside folder " + std::string(folder) + ".");
    return;
  }
  std::string at = real;
  std::string_view rest = listed.substr(root.size() + 1);
  for (;;) {
    size_t cut = 0;
    while (cut < rest.size() && !IsSeparator(rest[cut])) ++cut;
    std::string_view part = rest.substr(0, cut);
    if (part.empty() || part == "." || part == "..") {
      Complain("Cannot delete " + std::string(listed) + ".");
      return;
    }
    std::string next = JoinPath(at, part);
    if (!EntryExists(next)) {
      std::string found;
      if (!FindIgnoringCase(at, part, &found)) {
        Complain("Cannot delete " + std::string(listed) +
                 ": there is no such file.");
        return;
      }
      next = JoinPath(at, found);
    }
    if (cut == rest.size()) {
      if (IsRealFolder(next)) return;  // folders are left to "rd"
      if (!RemoveEntry(next)) {
        Complain("Cannot delete " + std::string(listed) + ".");
      }
      return;
    }
    if (!IsRealFolder(next)) {
      Complain("Cannot delete " + std::string(listed) + ".");
      return;
    }
    at = next;
    rest.remove_prefix(cut + 1);
  }
}

void CopyFiles(std::string_view folder, std::string_view pattern,
               std::string_view dest) {
  std::string real = ResolveName(folder);
  std::string real_dest = ResolveName(dest);
  if (!IsRealFolder(real_dest.empty() ? "." : real_dest)) {
    Complain("Cannot copy into " + std::string(dest) +
             ": the folder does not exist.");
    return;
  }
  bool any = false;
  for (const std::string& name : MatchingEntries(folder, pattern)) {
    std::string src = JoinPath(real, name);
    std::error_code ec;
    if (!fs::is_regular_file(fs::status(PathOf(src), ec))) continue;
    any = true;
    std::string dst = JoinPath(real_dest, name);
    std::string found;
    if (!EntryExists(dst) &&
        FindIgnoringCase(real_dest.empty() ? "." : real_dest, name, &found)) {
      dst = JoinPath(real_dest, found);
    }
    if (!CopyBytes(src, dst)) {
      Complain("Cannot copy " + Shown(folder, name) + " into " +
               std::string(dest) + ".");
    }
  }
  if (!any) Complain("No file to copy matches " + Shown(folder, pattern) + ".");
}

bool CopyFileTo(std::string_view src, std::string_view dst) {
  std::string real = ResolveName(src);
  std::error_code ec;
  if (!fs::is_regular_file(fs::status(PathOf(real), ec))) {
    Complain("Cannot copy " + std::string(src) + ": there is no such file.");
    return false;
  }
  std::string target = ResolveName(dst);
  if (IsRealFolder(target)) {
    target = JoinPath(target, PathOf(real).filename().string());
  }
  if (!CopyBytes(real, target)) {
    Complain("Cannot copy " + std::string(src) + " to " + std::string(dst) +
             ".");
    return false;
  }
  return true;
}

void RenameFile(std::string_view folder, std::string_view old_name,
                std::string_view new_name) {
  std::string real_folder = ResolveName(folder);
  std::string old_path = ResolveName(JoinPath(folder, old_name));
  std::string shown = Shown(folder, old_name);
  if (!EntryExists(old_path)) {
    Complain("Cannot rename " + shown + ": there is no such file.");
    return;
  }
  for (char c : new_name) {
    if (IsSeparator(c)) {
      Complain("Cannot rename " + shown + ": the new name holds a folder.");
      return;
    }
  }
  std::string found;
  if (new_name.empty() || EntryExists(JoinPath(real_folder, new_name)) ||
      FindIgnoringCase(real_folder.empty() ? "." : real_folder, new_name,
                       &found)) {
    Complain("Cannot rename " + shown + ": " + std::string(new_name) +
             " exists already.");
    return;
  }
  std::string new_path = JoinPath(real_folder, new_name);
  FolderChange change(new_path);
  std::error_code ec;
  fs::rename(PathOf(old_path), PathOf(new_path), ec);
  if (ec) {
    Complain("Cannot rename " + shown + ".");
    return;
  }
  change.Removed(LeafOf(old_path));
  change.Added(new_name);
}

bool MoveFileTo(std::string_view src, std::string_view dst) {
  std::string real = ResolveName(src);
  std::string target = ResolveName(dst);
  if (!IsFileEntry(real) || IsRealFolder(target)) {
    Complain("Cannot move " + std::string(src) + " to " + std::string(dst) +
             ".");
    return false;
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
      return true;
    }
  }
  if (CopyBytes(real, target)) {
    RemoveEntry(real);
    return true;
  }
  Complain("Cannot move " + std::string(src) + " to " + std::string(dst) + ".");
  return false;
}

bool LinkOrCopy(std::string_view src, std::string_view dst) {
  std::string real = ResolveName(src);
  std::string target = ResolveName(dst);
  std::error_code ec;
  if (!fs::is_regular_file(fs::status(PathOf(real), ec)) ||
      IsRealFolder(target)) {
    Complain("Cannot copy " + std::string(src) + " to " + std::string(dst) +
             ".");
    return false;
  }
  if (EntryExists(target) && !RemoveEntry(target)) {
    Complain("Cannot replace " + std::string(dst) + ".");
    return false;
  }
#ifndef _WIN32
  // Windows gets a copy: there no name of a file can be removed while the
  // file is open under another, so a writer that removes a linked name
  // before writing it anew would empty the file under its reader.
  {
    FolderChange change(target);
    fs::create_hard_link(PathOf(real), PathOf(target), ec);
    if (!ec) {
      change.Added(LeafOf(target));
      return true;
    }
  }
#endif
  if (CopyBytes(real, target)) return true;
  Complain("Cannot copy " + std::string(src) + " to " + std::string(dst) + ".");
  return false;
}

void SortFile(const std::string& input, const std::string& output,
              bool ignore_case) {
  SortLinesBounded(ResolveName(input), output, ignore_case);
}

void FindExe(const std::string& input, const std::string& output, bool header) {
  LineWriter out;
  if (!OpenOutput(&out, output, false)) return;
  LineReader in;
  if (!in.Open(ResolveName(input))) {
    out.Close();
    Complain("Cannot search " + input + ": there is no such file.");
    return;
  }
  if (header) out.Line("---------- " + AsciiUpper(input));
  std::string_view line;
  while (in.Next(&line)) {
    if (ContainsIgnoreCase(line, ".exe")) out.Line(line);
  }
  out.Close();
}

void WriteCurrentDir(const std::string& file) {
  LineWriter out;
  if (!OpenOutput(&out, file, false)) return;
  std::error_code ec;
  out.Line(fs::current_path(ec).string());
  out.Close();
}

void Discard(const std::string& file) {
  LineWriter out;
  if (OpenOutput(&out, file, false)) out.Close();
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
