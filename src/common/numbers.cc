// Number formatting and reading.
#include "common/numbers.h"

#include <cstdlib>

namespace docbase {

// Digits are collected least significant first into `buf`, then copied out in reverse. 24 bytes
// hold the 20 digits of the largest magnitude plus the sign.
void AppendDecimal(std::string* out, long long n) {
  char buf[24];
  int len = 0;
  // The magnitude is negated in unsigned arithmetic, so the most negative long long gives
  // 9223372036854775808 without signed overflow.
  unsigned long long u = n < 0 ? 0ULL - static_cast<unsigned long long>(n)
                               : static_cast<unsigned long long>(n);
  do {
    buf[len++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  if (n < 0) buf[len++] = '-';
  while (len > 0) out->push_back(buf[--len]);
}

std::string Decimal(long long n) {
  std::string s;
  AppendDecimal(&s, n);
  return s;
}

void AppendRightAligned(std::string* out, long long n, int width) {
  size_t start = out->size();
  AppendDecimal(out, n);
  size_t len = out->size() - start;
  if (len < static_cast<size_t>(width)) {
    // Blanks go in front of the digits just appended, leaving earlier text in `out` alone. For
    // example, -5 at width 4 is 2 bytes, so 2 blanks give "  -5". A number at least as wide as
    // `width` gets none.
    out->insert(start, static_cast<size_t>(width) - len, ' ');
  }
}

std::string RightAligned(long long n, int width) {
  std::string s;
  AppendRightAligned(&s, n, width);
  return s;
}

std::string ZeroPadded(long long n, int width) {
  std::string digits = Decimal(n);
  if (digits.size() < static_cast<size_t>(width)) {
    // Zeros are inserted before the decimal text, for example 7 at width 3 gives "007".
    digits.insert(0, static_cast<size_t>(width) - digits.size(), '0');
  }
  return digits;
}

std::string PrintedNumber(long long n) {
  std::string s;
  // The blank takes the place of a plus sign: 0 gives " 0" and -3 gives "-3".
  if (n >= 0) s.push_back(' ');
  AppendDecimal(&s, n);
  return s;
}

void ZoneSeparator(std::string* line) {
  // Columns count from 1. A 3-byte line has its cursor at 4, so 11 blanks make the next byte land
  // at 15. A 14-byte line has its cursor at 15, so the zone moves on to 29 and 14 blanks are
  // added.
  size_t cursor = line->size() + 1;  // the column the next byte would take
  size_t next = 15;
  while (next <= cursor) next += 14;
  line->append(next - cursor, ' ');
}

double ReadNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  size_t start = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    size_t j = i + 1;
    size_t frac = 0;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j, ++frac;
    // The dot is taken only when digits stand on at least one side of it: "5." and ".5" take it, a
    // lone "." does not.
    if (digits + frac > 0) {
      i = j;
      digits += frac;
    }
  }
  // No digits at all, as in "", "-" or "abc", read 0.
  if (digits == 0) return 0.0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    size_t exp = 0;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j, ++exp;
    // The exponent counts only when it has a digit, so "3e" and "3e+" both read 3.
    if (exp > 0) i = j;
  }
  // Only the scanned span is copied and handed to strtod. The copy gives strtod a terminated
  // string, and strtod cannot read forms the scan did not accept, such as hexadecimal or "inf".
  std::string number(text.substr(start, i - start));
  return std::strtod(number.c_str(), nullptr);
}

bool ReadWholeNumber(std::string_view text, long min, long* value) {
  if (text.empty()) return false;
  std::string number(text);
  char* end = nullptr;
  long v = std::strtol(number.c_str(), &end, 10);
  // `end` must reach the end of the whole text, so "12 " and "12x" are refused. The value is
  // written only after both tests pass.
  if (end != number.c_str() + number.size() || v < min) return false;
  *value = v;
  return true;
}

}  // namespace docbase
