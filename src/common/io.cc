// Buffered line reader and CR LF line writer.
#include "common/io.h"

#include "common/live_count.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace docbase {
namespace {

std::mutex g_error_mutex;
std::string g_write_error;
FailureCause g_write_error_cause = FailureCause::kOther;
std::atomic<unsigned long long> g_read_bytes{0};
std::atomic<unsigned long long> g_written_bytes{0};
std::atomic<unsigned long long> g_files_opened{0};
std::atomic<unsigned long long> g_files_deleted{0};

}  // namespace

const std::string& WriteError() { return g_write_error; }

FailureCause WriteErrorCause() { return g_write_error_cause; }

void RecordWriteError(const std::string& message) {
  RecordFailure(Status::Failed(FailureCause::kOther, message));
}

bool RunFailed() {
  std::lock_guard<std::mutex> lock(g_error_mutex);
  return !g_write_error.empty();
}

void RecordFailure(const Status& status) {
  if (status.ok()) return;
  std::lock_guard<std::mutex> lock(g_error_mutex);
  if (!g_write_error.empty()) return;
  g_write_error = status.message();
  g_write_error_cause = status.cause();
}

void ClearWriteError() {
  std::lock_guard<std::mutex> lock(g_error_mutex);
  g_write_error.clear();
  g_write_error_cause = FailureCause::kOther;
}

namespace {

#ifdef _WIN32
// The errno value that stands nearest to a Windows error code, so that the
// message and the advice name the real cause (the C runtime would call a
// name that is too long "No such file or directory").
int ErrnoOfWindowsError(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EACCES;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
#ifdef ERROR_DISK_QUOTA_EXCEEDED
    case ERROR_DISK_QUOTA_EXCEEDED:
#endif
      return ENOSPC;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
      return EINVAL;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    default:
      return EIO;
  }
}

HANDLE CreateNoFollow(const std::string& path, DWORD disposition) {
  return CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, disposition,
                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT |
                         FILE_FLAG_BACKUP_SEMANTICS,
                     nullptr);
}
HANDLE CreateNoFollow(const std::wstring& path, DWORD disposition) {
  return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, disposition,
                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT |
                         FILE_FLAG_BACKUP_SEMANTICS,
                     nullptr);
}
BOOL RemoveLink(const std::string& path, bool folder) {
  return folder ? RemoveDirectoryA(path.c_str()) : DeleteFileA(path.c_str());
}
BOOL RemoveLink(const std::wstring& path, bool folder) {
  return folder ? RemoveDirectoryW(path.c_str()) : DeleteFileW(path.c_str());
}

// The file is opened itself, never a link's target (the reparse point is
// opened as it stands); a link found so is removed and the file made anew,
// where CREATE_NEW refuses a link planted meanwhile. Only then is an
// existing file emptied.
template <typename Path>
FILE* OpenForWritingImpl(const Path& path, bool append) {
  CountFileOpened();
  auto fail = [](DWORD error) -> FILE* {
    errno = ErrnoOfWindowsError(error);
    return nullptr;
  };
  HANDLE h = CreateNoFollow(path, OPEN_ALWAYS);
  if (h == INVALID_HANDLE_VALUE) return fail(GetLastError());
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(h, &info)) {
    DWORD error = GetLastError();
    CloseHandle(h);
    return fail(error);
  }
  if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    CloseHandle(h);
    if (!RemoveLink(path, (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)) {
      return fail(GetLastError());
    }
    h = CreateNoFollow(path, CREATE_NEW);
    if (h == INVALID_HANDLE_VALUE) return fail(GetLastError());
  } else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    CloseHandle(h);
    errno = EISDIR;
    return nullptr;
  }
  if (append) {
    LARGE_INTEGER zero = {};
    SetFilePointerEx(h, zero, nullptr, FILE_END);
  } else if (!SetEndOfFile(h)) {
    DWORD error = GetLastError();
    CloseHandle(h);
    return fail(error);
  }
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h),
                           _O_WRONLY | _O_BINARY | (append ? _O_APPEND : 0));
  if (fd < 0) {
    CloseHandle(h);
    errno = EMFILE;
    return nullptr;
  }
  FILE* f = _fdopen(fd, append ? "ab" : "wb");
  if (f == nullptr) {
    int error = errno;
    _close(fd);
    errno = error;
  }
  return f;
}
#endif

}  // namespace

#ifdef _WIN32
FILE* OpenForWriting(const std::string& path, bool append) {
  return OpenForWritingImpl(path, append);
}
FILE* OpenForWriting(const std::wstring& path, bool append) {
  return OpenForWritingImpl(path, append);
}
#else
FILE* OpenForWriting(const std::string& path, bool append) {
  CountFileOpened();
  const int mode = O_WRONLY | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
  int fd = ::open(path.c_str(), mode | O_CREAT | O_NOFOLLOW, 0666);
  // O_NOFOLLOW refuses a link at the name (ELOOP; EMLINK on some systems)
  // before anything is opened or emptied. The link goes, and the file is
  // made anew; O_EXCL refuses a link planted meanwhile.
  if (fd < 0 && (errno == ELOOP || errno == EMLINK)) {
    int refusal = errno;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      errno = refusal;
      return nullptr;
    }
    if (::unlink(path.c_str()) != 0) return nullptr;
    fd = ::open(path.c_str(), mode | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
  }
  if (fd < 0) return nullptr;
  FILE* f = ::fdopen(fd, append ? "ab" : "wb");
  if (f == nullptr) {
    int error = errno;
    ::close(fd);
    errno = error;
  }
  return f;
}
#endif

unsigned long long TotalBytesRead() { return g_read_bytes.load(); }
unsigned long long TotalBytesWritten() { return g_written_bytes.load(); }
void CountBytesWritten(unsigned long long n) { g_written_bytes += n; }
void CountBytesRead(unsigned long long n) { g_read_bytes += n; }
void CountFileOpened() { ++g_files_opened; }
void CountFileDeleted() { ++g_files_deleted; }
unsigned long long TotalFilesOpened() { return g_files_opened.load(); }
unsigned long long TotalFilesDeleted() { return g_files_deleted.load(); }

bool RemoveWorkFile(const std::string& path) {
  if (std::remove(path.c_str()) != 0) return false;
  CountFileDeleted();
  return true;
}

LineReader::LineReader(size_t buffer_size) : buf_(buffer_size) {}

LineReader::~LineReader() { Close(); }

bool LineReader::Open(const std::string& path) {
  Close();
  path_ = path;
  failed_ = false;
  status_ = Status();
  CountFileOpened();
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    // A missing file reads as empty; any other cause is a failed read.
    if (errno != ENOENT && errno != ENOTDIR) Failed(errno);
    return false;
  }
  std::setvbuf(f, nullptr, _IONBF, 0);
  Attach(f);
  path_ = path;
  owned_ = true;
  return true;
}

void LineReader::Attach(FILE* f) {
  Close();
  path_.clear();
  status_ = Status();
  f_ = f;
  owned_ = false;
  pos_ = end_ = 0;
  eof_ = false;
  skip_lf_ = false;
  failed_ = false;
}

void LineReader::Close() {
  if (f_ != nullptr && owned_) std::fclose(f_);
  f_ = nullptr;
  owned_ = false;
  pos_ = end_ = 0;
  eof_ = true;
  skip_lf_ = false;
}

// Moves the unread bytes to the front and reads more behind them, growing the
// buffer when a single line fills it. False when nothing more could be read.
bool LineReader::Fill() {
  if (eof_) return false;
  if (pos_ > 0) {
    std::memmove(buf_.data(), buf_.data() + pos_, end_ - pos_);
    end_ -= pos_;
    pos_ = 0;
  }
  if (end_ == buf_.size()) buf_.resize(buf_.size() * 2);
  LiveCountAdd(lines_);
  lines_ = 0;
  size_t n = std::fread(buf_.data() + end_, 1, buf_.size() - end_, f_);
  g_read_bytes += n;
  if (n == 0) {
    if (std::ferror(f_)) Failed(errno);
    eof_ = true;
    return false;
  }
  end_ += n;
  return true;
}

// A failed read ends the reading; unless the caller handles it, it also
// ends the run, so that a list cut short never passes for a whole one.
void LineReader::Failed(int error) {
  failed_ = true;
  status_ = Status::FromErrno(
      "cannot read " + (path_.empty() ? std::string("a stream") : path_), error);
  if (record_failures_) RecordFailure(status_);
  errno = error;  // for a caller that names the cause itself
}

bool LineReader::Next(std::string_view* line) {
  if (f_ == nullptr) return false;
  if (skip_lf_) {
    if (pos_ == end_) Fill();
    if (pos_ < end_ && buf_[pos_] == '\n') ++pos_;
    skip_lf_ = false;
  }
  size_t scanned = pos_;
  for (;;) {
    const char* base = buf_.data();
    const char* start = base + scanned;
    size_t avail = end_ - scanned;
    const char* lf = static_cast<const char*>(std::memchr(start, '\n', avail));
    size_t limit = lf ? static_cast<size_t>(lf - start) : avail;
    const char* cr = static_cast<const char*>(std::memchr(start, '\r', limit));
    const char* term = cr ? cr : lf;
    if (term != nullptr) {
      size_t at = static_cast<size_t>(term - base);
      *line = std::string_view(base + pos_, at - pos_);
      pos_ = at + 1;
      ++lines_;
      if (*term == '\r') {
        if (pos_ < end_) {
          if (buf_[pos_] == '\n') ++pos_;
        } else {
          skip_lf_ = true;
        }
      }
      return true;
    }
    size_t consumed = end_ - pos_;
    if (!Fill()) {
      if (pos_ == end_) return false;
      *line = std::string_view(buf_.data() + pos_, end_ - pos_);
      pos_ = end_;
      return true;
    }
    scanned = pos_ + consumed;
  }
}

LineWriter::LineWriter(size_t buffer_size) : buf_(buffer_size) {}

LineWriter::~LineWriter() { Close(); }

bool LineWriter::Open(const std::string& path, bool append) {
  Close();
  path_ = path;
  used_ = 0;
  flushed_ = 0;
  failed_ = false;
  status_ = Status();
  // A symbolic link in the file's place is removed, never written through:
  // its target may lie outside the program folder.
  f_ = OpenForWriting(path, append);
  if (f_ == nullptr) {
    Fail("create");
    return false;
  }
  std::setvbuf(f_, nullptr, _IONBF, 0);
  return true;
}

void LineWriter::Fail(const char* what) {
  if (!failed_) {
    status_ = Status::FromErrno(std::string("cannot ") + what + " " + path_, errno);
    RecordFailure(status_);
  }
  failed_ = true;
}

void LineWriter::Flush() {
  if (used_ == 0) return;
  if (f_ != nullptr && !failed_) {
    if (std::fwrite(buf_.data(), 1, used_, f_) != used_) Fail("write");
  }
  g_written_bytes += used_;
  flushed_ += used_;
  used_ = 0;
}

void LineWriter::WriteSlow(std::string_view s) {
  while (!s.empty()) {
    if (used_ == buf_.size()) Flush();
    size_t n = std::min(s.size(), buf_.size() - used_);
    std::char_traits<char>::copy(buf_.data() + used_, s.data(), n);
    used_ += n;
    s.remove_prefix(n);
  }
}

bool LineWriter::Close() {
  if (f_ == nullptr) {
    used_ = 0;
    return !failed_;
  }
  Flush();
  if (std::fclose(f_) != 0) Fail("write");
  f_ = nullptr;
  return !failed_;
}

bool ReadSmallFile(const std::string& path, std::string* out) {
  out->clear();
  CountFileOpened();
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  char chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) out->append(chunk, n);
  g_read_bytes += out->size();
  std::fclose(f);
  return true;
}

Status ReadLines(const std::string& path, std::vector<std::string>* lines) {
  lines->clear();
  LineReader in;
  in.Open(path);
  std::string_view line;
  while (in.Next(&line)) lines->emplace_back(line);
  return in.status();
}

}  // namespace docbase
