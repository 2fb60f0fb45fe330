// Text encodings: the UTF-8 check, UTF-16 and the Windows code pages into
// UTF-8, and the one entry that gives a text's page its bytes.
#include "pages/text_encoding.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "common/ascii.h"
#include "common/numbers.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

namespace docbase {
namespace {

constexpr size_t npos = std::string_view::npos;
constexpr char32_t kReplacement = 0xFFFD;

constexpr int kCodePages[] = {1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258, 54936};
constexpr size_t kSingleBytePages = 9;  // 1250 ... 1258

void AppendUtf8(char32_t c, std::string* out) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (c >> 18)));
    out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// ---------------------------------------------------------------------------
// The system's converter, one code page at a time.

#ifdef _WIN32

// The characters of `bytes` in `code_page`; false when the system rejects a
// byte of them (or does not know the code page).
bool SystemDecode(int code_page, std::string_view bytes, std::u32string* chars) {
  chars->clear();
  if (bytes.empty()) return true;
  int n = MultiByteToWideChar(static_cast<UINT>(code_page), MB_ERR_INVALID_CHARS,
                              bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  if (n <= 0) return false;
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(static_cast<UINT>(code_page), MB_ERR_INVALID_CHARS, bytes.data(),
                      static_cast<int>(bytes.size()), wide.data(), n);
  for (size_t i = 0; i < wide.size(); ++i) {
    char32_t c = static_cast<char16_t>(wide[i]);
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size()) {
      char32_t low = static_cast<char16_t>(wide[i + 1]);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    chars->push_back(c);
  }
  return true;
}

bool SystemKnows(int code_page) { return IsValidCodePage(static_cast<UINT>(code_page)) != 0; }

#else

// glibc's names of the code pages.
std::string IconvName(int code_page) {
  return code_page == 54936 ? "GB18030" : "CP" + Decimal(code_page);
}

// One iconv conversion into UTF-32LE, opened for the life of the object.
class Decoder {
 public:
  explicit Decoder(int code_page)
      : cd_(iconv_open("UTF-32LE", IconvName(code_page).c_str())) {}
  ~Decoder() {
    if (ok()) iconv_close(cd_);
  }
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // The characters of `bytes`; false when a byte of them is rejected. The
  // converter's state is flushed at the end, so that a converter that holds
  // back a letter to join it with a following accent gives it out.
  bool Decode(std::string_view bytes, std::u32string* chars) {
    chars->clear();
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    out_.resize(bytes.size() * 4 + 16);
    char* in = const_cast<char*>(bytes.data());
    size_t in_left = bytes.size();
    char* out = out_.data();
    size_t out_left = out_.size();
    if (iconv(cd_, &in, &in_left, &out, &out_left) == static_cast<size_t>(-1)) return false;
    if (iconv(cd_, nullptr, nullptr, &out, &out_left) == static_cast<size_t>(-1)) return false;
    size_t n = (out_.size() - out_left) / 4;
    for (size_t i = 0; i < n; ++i) {
      const unsigned char* p = reinterpret_cast<const unsigned char*>(out_.data()) + 4 * i;
      chars->push_back(static_cast<char32_t>(p[0] | (p[1] << 8) | (p[2] << 16) |
                                             (static_cast<uint32_t>(p[3]) << 24)));
    }
    return true;
  }

 private:
  iconv_t cd_;
  std::string out_;
};

bool SystemKnows(int code_page) { return Decoder(code_page).ok(); }

#endif

// ---------------------------------------------------------------------------
// The single-byte code pages: a table of 256 characters, made once from the
// system's converter byte by byte, with the undefined bytes as 0.

using ByteTable = std::array<char32_t, 256>;

bool MakeTable(int code_page, ByteTable* table) {
  if (!SystemKnows(code_page)) return false;
#ifndef _WIN32
  Decoder decoder(code_page);
#endif
  std::u32string chars;
  for (int b = 0; b < 256; ++b) {
    if (b < 0x80) {
      (*table)[b] = static_cast<char32_t>(b);
      continue;
    }
    char byte = static_cast<char>(b);
    std::string_view one(&byte, 1);
#ifdef _WIN32
    bool known = SystemDecode(code_page, one, &chars);
#else
    bool known = decoder.Decode(one, &chars);
#endif
    char32_t c = known && chars.size() == 1 ? chars[0] : 0;
    // Windows gives a byte the code page leaves out the control character
    // of its own number or a private-use character, where iconv refuses it:
    // both count as undefined.
    if ((c >= 0x80 && c <= 0x9F) || (c >= 0xE000 && c <= 0xF8FF) ||
        (c >= 0xD800 && c <= 0xDFFF)) {
      c = 0;
    }
    (*table)[b] = c;
  }
  // Windows gives 0xCA of windows-1255 the point holam haser for vav, which
  // glibc leaves undefined: both builds give it.
  if (code_page == 1255) (*table)[0xCA] = 0x05BA;
  return true;
}

// The table of a single-byte code page, or null when the system cannot
// convert from it.
const ByteTable* TableOf(int code_page) {
  static std::array<ByteTable, kSingleBytePages> tables;
  static std::array<bool, kSingleBytePages> made;
  static std::array<std::once_flag, kSingleBytePages> once;
  size_t at = static_cast<size_t>(code_page - 1250);
  std::call_once(once[at], [&] { made[at] = MakeTable(code_page, &tables[at]); });
  return made[at] ? &tables[at] : nullptr;
}

CodePageResult SingleByteToUtf8(std::string_view bytes, const ByteTable& table,
                                std::string* out, size_t* first_undefined) {
  out->reserve(out->size() + bytes.size() * 2);
  for (size_t i = 0; i < bytes.size(); ++i) {
    char32_t c = table[static_cast<unsigned char>(bytes[i])];
    if (c == 0 && bytes[i] != 0) {
      if (*first_undefined == npos) *first_undefined = i;
      c = kReplacement;
    }
    AppendUtf8(c, out);
  }
  return *first_undefined == npos ? CodePageResult::kConverted : CodePageResult::kUndefined;
}

// ---------------------------------------------------------------------------
// windows-54936 (GB18030): sequences of one byte (ASCII), two bytes (a lead
// 81-FE and a trail 40-7E or 80-FE) or four bytes (81-FE, 30-39, 81-FE,
// 30-39). The shape is checked here, the same on every system; the system
// maps the sequences of the right shape.

// The length of the sequence at `at`, or 0 when no sequence of the code
// page begins there.
size_t Gb18030Length(std::string_view s, size_t at) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[at + k]); };
  unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  if (lead == 0x80 || lead == 0xFF || at + 1 >= s.size()) return 0;
  unsigned char second = byte(1);
  if ((second >= 0x40 && second <= 0x7E) || (second >= 0x80 && second <= 0xFE)) return 2;
  if (second >= 0x30 && second <= 0x39 && at + 3 < s.size() && byte(2) >= 0x81 &&
      byte(2) <= 0xFE && byte(3) >= 0x30 && byte(3) <= 0x39) {
    return 4;
  }
  return 0;
}

// The sequences that the 2000 and the 2005 editions of GB18030 read
// differently: Windows reads the 2000 one, glibc the 2005 one, which gives
// standard characters to 25 two-byte sequences that were private-use
// characters and so leaves 18 four-byte sequences without one. Both builds
// read them the 2005 way, from this table, without asking the system.
struct Gb18030Special {
  uint32_t sequence;  // the bytes, first byte highest
  char32_t c;         // 0: undefined
};
constexpr Gb18030Special kGb18030Specials[] = {
    {0xA6D9, 0xFE10},      {0xA6DA, 0xFE12},      {0xA6DB, 0xFE11},      {0xA6DC, 0xFE13},
    {0xA6DD, 0xFE14},      {0xA6DE, 0xFE15},      {0xA6DF, 0xFE16},      {0xA6EC, 0xFE17},
    {0xA6ED, 0xFE18},      {0xA6F3, 0xFE19},      {0xA8BC, 0x1E3F},      {0xFE51, 0x20087},
    {0xFE52, 0x20089},     {0xFE53, 0x200CC},     {0xFE59, 0x9FB4},      {0xFE61, 0x9FB5},
    {0xFE66, 0x9FB6},      {0xFE67, 0x9FB7},      {0xFE6C, 0x215D7},     {0xFE6D, 0x9FB8},
    {0xFE76, 0x2298F},     {0xFE7E, 0x9FB9},      {0xFE90, 0x9FBA},      {0xFE91, 0x241FE},
    {0xFEA0, 0x9FBB},      {0x8135F437, 0xE7C7},  {0x82359037, 0},       {0x82359038, 0},
    {0x82359039, 0},       {0x82359130, 0},       {0x82359131, 0},       {0x82359132, 0},
    {0x82359133, 0},       {0x82359134, 0},       {0x84318236, 0},       {0x84318237, 0},
    {0x84318238, 0},       {0x84318239, 0},       {0x84318330, 0},       {0x84318331, 0},
    {0x84318332, 0},       {0x84318333, 0},       {0x84318334, 0},       {0x84318335, 0},
};

// The table's entry for the sequence of `len` bytes at `at`, or null.
const Gb18030Special* FindGb18030Special(std::string_view s, size_t at, size_t len) {
  unsigned char lead = static_cast<unsigned char>(s[at]);
  if (lead != 0xA6 && lead != 0xA8 && lead != 0xFE && lead != 0x81 && lead != 0x82 &&
      lead != 0x84) {
    return nullptr;
  }
  uint32_t sequence = 0;
  for (size_t k = 0; k < len; ++k) {
    sequence = (sequence << 8) | static_cast<unsigned char>(s[at + k]);
  }
  for (const Gb18030Special& special : kGb18030Specials) {
    if (special.sequence == sequence) return &special;
  }
  return nullptr;
}

CodePageResult Gb18030ToUtf8(std::string_view bytes, std::string* out,
                             size_t* first_undefined) {
#ifndef _WIN32
  Decoder decoder(54936);
  if (!decoder.ok()) return CodePageResult::kNoConverter;
  auto decode = [&](std::string_view run, std::u32string* chars) {
    return decoder.Decode(run, chars);
  };
#else
  if (!SystemKnows(54936)) return CodePageResult::kNoConverter;
  auto decode = [&](std::string_view run, std::u32string* chars) {
    return SystemDecode(54936, run, chars);
  };
#endif
  out->reserve(out->size() + bytes.size() + bytes.size() / 2);
  std::u32string chars;
  auto undefined = [&](size_t at) {
    if (*first_undefined == npos) *first_undefined = at;
    AppendUtf8(kReplacement, out);
  };
  size_t i = 0;
  while (i < bytes.size()) {
    // A run of ASCII is itself.
    size_t ascii = i;
    while (ascii < bytes.size() && static_cast<unsigned char>(bytes[ascii]) < 0x80) ++ascii;
    out->append(bytes.substr(i, ascii - i));
    i = ascii;
    if (i == bytes.size()) break;
    // A run of sequences of the right shape goes to the system at once; a
    // run it rejects goes again sequence by sequence.
    size_t end = i;
    size_t len = 0;
    const Gb18030Special* special = nullptr;
    while (end < bytes.size() && (len = Gb18030Length(bytes, end)) != 0) {
      if ((special = FindGb18030Special(bytes, end, len)) != nullptr) break;
      end += len;
    }
    if (end == i) {
      if (special == nullptr) {
        undefined(i++);
      } else if (special->c == 0) {
        undefined(i);
        i += len;
      } else {
        AppendUtf8(special->c, out);
        i += len;
      }
      continue;
    }
    std::string_view run = bytes.substr(i, end - i);
    if (decode(run, &chars)) {
      for (char32_t c : chars) AppendUtf8(c, out);
    } else {
      for (size_t at = i; at < end; at += len) {
        len = Gb18030Length(bytes, at);
        if (decode(bytes.substr(at, len), &chars) && !chars.empty()) {
          for (char32_t c : chars) AppendUtf8(c, out);
        } else {
          undefined(at);
        }
      }
    }
    i = end;
  }
  return *first_undefined == npos ? CodePageResult::kConverted : CodePageResult::kUndefined;
}

}  // namespace

int CodePageOfName(std::string_view name) {
  std::string lower = AsciiLower(name);
  std::string_view n = lower;
  if (n == "gb18030") return 54936;
  for (std::string_view prefix : {"windows-", "windows", "cp"}) {
    if (!n.starts_with(prefix)) continue;
    std::string_view number = n.substr(prefix.size());
    for (int code_page : kCodePages) {
      if (number == Decimal(code_page)) return code_page;
    }
  }
  return 0;
}

std::string CodePageName(int code_page) { return "windows-" + Decimal(code_page); }

std::string CodePageNames() {
  std::string names;
  for (int code_page : kCodePages) {
    if (!names.empty()) names += ", ";
    names += CodePageName(code_page);
  }
  return names;
}

size_t FirstBadUtf8Byte(std::string_view bytes) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  size_t i = 0;
  while (i < n) {
    // Eight ASCII bytes at a time: most texts are mostly ASCII.
    if (i + 8 <= n) {
      uint64_t word;
      std::memcpy(&word, p + i, 8);
      if ((word & 0x8080808080808080ULL) == 0) {
        i += 8;
        continue;
      }
    }
    unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    // The bounds of the second byte rule out overlong forms, surrogates
    // and code points above U+10FFFF.
    size_t len;
    unsigned char low = 0x80, high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
    } else if (c == 0xE0) {
      len = 3;
      low = 0xA0;
    } else if (c >= 0xE1 && c <= 0xEF) {
      len = 3;
      if (c == 0xED) high = 0x9F;
    } else if (c == 0xF0) {
      len = 4;
      low = 0x90;
    } else if (c >= 0xF1 && c <= 0xF4) {
      len = 4;
      if (c == 0xF4) high = 0x8F;
    } else {
      return i;
    }
    if (i + len > n || p[i + 1] < low || p[i + 1] > high) return i;
    for (size_t k = 2; k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return i;
    }
    i += len;
  }
  return npos;
}

long LineOfByte(std::string_view bytes, size_t offset) {
  long line = 1;
  size_t end = offset < bytes.size() ? offset : bytes.size();
  for (size_t i = 0; i < end; ++i) {
    if (bytes[i] == '\n') {
      ++line;
    } else if (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n')) {
      ++line;
    }
  }
  return line;
}

size_t AppendUtf16AsUtf8(std::string_view units, bool big_endian, std::string* out) {
  const size_t start = out->size();
  size_t fault = npos;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(units.data());
  const size_t count = units.size() / 2;
  auto unit = [&](size_t k) -> char32_t {
    return big_endian ? (p[2 * k] << 8) | p[2 * k + 1] : p[2 * k] | (p[2 * k + 1] << 8);
  };
  out->reserve(start + count * 3 / 2 + 4);
  for (size_t k = 0; k < count; ++k) {
    char32_t c = unit(k);
    if (c >= 0xD800 && c <= 0xDFFF) {
      char32_t low = k + 1 < count ? unit(k + 1) : 0;
      if (c <= 0xDBFF && low >= 0xDC00 && low <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        ++k;
      } else {
        if (fault == npos) fault = out->size() - start;
        c = kReplacement;
      }
    }
    AppendUtf8(c, out);
  }
  if (units.size() % 2 != 0 && fault == npos) fault = out->size() - start;
  return fault;
}

CodePageResult AppendCodePageAsUtf8(std::string_view bytes, int code_page,
                                    std::string* out, size_t* first_undefined) {
  *first_undefined = npos;
  if (code_page == 54936) return Gb18030ToUtf8(bytes, out, first_undefined);
  if (code_page < 1250 || code_page > 1258) return CodePageResult::kNoConverter;
  const ByteTable* table = TableOf(code_page);
  if (table == nullptr) return CodePageResult::kNoConverter;
  return SingleByteToUtf8(bytes, *table, out, first_undefined);
}

PageInput PageInputOf(std::string_view raw, int code_page, std::string_view shown_name,
                      std::string* buffer) {
  PageInput input;
  std::string name(shown_name);
  bool little = raw.starts_with("\xFF\xFE");
  if (little || raw.starts_with("\xFE\xFF")) {
    buffer->clear();
    size_t fault = AppendUtf16AsUtf8(raw.substr(2), !little, buffer);
    input.bytes = *buffer;
    if (fault != npos) {
      std::string line = Decimal(LineOfByte(*buffer, fault));
      input.note = fault == buffer->size()
                       ? name + ": UTF-16 of an odd number of bytes; its last byte, in line " +
                             line + ", is left out"
                       : name + ": UTF-16 with an unpaired surrogate in line " + line +
                             ", shown as U+FFFD";
    }
    return input;
  }

  std::string_view text = raw;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  input.bytes = text;
  size_t bad = FirstBadUtf8Byte(text);
  if (bad == npos) return input;
  std::string what =
      name + ": not UTF-8 (the first bad byte is in line " + Decimal(LineOfByte(text, bad)) + ")";
  if (code_page == 0) {
    input.note = what + "; its page keeps the bytes as they are, --input-encoding NAME "
                        "converts it from a code page such as windows-1252";
    return input;
  }
  std::string from = CodePageName(code_page);
  buffer->clear();
  size_t undefined;
  switch (AppendCodePageAsUtf8(text, code_page, buffer, &undefined)) {
    case CodePageResult::kConverted:
      input.bytes = *buffer;
      input.note = what + "; converted from " + from;
      break;
    case CodePageResult::kUndefined:
      input.bytes = *buffer;
      input.note = what + "; converted from " + from + ", which leaves bytes in line " +
                   Decimal(LineOfByte(text, undefined)) + " undefined: they show as U+FFFD";
      break;
    case CodePageResult::kNoConverter:
      input.note = what + "; this system cannot convert from " + from +
                   ", so its page keeps the bytes as they are";
      break;
  }
  return input;
}

}  // namespace docbase
