// Blob stores: many byte strings (the pages of a run) kept one after another
// in one working file and read back by their numbers, so that a run needs
// two opens for all of them instead of one file per page.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/binary_io.h"
#include "common/status.h"

namespace docbase {

class BlobStore {
 public:
  explicit BlobStore(std::string path) : path_(std::move(path)) {}
  BlobStore(const BlobStore&) = delete;
  BlobStore& operator=(const BlobStore&) = delete;

  /// Creates or empties the file; forgets the blobs of an earlier Begin.
  Status Begin();
  /// Appends one blob; returns its number (0, 1, ...).
  uint32_t Add(std::string_view bytes);
  /// Flushes and closes the file; the first write failure, or success.
  Status End();
  size_t size() const { return ends_.size(); }
  uint64_t bytes() const { return ends_.empty() ? 0 : ends_.back(); }
  /// Writes the end offset of every blob, one decimal number a line, into
  /// `path`: what a reader of the kept working files needs to cut the file.
  Status WriteIndex(const std::string& path) const;
  /// Deletes the file; what cannot be deleted is left for the next run.
  void Remove();

  /// Reads blobs back in any order, through a file handle of its own (one
  /// reader per thread).
  class Reader {
   public:
    explicit Reader(const BlobStore& store) : store_(store), in_(64 * 1024) {}
    /// Replaces `*out` with blob `n`; false on a failure (status()).
    bool Read(uint32_t n, std::string* out);
    const Status& status() const { return in_.status(); }

   private:
    const BlobStore& store_;
    BinaryReader in_;
    bool opened_ = false;
  };

 private:
  std::string path_;
  BinaryWriter out_;
  std::vector<uint64_t> ends_;  // the end offset of each blob
};

}  // namespace docbase
