// Buffered line input and output: the reader ends a line at LF, CR LF or a
// lone CR with no length limit; the writer ends every line with CR LF. Both
// keep one large buffer and make no heap allocation per line once warm.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace docbase {

/// Reads a file line by line. A file that does not exist or cannot be opened
/// reads as empty. The view returned by Next stays valid until the next call.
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

 private:
  bool Fill();

  FILE* f_ = nullptr;
  bool owned_ = false;
  std::vector<char> buf_;
  size_t pos_ = 0;
  size_t end_ = 0;
  bool eof_ = true;
  bool skip_lf_ = false;
  bool failed_ = false;
  uint64_t lines_ = 0;  // lines since the last buffer fill, for the live count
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

  /// Creates (or empties) `path`, or appends to it when `append` is set.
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
};

/// The first write failure of the process, in the program's words ("cannot
/// write wrd_01.txt: No space left on device"), or empty.
const std::string& WriteError();
/// Records `message` as the write failure unless one is recorded already.
void RecordWriteError(const std::string& message);
void ClearWriteError();

/// Byte counters of all readers and writers, for the run statistics.
unsigned long long TotalBytesRead();
unsigned long long TotalBytesWritten();
void CountBytesWritten(unsigned long long n);

/// Reads a whole small file into `out`; false when it cannot be opened.
bool ReadSmallFile(const std::string& path, std::string* out);

}  // namespace docbase
