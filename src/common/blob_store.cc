// Blob stores: one working file, the end offset of each blob in memory.
#include "common/blob_store.h"

#include <cerrno>
#include <cstdio>

#include "common/io.h"

namespace docbase {

Status BlobStore::Begin() {
  ends_.clear();
  out_.Open(path_);
  return out_.status();
}

uint32_t BlobStore::Add(std::string_view bytes) {
  out_.Write(bytes.data(), bytes.size());
  // ends_ keeps running totals: blobs of 3, 0 and 5 bytes give ends 3, 3 and 8. So blob n spans
  // from ends_[n-1] (0 for the first) to ends_[n].
  ends_.push_back(bytes.size() + (ends_.empty() ? 0 : ends_.back()));
  return static_cast<uint32_t>(ends_.size() - 1);
}

Status BlobStore::End() {
  return out_.Close();
}

Status BlobStore::WriteIndex(const std::string& path) const {
  LineWriter out(64 * 1024);
  out.Open(path);
  std::string number;
  for (uint64_t end : ends_) {
    number = std::to_string(end);
    out.Line(number);
  }
  out.Close();
  return out.status();
}

void BlobStore::Remove() {
  RemoveWorkFile(path_);
}

// A number past the last blob returns false without setting a failure status. The file is opened
// on the first read only, and an empty blob is returned without touching it.
bool BlobStore::Reader::Read(uint32_t n, std::string* out) {
  out->clear();
  if (n >= store_.ends_.size()) return false;
  if (!opened_) {
    opened_ = true;
    if (!in_.Open(store_.path_)) return false;
  }
  uint64_t start = n == 0 ? 0 : store_.ends_[n - 1];
  size_t size = static_cast<size_t>(store_.ends_[n] - start);
  if (size == 0) return true;
  out->resize(size);
  if (!in_.ReadAt(start, out->data(), size)) return false;
  CountBytesRead(size);
  return true;
}

}  // namespace docbase
