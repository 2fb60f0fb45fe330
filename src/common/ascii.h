// Byte-wise text helpers: ASCII-only case mapping, blank trimming and
// substring tests. Every byte from 128 upward passes through unchanged, so a
// position found in a lower-cased line holds in the line itself.
#pragma once

#include <string>
#include <string_view>

namespace docbase {

inline char LowerByte(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}
inline char UpperByte(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

/// Returns `s` with its ASCII letters lower-cased.
std::string AsciiLower(std::string_view s);
/// Returns `s` with its ASCII letters upper-cased.
std::string AsciiUpper(std::string_view s);
/// Lower-cases the ASCII letters of `s` in place.
void AsciiLowerInPlace(std::string* s);

/// True when `a` and `b` are equal once ASCII letters are lower-cased.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
/// Position of `needle` in `hay` with ASCII letters compared without regard to
/// case, or npos.
size_t FindIgnoreCase(std::string_view hay, std::string_view needle,
                      size_t from = 0);
inline bool ContainsIgnoreCase(std::string_view hay, std::string_view needle) {
  return FindIgnoreCase(hay, needle) != std::string_view::npos;
}
inline bool Contains(std::string_view hay, std::string_view needle) {
  return hay.find(needle) != std::string_view::npos;
}

/// Removes blanks (the space byte) from both ends.
std::string_view TrimBlanks(std::string_view s);
/// Removes blanks from the end only.
std::string_view TrimTrailingBlanks(std::string_view s);
/// Removes blanks from the start only.
std::string_view TrimLeadingBlanks(std::string_view s);

/// True when `keyword` is tag-led in `line`: its first occurrence is
/// immediately preceded by "<". A line without the keyword never passes.
bool IsTagLed(std::string_view line, std::string_view keyword);

}  // namespace docbase
