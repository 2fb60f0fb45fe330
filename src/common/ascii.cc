// Byte-wise ASCII case mapping and trimming.
#include "common/ascii.h"

#include <cstring>

namespace docbase {

// Copies `s` and lower-cases the copy, so the result keeps the length and byte positions of `s`.
std::string AsciiLower(std::string_view s) {
  std::string out(s);
  AsciiLowerInPlace(&out);
  return out;
}

std::string AsciiUpper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = UpperByte(c);
  return out;
}

void AsciiLowerInPlace(std::string* s) {
  for (char& c : *s) c = LowerByte(c);
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerByte(a[i]) != LowerByte(b[i])) return false;
  }
  return true;
}

// An empty needle is found at `from` itself, or nowhere when `from` lies past the end. A `from`
// beyond the last start that fits skips the loop and gives npos. Example: hay "xHeLLo", needle
// "ll": last is 4, and the match begins at 3.
size_t FindIgnoreCase(std::string_view hay, std::string_view needle,
                      size_t from) {
  if (needle.size() > hay.size()) return std::string_view::npos;
  if (needle.empty()) return from <= hay.size() ? from : std::string_view::npos;
  const size_t last = hay.size() - needle.size();  // the last start that fits
  const char lower = LowerByte(needle[0]);
  // A first byte with no case (a digit, a sign or a byte from 128 up) is sought with memchr over
  // the starts left. After a failed match, the loop's ++i resumes one past it.
  const bool caseless = lower == UpperByte(needle[0]);
  for (size_t i = from; i <= last; ++i) {
    if (caseless) {
      // A first byte without case is found by memchr.
      const void* p = std::memchr(hay.data() + i, lower, last - i + 1);
      if (p == nullptr) return std::string_view::npos;
      i = static_cast<size_t>(static_cast<const char*>(p) - hay.data());
    } else if (LowerByte(hay[i]) != lower) {
      continue;
    }
    size_t j = 1;
    while (j < needle.size() && LowerByte(hay[i + j]) == LowerByte(needle[j])) ++j;
    if (j == needle.size()) return i;
  }
  return std::string_view::npos;
}

std::string_view TrimBlanks(std::string_view s) {
  return TrimTrailingBlanks(TrimLeadingBlanks(s));
}

std::string_view TrimTrailingBlanks(std::string_view s) {
  size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return s.substr(0, n);
}

std::string_view TrimLeadingBlanks(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return s.substr(i);
}

// Only the first occurrence counts. In "b<b" with keyword "b" the find stops at position 0, which
// nothing precedes, so the result is false.
bool IsTagLed(std::string_view line, std::string_view keyword) {
  size_t pos = line.find(keyword);
  return pos != std::string_view::npos && pos > 0 && line[pos - 1] == '<';
}

}  // namespace docbase
