// The size of the generated pages: how many pages a group holds, how the
// large pages are cut into blocks and into parts, and the hint about a page
// too large for a browser to load quickly.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "services/run_state.h"

namespace docbase {

/// The most bytes --group-size auto lets a key-word index, search or
/// all-words index page have, as its estimate from the occurrence counts.
/// Measured in Chromium and Firefox ESR: in blocks of 1000 lines, pages of
/// this size load in at most three quarters of the time of a 2.4 MB reference
/// page of short linked lines; at 4 MB the largest index parts took up to
/// 1.8 times as long, at 2 MB up to as long.
inline constexpr uint64_t kAutoPageBytes = 1500000;
/// Lines per block that --group-size auto uses when --block-lines is not
/// given.
inline constexpr long kAutoBlockLines = 1000;
/// A run without the size options that writes a page above this many bytes
/// says so before its results screen.
inline constexpr uint64_t kLargePageHintBytes = 8000000;

/// Whether --group-size or --block-lines was given.
bool PageLayoutOptionsGiven(const RunOptions& options);

/// The lines per block in force: --block-lines when given, otherwise
/// kAutoBlockLines under --group-size auto and 0 (no blocks) without it.
long BlockLinesInForce(const RunOptions& options);

/// The byte budget of a page under --group-size auto: --page-bytes when
/// given, otherwise kAutoPageBytes.
uint64_t AutoPageBytes(const RunOptions& options);

/// The file name of part `part` (0-based) of the all-words index:
/// "index.htm", then "index_2.htm", "index_3.htm" ...
std::string IndexPartFileName(size_t part);

/// The number of parts of the all-words index in `state`.
size_t IndexPartCount(const RunState& state);

/// Key texts in the order of their numbers, the order of the all-words
/// index: a key of more digits comes later ("id99999999" < "id100000000").
inline bool KeyTextLess(std::string_view a, std::string_view b) {
  return a.size() != b.size() ? a.size() < b.size() : a < b;
}

/// The file name of the all-words index part that holds `key`.
std::string IndexPartFileNameOf(const RunState& state, std::string_view key);

/// The console line that names the largest page of the run and suggests
/// --group-size auto, or empty when no page is above kLargePageHintBytes or
/// the run was given a size option.
std::string LargePageHint(const RunState& state);

}  // namespace docbase
