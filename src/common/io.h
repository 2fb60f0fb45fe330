// Buffered line input and output: the reader ends a line at LF, CR LF or a
// lone CR with no length limit; the writer ends every line with CR LF. Both
// keep one large buffer and make no heap allocation per line once warm.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/status.h"

namespace docbase {

/// Reads a file line by line. A file that does not exist reads as empty. A
/// read that fails, or an open that fails for another reason than a missing
/// file, is recorded as the run's failure (see RecordFailure) unless the
/// caller handles failures itself; either way the reader then reads as ended
/// and failed() is set. The view returned by Next stays valid until the next
/// call.
class LineReader {
 public:
  explicit LineReader(size_t buffer_size = 256 * 1024);
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  /// Opens `path`; false when it cannot be opened (the reader is then empty).
  bool Open(const std::string& path);
  /// Reads from an already open stream (not closed by the reader).
  void Attach(FILE* f);
  void Close();
  /// The next line without its terminator; false at the end of the file.
  bool Next(std::string_view* line);
  /// True when a read failed (as opposed to the end of the file).
  bool failed() const { return failed_; }
  /// The failure since Open, or success.
  const Status& status() const { return status_; }
  /// With `on` false, failures are left to the caller, who checks failed()
  /// (an unreadable text gets an empty page); they no longer end the run.
  void set_record_failures(bool on) { record_failures_ = on; }

 private:
  bool Fill();
  void Failed(int error);

  FILE* f_ = nullptr;
  std::string path_;
  bool record_failures_ = true;
  bool owned_ = false;
  std::vector<char> buf_;
  size_t pos_ = 0;
  size_t end_ = 0;
  bool eof_ = true;
  bool skip_lf_ = false;
  bool failed_ = false;
  Status status_;
  uint64_t lines_ = 0;  // lines since the last buffer fill, for the live count
};

/// Lines of bytes held in memory, cut as LineReader cuts a file: a line ends
/// at LF, CR LF or a lone CR; a last line without its end is a line. The
/// views point into the bytes. The next CR and the next LF are each looked
/// for once, so every byte is passed over once whatever the line ends.
class LineCursor {
 public:
  explicit LineCursor(std::string_view bytes) : rest_(bytes), lf_(Find('\n')), cr_(Find('\r')) {}
  bool Next(std::string_view* line) {
    if (rest_.empty()) return false;
    if (lf_ < pos_) lf_ = Find('\n');
    if (cr_ < pos_) cr_ = Find('\r');
    size_t end = lf_ < cr_ ? lf_ : cr_;
    *line = rest_.substr(pos_, end - pos_);
    if (end == rest_.size()) {
      rest_ = std::string_view();
      return true;
    }
    pos_ = end + 1;
    if (end == cr_ && pos_ < rest_.size() && rest_[pos_] == '\n') ++pos_;
    if (pos_ == rest_.size()) rest_ = std::string_view();
    return true;
  }

 private:
  // The offset of the next `c` at or after pos_; the size when there is none.
  size_t Find(char c) const {
    if (pos_ >= rest_.size()) return rest_.size();
    const void* at = std::memchr(rest_.data() + pos_, c, rest_.size() - pos_);
    return at != nullptr ? static_cast<size_t>(static_cast<const char*>(at) - rest_.data())
                         : rest_.size();
  }

  std::string_view rest_;
  size_t pos_ = 0;
  size_t lf_, cr_;  // looked for again once pos_ has passed them
};

/// Writes a file through one large buffer. Any failure (open, write, close)
/// is recorded once in the process-wide write error, which the run driver
/// reports; later writes to a failed writer are dropped.
class LineWriter {
 public:
  explicit LineWriter(size_t buffer_size = 256 * 1024);
  ~LineWriter();
  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;

  /// Creates (or empties) `path`, or appends to it when `append` is set;
  /// never through a symbolic link at its name (see OpenForWriting).
  bool Open(const std::string& path, bool append = false);
  bool is_open() const { return f_ != nullptr; }
  void Write(std::string_view s) {
    if (s.size() <= buf_.size() - used_) {
      std::char_traits<char>::copy(buf_.data() + used_, s.data(), s.size());
      used_ += s.size();
    } else {
      WriteSlow(s);
    }
  }
  void Write(char c) {
    if (used_ == buf_.size()) Flush();
    buf_[used_++] = c;
  }
  /// Writes the CR LF that ends a line.
  void EndLine() { Write(std::string_view("\r\n", 2)); }
  /// Writes `s` as one whole line.
  void Line(std::string_view s) {
    Write(s);
    EndLine();
  }
  /// Flushes and closes; false when anything failed since Open.
  bool Close();
  /// Bytes handed to the writer since Open.
  unsigned long long bytes() const { return flushed_ + used_; }
  const std::string& path() const { return path_; }
  /// The first failure since Open, or success.
  const Status& status() const { return status_; }

 private:
  void WriteSlow(std::string_view s);
  void Flush();
  void Fail(const char* what);

  FILE* f_ = nullptr;
  std::string path_;
  std::vector<char> buf_;
  size_t used_ = 0;
  unsigned long long flushed_ = 0;
  bool failed_ = false;
  Status status_;
};

/// Creates or empties `path` for writing, or opens it for appending, without
/// following a symbolic link at its name: a link there is removed and the
/// file made anew in its place, in one step that a link planted meanwhile
/// cannot redirect (its target, perhaps outside the program folder, is never
/// written). Null with errno set when the file cannot be opened.
FILE* OpenForWriting(const std::string& path, bool append = false);
#ifdef _WIN32
/// The same for a wide-character path.
FILE* OpenForWriting(const std::wstring& path, bool append = false);
#endif

/// The first failure of the process that ends the run (a failed write or
/// read, or a command whose failure would lose data), in the program's words
/// ("cannot write i_1.htm: No space left on device"), or empty.
const std::string& WriteError();
/// The cause of that failure, for the advice shown with it.
FailureCause WriteErrorCause();
/// Records `message` as the run's failure unless one is recorded already.
void RecordWriteError(const std::string& message);
/// Records a failed status as the run's failure unless one is recorded
/// already; a successful one changes nothing.
void RecordFailure(const Status& status);
void ClearWriteError();
/// Whether a failure is recorded; safe to ask from any thread.
bool RunFailed();

/// Byte counters of all readers and writers, for the run statistics.
unsigned long long TotalBytesRead();
unsigned long long TotalBytesWritten();
void CountBytesWritten(unsigned long long n);
void CountBytesRead(unsigned long long n);
/// Counters of the files opened (every attempt) and deleted, for the run
/// statistics.
void CountFileOpened();
void CountFileDeleted();
unsigned long long TotalFilesOpened();
unsigned long long TotalFilesDeleted();
/// Deletes a working file and counts it; false when it could not be deleted
/// (it is then left for the next run).
bool RemoveWorkFile(const std::string& path);

/// Reads a whole small file into `out`; false when it cannot be opened.
bool ReadSmallFile(const std::string& path, std::string* out);

/// Reads every line of `path` into `lines` (a missing file has none). A read
/// that fails leaves the lines before it and returns the failure, which is
/// also the run's (see LineReader).
Status ReadLines(const std::string& path, std::vector<std::string>* lines);

}  // namespace docbase
