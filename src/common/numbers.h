// Number fields of the lists and the console: right-aligned fields, printed
// numbers with their sign blank, print zones, and the common number reading.
#pragma once

#include <string>
#include <string_view>

namespace docbase {

/// `n` in decimal with blanks in front up to `width`; a longer number is
/// written whole.
std::string RightAligned(long long n, int width);
/// Appends `n` right-aligned in `width` to `out`.
void AppendRightAligned(std::string* out, long long n, int width);
/// `n` in plain decimal.
std::string Decimal(long long n);
/// Appends `n` in plain decimal.
void AppendDecimal(std::string* out, long long n);
/// `n` zero-padded to `width` digits (all digits when longer).
std::string ZeroPadded(long long n, int width);

/// A number as the console and the logs print it: one leading blank when it
/// is not negative.
std::string PrintedNumber(long long n);

/// Pads `line` with blanks so that the next item starts at the first of the
/// columns 15, 29, 43, ... that lies after the cursor; at least one blank.
void ZoneSeparator(std::string* line);

/// The common number reading: blanks skipped, then the longest decimal number
/// with optional sign, digits, fraction and exponent; no number reads 0.
double ReadNumber(std::string_view text);

/// A whole decimal number that makes up all of `text` (blanks in front and a
/// sign allowed, as strtol reads them; a number beyond the range of long
/// reads as its nearest end) and is at least `min`; false otherwise, leaving
/// `*value` as it was.
bool ReadWholeNumber(std::string_view text, long min, long* value);

}  // namespace docbase
