// Binary working files.
#include "common/binary_io.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/io.h"

namespace docbase {
namespace {

// Seeks with a 64-bit offset on both platforms, so offsets are not cut to a long; returns 0 on
// success.
int SeekTo(FILE* f, uint64_t offset) {
#ifdef _WIN32
  return _fseeki64(f, static_cast<long long>(offset), SEEK_SET);
#else
  return fseeko(f, static_cast<off_t>(offset), SEEK_SET);
#endif
}

}  // namespace

BinaryWriter::~BinaryWriter() {
  if (f_ != nullptr) std::fclose(f_);
}

bool BinaryWriter::Open(const std::string& path) {
  if (f_ != nullptr) std::fclose(f_);
  path_ = path;
  used_ = 0;
  flushed_ = 0;
  status_ = Status();
  f_ = OpenForWriting(path);
  if (f_ == nullptr) {
    Fail("create", errno);
    return false;
  }
  // The buffer is kept from an earlier Open and is allocated anew only after Close has freed it.
  if (!buf_) buf_.reset(new char[buffer_size_]);
  capacity_ = buffer_size_;
  return true;
}

void BinaryWriter::Fail(const char* what, int error) {
  if (status_.ok()) status_ = Status::FromErrno(std::string("cannot ") + what + " " + path_, error);
}

// After a failure, or with no file open, the buffered bytes are dropped but still added to
// flushed_, so offset() keeps advancing as if they had been written.
void BinaryWriter::Flush() {
  if (used_ == 0) return;
  if (f_ != nullptr && status_.ok()) {
    if (std::fwrite(buf_.get(), 1, used_, f_) != used_) Fail("write", errno);
    CountBytesWritten(used_);
  }
  flushed_ += used_;
  used_ = 0;
}

// Reached when `n` does not fit in the room left. Example with a 1 MiB buffer holding 900 KiB:
// writing 200 KiB flushes the 900 KiB and copies the 200 KiB to the buffer's front. A write of 1
// MiB or more skips the buffer.
void BinaryWriter::WriteSlow(const void* data, size_t n) {
  Flush();
  if (n >= capacity_) {
    if (f_ != nullptr && status_.ok()) {
      if (std::fwrite(data, 1, n, f_) != n) Fail("write", errno);
      CountBytesWritten(n);
    }
    flushed_ += n;
    return;
  }
  std::memcpy(buf_.get(), data, n);
  used_ = n;
}

Status BinaryWriter::Close() {
  Flush();
  if (f_ != nullptr) {
    if (std::fclose(f_) != 0) Fail("write", errno);
    f_ = nullptr;
  }
  buf_.reset();
  capacity_ = 0;
  return status_;
}

BinaryReader::~BinaryReader() { Close(); }

bool BinaryReader::Open(const std::string& path) {
  Close();
  path_ = path;
  status_ = Status();
  CountFileOpened();
  f_ = std::fopen(path.c_str(), "rb");
  if (f_ == nullptr) {
    Fail("read", errno);
    return false;
  }
  // Unbuffered, since Fill reads into buf_ itself.
  std::setvbuf(f_, nullptr, _IONBF, 0);
  Seek(0);
  return true;
}

void BinaryReader::Close() {
  if (f_ != nullptr) std::fclose(f_);
  f_ = nullptr;
  begin_ = end_ = 0;
  std::vector<char>().swap(buf_);
}

void BinaryReader::Fail(const char* what, int error) {
  if (status_.ok()) status_ = Status::FromErrno(std::string("cannot ") + what + " " + path_, error);
}

void BinaryReader::Seek(uint64_t offset, uint64_t limit) {
  begin_ = end_ = 0;
  pos_ = offset;
  remaining_ = limit;
}

// Each pass seeks to pos_ before reading, because ReadAt may have moved the file position between
// calls. Example: after Seek(100, 8), Fill(12) reads 8 bytes, then finds no room left in the
// limit. With 8 bytes already held it fails with EIO through CutShort; with nothing held it is a
// plain end.
bool BinaryReader::Fill(size_t need) {
  if (f_ == nullptr || !status_.ok()) return false;
  if (begin_ > 0) {
    std::memmove(buf_.data(), buf_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  // Grows to at least `need`, so one Read or View larger than the buffer still fits.
  if (buf_.size() < need) buf_.resize(std::max(need, buffer_size_));
  while (end_ < need) {
    size_t want = buf_.size() - end_;
    if (want > remaining_) want = static_cast<size_t>(remaining_);
    if (want == 0) {
      if (end_ > 0) CutShort();  // the end came inside the bytes asked for
      return false;
    }
    if (SeekTo(f_, pos_) != 0) {
      Fail("read", errno);
      return false;
    }
    size_t got = std::fread(buf_.data() + end_, 1, want, f_);
    if (got == 0) {
      if (std::ferror(f_)) Fail("read", errno);
      if (end_ > 0) CutShort();
      return false;
    }
    end_ += got;
    pos_ += got;
    remaining_ -= got;
  }
  return true;
}

bool BinaryReader::CutShort() {
  Fail("read", EIO);
  return false;
}

bool BinaryReader::Read(void* data, size_t n) {
  if (n == 0) return true;  // `data` may be an empty vector's null data()
  if (end_ - begin_ < n && !Fill(n)) return false;
  std::memcpy(data, buf_.data() + begin_, n);
  begin_ += n;
  return true;
}

bool BinaryReader::View(size_t n, std::string_view* out) {
  if (end_ - begin_ < n && !Fill(n)) return false;
  *out = std::string_view(buf_.data() + begin_, n);
  begin_ += n;
  return true;
}

bool BinaryReader::ReadAt(uint64_t offset, void* data, size_t n) {
  if (f_ == nullptr || !status_.ok()) return false;
  if (n == 0) return true;
  if (SeekTo(f_, offset) != 0) {
    Fail("read", errno);
    return false;
  }
  // A short read without a stream error means the file ended first, and it is reported as EIO.
  if (std::fread(data, 1, n, f_) != n) {
    if (std::ferror(f_)) Fail("read", errno);
    else Fail("read", EIO);
    return false;
  }
  return true;
}

}  // namespace docbase
