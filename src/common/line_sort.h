// A bounded-memory sort of a text file's lines: sorted runs in temporary
// files, then one k-way merge. Serves the interpreter's sort command; the
// run's own external sort with its visible chunk files is index/external_sort.
// The batch of lines and the merger of sorted files are shared by both.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/io.h"

namespace docbase {

/// Sorts the lines of `input` into `output` (CR LF line ends). Plain byte
/// order, or with `ignore_case` ASCII letters lower-cased first and plain
/// byte order deciding ties. Holds at most about `memory_bytes` of lines.
/// A missing input gives an empty output. False when a file could not be
/// written.
bool SortLinesBounded(const std::string& input, const std::string& output,
                      bool ignore_case, size_t memory_bytes = 64u << 20);

/// Compares two lines: plain byte order (bytes as unsigned values, a prefix
/// before the longer line), or with `ignore_case` the ASCII letters
/// lower-cased first and plain byte order deciding between lines that are
/// equal so. Negative, zero or positive.
int CompareLines(std::string_view a, std::string_view b, bool ignore_case);

/// Lines kept in one growing buffer and sorted as views into it. The buffer
/// is reused from batch to batch, so a steady stream of batches allocates
/// nothing once the largest batch has been seen.
class LineBatch {
 public:
  /// Appends a copy of `line`.
  void Add(std::string_view line) {
    starts_.push_back(text_.size());
    text_.append(line);
  }
  size_t lines() const { return starts_.size(); }
  /// Bytes of line text held, plus the bookkeeping per line.
  size_t bytes() const {
    return text_.size() + starts_.size() * (sizeof(size_t) + sizeof(std::string_view));
  }
  /// The lines in order; views valid until the next Add or Clear.
  const std::vector<std::string_view>& Sorted(bool ignore_case);
  /// Empties the batch, keeping its buffers.
  void Clear() {
    text_.clear();
    starts_.clear();
    views_.clear();
  }
  /// Empties the batch and gives its buffers back.
  void Release();

 private:
  std::string text_;
  std::vector<size_t> starts_;
  std::vector<std::string_view> views_;
};

/// Merges files whose lines are each in order into one stream of lines in
/// order. A binary heap over the files' current lines picks the next line,
/// so each line costs O(log k) comparisons; between equal lines the file
/// listed first goes first. A file that cannot be opened reads as empty.
class SortedLineMerger {
 public:
  SortedLineMerger() = default;
  SortedLineMerger(const SortedLineMerger&) = delete;
  SortedLineMerger& operator=(const SortedLineMerger&) = delete;

  /// Opens `paths`, each read through a buffer of `buffer_bytes` (it grows
  /// for a longer line). Returns how many could not be opened.
  size_t Open(const std::vector<std::string>& paths, bool ignore_case,
              size_t buffer_bytes);
  /// The next line in order; the view stays valid until the next call.
  /// False when every file is exhausted.
  bool Next(std::string_view* line);
  /// Closes every file.
  void Close();

 private:
  bool Less(unsigned a, unsigned b) const;
  void SiftDown(size_t at);

  std::vector<std::unique_ptr<LineReader>> readers_;
  std::vector<std::string_view> heads_;
  std::vector<unsigned> heap_;   // indices into readers_, smallest head first
  size_t buffer_bytes_ = 0;
  bool ignore_case_ = false;
  bool advance_top_ = false;     // the top's head was handed out last call
};

}  // namespace docbase
