// A bounded-memory sort of a text file's lines: sorted runs in temporary
// files, then one k-way merge. Serves the interpreter's sort command.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/io.h"

namespace docbase {

/// Sorts the lines of `input` into `output` (CR LF line ends). Plain byte
/// order, or with `ignore_case` ASCII letters lower-cased first and plain
/// byte order deciding ties. Holds at most about `memory_bytes` of lines.
/// A missing input gives an empty output. Fails when a file could not be
/// read or written (a failure that is also recorded as the run's).
Status SortLinesBounded(const std::string& input, const std::string& output,
                      bool ignore_case, size_t memory_bytes = 64u << 20);

/// Compares two lines: plain byte order (bytes as unsigned values, a prefix
/// before the longer line), or with `ignore_case` the ASCII letters
/// lower-cased first and plain byte order deciding between lines that are
/// equal so. Negative, zero or positive.
int CompareLines(std::string_view a, std::string_view b, bool ignore_case);

/// Lines kept in blocks of memory and put in order by index. Blocks never
/// move once filled (no copy as the batch grows) and are reused from batch
/// to batch, so a steady stream of batches allocates nothing once the
/// largest batch has been seen.
class LineBatch {
 public:
  /// Appends a copy of `line`. REQUIRES: lines() < 2^32.
  void Add(std::string_view line);
  size_t lines() const { return lines_.size(); }
  /// Bytes of line text held, plus the bookkeeping per line.
  size_t bytes() const { return text_bytes_ + lines_.size() * kBytesPerLine; }
  /// Puts the lines in order: plain byte order, or with `ignore_case` as
  /// CompareLines has it.
  void Sort(bool ignore_case);
  /// The k-th line in order after Sort; valid until the next Add or Clear.
  std::string_view SortedLine(size_t k) const { return lines_[items_[k].line]; }
  /// Empties the batch, keeping its memory.
  void Clear() {
    lines_.clear();
    items_.clear();
    block_ = 0;
    used_ = 0;
    text_bytes_ = 0;
  }
  /// Empties the batch and gives its memory back.
  void Release();

 private:
  struct Item {
    uint64_t key;   // eight bytes of the line from the current depth
    uint32_t line;  // index of the line in the order added
    uint32_t rest;  // how many of the eight the line has; 9 when it goes on
  };
  struct Block {
    std::unique_ptr<char[]> data;
    size_t size = 0;
  };
  static constexpr size_t kBlockBytes = 1u << 20;
  static constexpr size_t kBytesPerLine = sizeof(std::string_view) + 2 * sizeof(Item);

  void SortByBytes(Item* first, Item* last, size_t depth);
  void OrderByKey(Item* first, Item* last);

  std::vector<Block> blocks_;
  size_t block_ = 0;  // the block being filled
  size_t used_ = 0;   // bytes of it in use
  size_t text_bytes_ = 0;
  std::vector<std::string_view> lines_;  // in the order added
  std::vector<Item> items_;              // the lines' order
  std::vector<Item> scratch_;            // room for the counting passes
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
  /// The first file that could not be opened (for another reason than being
  /// missing) or read to its end, or success. Each such failure is also
  /// recorded as the run's.
  Status status() const;

 private:
  bool Less(unsigned a, unsigned b) const;
  void SiftDown(size_t at);

  std::vector<std::unique_ptr<LineReader>> readers_;
  size_t files_ = 0;  // readers in use since Open
  std::vector<std::string_view> heads_;
  std::vector<unsigned> heap_;   // indices into readers_, smallest head first
  size_t buffer_bytes_ = 0;
  bool ignore_case_ = false;
  bool advance_top_ = false;     // the top's head was handed out last call
};

}  // namespace docbase
