// A bounded-memory sort of a text file's lines: sorted runs in temporary
// files, then one k-way merge. Serves the interpreter's sort command; the
// run's own external sort with its visible chunk files is index/external_sort.
#pragma once

#include <string>

namespace docbase {

/// Sorts the lines of `input` into `output` (CR LF line ends). Plain byte
/// order, or with `ignore_case` ASCII letters lower-cased first and plain
/// byte order deciding ties. Holds at most about `memory_bytes` of lines.
/// A missing input gives an empty output. False when a file could not be
/// written.
bool SortLinesBounded(const std::string& input, const std::string& output,
                      bool ignore_case, size_t memory_bytes = 64u << 20);

}  // namespace docbase
