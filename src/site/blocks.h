// Block structure of the large pages. A page written as one run of inline
// content separated by <br> costs a browser far more than its size to lay
// out; the same lines cut into <div> blocks of a few hundred lines load in
// time proportional to the size. Every block edge stands right after a line
// that ends in <br>, where the edge of a block adds no line break of its own,
// so the page looks the same; the markup lines removed give the page without
// blocks byte for byte.
#pragma once

#include <string_view>

#include "common/io.h"

namespace docbase {

/// The lines of the block markup, each written as a line of its own.
inline constexpr std::string_view kBlockOpen = "<div>";
inline constexpr std::string_view kBlockBoundary = "</div><div>";
inline constexpr std::string_view kBlockClose = "</div>";

/// Cuts the entries of one page into blocks of about `lines` lines. The
/// writer calls Edge() where a block may end and Count() for the lines it
/// writes; with `lines` 0 it writes nothing.
class BlockCutter {
 public:
  BlockCutter(LineWriter& out, long lines) : out_(out), lines_(lines) {}

  /// At a place where a block may end (right after a line that ends in
  /// <br>, before the first line of a whole entry): opens the first block,
  /// or ends the current block and opens the next once it holds `lines`.
  void Edge() {
    if (lines_ <= 0) return;
    if (!open_) {
      out_.Line(kBlockOpen);
      open_ = true;
      held_ = 0;
    } else if (held_ >= lines_) {
      out_.Line(kBlockBoundary);
      held_ = 0;
    }
  }
  /// Counts `n` lines written into the current block.
  void Count(long n) { held_ += n; }
  /// Closes the open block, if any; the next Edge() opens a new first block.
  void End() {
    if (open_) out_.Line(kBlockClose);
    open_ = false;
  }

 private:
  LineWriter& out_;
  long lines_;
  long held_ = 0;
  bool open_ = false;
};

}  // namespace docbase
