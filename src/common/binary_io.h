// Binary working files: written once through a large buffer, then read
// sequentially or at given offsets. Every failure is kept as a Status for
// the caller; bytes written count in the run statistics.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/status.h"

namespace docbase {

class BinaryWriter {
 public:
  /// The buffer of `buffer_size` bytes is held only while a file is open.
  explicit BinaryWriter(size_t buffer_size = 1 << 20) : buffer_size_(buffer_size) {}
  ~BinaryWriter();
  BinaryWriter(const BinaryWriter&) = delete;
  BinaryWriter& operator=(const BinaryWriter&) = delete;

  /// Creates or empties `path` (never through a symbolic link at its name).
  bool Open(const std::string& path);
  void Write(const void* data, size_t n) {
    if (n <= capacity_ - used_) {
      std::char_traits<char>::copy(buf_.get() + used_, static_cast<const char*>(data), n);
      used_ += n;
    } else {
      WriteSlow(data, n);
    }
  }
  void Put32(uint32_t v) { Write(&v, sizeof v); }
  /// Bytes written since Open (the offset of the next byte).
  uint64_t offset() const { return flushed_ + used_; }
  /// Flushes and closes; the first failure since Open, or success.
  Status Close();
  const Status& status() const { return status_; }

 private:
  void WriteSlow(const void* data, size_t n);
  void Flush();
  void Fail(const char* what, int error);

  FILE* f_ = nullptr;
  std::string path_;
  size_t buffer_size_;
  std::unique_ptr<char[]> buf_;
  size_t capacity_ = 0;  // buffer_size_ while open, else 0
  size_t used_ = 0;
  uint64_t flushed_ = 0;
  Status status_;
};

class BinaryReader {
 public:
  /// The buffer of `buffer_size` bytes (more for a longer read) is held only
  /// while a file is open.
  explicit BinaryReader(size_t buffer_size = 1 << 20) : buffer_size_(buffer_size) {}
  ~BinaryReader();
  BinaryReader(const BinaryReader&) = delete;
  BinaryReader& operator=(const BinaryReader&) = delete;

  bool Open(const std::string& path);
  void Close();
  /// Positions the sequential reading at `offset`, reading at most `limit`
  /// bytes from there.
  void Seek(uint64_t offset, uint64_t limit = UINT64_MAX);
  /// Reads exactly `n` bytes; false at the end (or on a failure: status(),
  /// which an end after part of the `n` bytes also is).
  bool Read(void* data, size_t n);
  bool Get32(uint32_t* v) { return Read(v, sizeof *v); }
  /// A view of the next `n` bytes, valid until the next call; false at the end.
  bool View(size_t n, std::string_view* out);
  /// Notes that the file ends inside a record: status() fails with EIO.
  /// Returns false, for a record reader to pass on.
  bool CutShort();
  /// Reads `n` bytes at `offset` without disturbing the sequential reading.
  bool ReadAt(uint64_t offset, void* data, size_t n);
  const Status& status() const { return status_; }

 private:
  bool Fill(size_t need);
  void Fail(const char* what, int error);

  FILE* f_ = nullptr;
  std::string path_;
  size_t buffer_size_;
  std::vector<char> buf_;
  size_t begin_ = 0, end_ = 0;
  uint64_t pos_ = 0;        // file offset of buf_[end_]
  uint64_t remaining_ = 0;  // bytes still allowed past pos_
  Status status_;
};

}  // namespace docbase
