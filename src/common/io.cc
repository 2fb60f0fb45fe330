// Buffered line reader and CR LF line writer.
#include "common/io.h"

#include "common/live_count.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace docbase {
namespace {

std::mutex g_error_mutex;
std::string g_write_error;
std::atomic<unsigned long long> g_read_bytes{0};
std::atomic<unsigned long long> g_written_bytes{0};

}  // namespace

const std::string& WriteError() { return g_write_error; }

void RecordWriteError(const std::string& message) {
  std::lock_guard<std::mutex> lock(g_error_mutex);
  if (g_write_error.empty()) g_write_error = message;
}

void ClearWriteError() {
  std::lock_guard<std::mutex> lock(g_error_mutex);
  g_write_error.clear();
}

unsigned long long TotalBytesRead() { return g_read_bytes.load(); }
unsigned long long TotalBytesWritten() { return g_written_bytes.load(); }
void CountBytesWritten(unsigned long long n) { g_written_bytes += n; }

LineReader::LineReader(size_t buffer_size) : buf_(buffer_size) {}

LineReader::~LineReader() { Close(); }

bool LineReader::Open(const std::string& path) {
  Close();
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  std::setvbuf(f, nullptr, _IONBF, 0);
  Attach(f);
  owned_ = true;
  return true;
}

void LineReader::Attach(FILE* f) {
  Close();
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
    if (std::ferror(f_)) failed_ = true;
    eof_ = true;
    return false;
  }
  end_ += n;
  return true;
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
  // A symbolic link in the file's place is removed, never written through:
  // its target may lie outside the program folder.
  std::error_code ec;
  if (std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec))) {
    std::filesystem::remove(path, ec);
  }
  f_ = std::fopen(path.c_str(), append ? "ab" : "wb");
  if (f_ == nullptr) {
    Fail("create");
    return false;
  }
  std::setvbuf(f_, nullptr, _IONBF, 0);
  return true;
}

void LineWriter::Fail(const char* what) {
  if (!failed_) {
    RecordWriteError(std::string("cannot ") + what + " " + path_ + ": " +
                     std::strerror(errno));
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
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  char chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) out->append(chunk, n);
  g_read_bytes += out->size();
  std::fclose(f);
  return true;
}

}  // namespace docbase
