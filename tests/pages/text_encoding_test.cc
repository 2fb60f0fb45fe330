#include "pages/text_encoding.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "test_util.h"

namespace docbase {
namespace {

constexpr size_t npos = std::string_view::npos;

TEST(CodePageOfName, ReadsTheListedPagesInAnyLetterCase) {
  struct Case {
    const char* name;
    int code_page;
  } cases[] = {
      {"windows-1250", 1250}, {"WINDOWS-1251", 1251}, {"Windows-1258", 1258},
      {"windows1252", 1252},  {"cp1253", 1253},       {"CP1257", 1257},
      {"windows-54936", 54936}, {"cp54936", 54936},   {"GB18030", 54936},
      {"windows-1259", 0},    {"windows-1249", 0},    {"windows-65001", 0},
      {"utf-8", 0},           {"latin1", 0},          {"1252", 0},
      {"", 0},                {"cp 1252", 0},         {"windows-12520", 0},
      {"windows-1252 ", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.code_page, CodePageOfName(c.name)) << c.name;
  EXPECT_EQ("windows-54936", CodePageName(54936));
  std::string names = CodePageNames();
  EXPECT_EQ(0u, names.find("windows-1250, windows-1251, "));
  EXPECT_NE(npos, names.find(", windows-1258, windows-54936"));
}

TEST(FirstBadUtf8Byte, FindsTheFirstByteThatBeginsNoValidSequence) {
  struct Case {
    std::string bytes;
    size_t bad;
  } cases[] = {
      {"", npos},
      {"plain ascii text longer than eight bytes\r\n", npos},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF \xEF\xBF\xBD", npos},
      {"caf\xE9", 3},                                // Windows-1252 e-acute
      {"0123456789abcdef\x81", 16},                  // after whole ASCII words
      {"\x80", 0},                                   // a lone continuation byte
      {"\xC0\x80", 0},                               // overlong NUL
      {"\xC1\xBF", 0},                               // overlong
      {"\xE0\x9F\xBF", 0},                           // overlong three bytes
      {"\xF0\x8F\xBF\xBF", 0},                       // overlong four bytes
      {"ab\xED\xA0\x80", 2},                         // a surrogate
      {"\xF4\x90\x80\x80", 0},                       // above U+10FFFF
      {"\xF5\x80\x80\x80", 0},
      {"\xFF", 0},
      {"ok \xE2\x82", 3},                            // cut short at the end
      {"ok \xE2\x82 more", 3},                       // cut short inside
      {"\xC3\xA9\xC3", 2},
      {std::string("nul\0inside", 10), npos},
  };
  for (const Case& c : cases) EXPECT_EQ(c.bad, FirstBadUtf8Byte(c.bytes)) << c.bytes;
}

TEST(LineOfByte, CountsLinesAsThePagesDo) {
  std::string text = "one\ntwo\r\nthree\rfour\r\r\nsix";
  EXPECT_EQ(1, LineOfByte(text, 0));
  EXPECT_EQ(1, LineOfByte(text, 3));   // the LF itself
  EXPECT_EQ(2, LineOfByte(text, 4));
  EXPECT_EQ(2, LineOfByte(text, 8));   // the LF of CR LF
  EXPECT_EQ(3, LineOfByte(text, 9));
  EXPECT_EQ(4, LineOfByte(text, 15));
  EXPECT_EQ(6, LineOfByte(text, text.size() - 1));
}

// UTF-16 of both byte orders, with a character outside the basic plane,
// and what is kept of units that do not pair.
TEST(AppendUtf16AsUtf8, ConvertsBothByteOrdersAndKeepsWhatItCan) {
  struct Case {
    std::string le;  // little-endian units; the big-endian form is made
    std::string utf8;
    size_t fault;
  } cases[] = {
      {std::string("H\0i\0\n\0", 6), "Hi\n", npos},
      {std::string("\xE9\0\xAC\x20", 4), "\xC3\xA9\xE2\x82\xAC", npos},
      {std::string("\x3D\xD8\x00\xDE", 4), "\xF0\x9F\x98\x80", npos},
      {std::string("a\0\x3D\xD8", 4), "a\xEF\xBF\xBD", 1},                 // high at the end
      {std::string("a\0\x00\xDE" "b\0", 6), "a\xEF\xBF\xBD" "b", 1},      // lone low
      {std::string("\x3D\xD8" "b\0", 4), "\xEF\xBF\xBD" "b", 0},          // high, no low
      {std::string("a\0b", 3), "a", 1},                                    // odd length
      {std::string("\x3D\xD8x", 3), "\xEF\xBF\xBD", 0},                    // both
      {"", "", npos},
  };
  for (const Case& c : cases) {
    std::string be = c.le;
    for (size_t i = 0; i + 1 < be.size(); i += 2) std::swap(be[i], be[i + 1]);
    std::string out = "kept:";
    EXPECT_EQ(c.fault, AppendUtf16AsUtf8(c.le, false, &out)) << c.utf8;
    EXPECT_EQ("kept:" + c.utf8, out);
    out.clear();
    EXPECT_EQ(c.fault, AppendUtf16AsUtf8(be, true, &out)) << c.utf8;
    EXPECT_EQ(c.utf8, out);
  }
}

std::string Utf8Of(char32_t c) {
  std::string out;
  AppendUtf16AsUtf8(c < 0x10000 ? std::string{static_cast<char>(c & 0xFF),
                                              static_cast<char>(c >> 8)}
                                : std::string{static_cast<char>(((c - 0x10000) >> 10) & 0xFF),
                                              static_cast<char>(0xD8 | ((c - 0x10000) >> 18)),
                                              static_cast<char>(c & 0xFF),
                                              static_cast<char>(0xDC | ((c >> 8) & 0x3))},
                    false, &out);
  return out;
}

// Every high byte of the single-byte code pages and a sample of
// windows-54936 give the characters of the recorded table, made apart from
// this code; the Windows build runs the same test, so both builds agree.
TEST(AppendCodePageAsUtf8, EveryRecordedByteGivesItsCharacter) {
  std::string table = docbase_test::ReadFile(DOCBASE_SOURCE_DIR "/tests/pages/data/code_pages.txt");
  ASSERT_FALSE(table.empty());
  size_t checked = 0;
  size_t skipped = 0;
  size_t at = 0;
  while (at < table.size()) {
    size_t end = table.find('\n', at);
    std::string line = table.substr(at, end - at);
    at = end + 1;
    if (line.empty() || line[0] == '#') continue;
    int code_page = 0;
    char hex[16];
    char expected[16];
    ASSERT_EQ(3, std::sscanf(line.c_str(), "%d %15s %15s", &code_page, hex, expected)) << line;
    std::string bytes;
    for (size_t i = 0; hex[i] != 0 && hex[i + 1] != 0; i += 2) {
      bytes.push_back(static_cast<char>(std::stoi(std::string(hex + i, 2), nullptr, 16)));
    }
    std::string out;
    size_t undefined = 0;
    CodePageResult result = AppendCodePageAsUtf8(bytes, code_page, &out, &undefined);
#ifdef _WIN32
    // Wine has no converter for windows-54936 (Windows has).
    if (result == CodePageResult::kNoConverter && code_page == 54936) {
      ++skipped;
      continue;
    }
#endif
    ASSERT_NE(CodePageResult::kNoConverter, result) << line;
    if (expected[0] == '-') {
      EXPECT_EQ(CodePageResult::kUndefined, result) << line;
      EXPECT_EQ(0u, undefined) << line;
      EXPECT_EQ("\xEF\xBF\xBD", out) << line;
    } else {
      EXPECT_EQ(CodePageResult::kConverted, result) << line;
      EXPECT_EQ(npos, undefined) << line;
      EXPECT_EQ(Utf8Of(static_cast<char32_t>(std::stoul(expected, nullptr, 16))), out) << line;
    }
    ++checked;
  }
  EXPECT_GE(checked, 9u * 128u);
  if (skipped > 0) std::printf("windows-54936: %zu sequences not checked, no converter\n", skipped);
}

TEST(AppendCodePageAsUtf8, ConvertsWholeTextsAndNamesTheFirstUndefinedByte) {
  struct Case {
    int code_page;
    std::string bytes;
    std::string utf8;
    size_t undefined;
  } cases[] = {
      {1252, "caf\xE9 na\xEFve \x80 5\r\n", "caf\xC3\xA9 na\xC3\xAFve \xE2\x82\xAC 5\r\n", npos},
      {1252, "a\x81" "b\x9D", "a\xEF\xBF\xBD" "b\xEF\xBF\xBD", 1},
      {1251, "\xCF\xF0\xE8\xE2\xE5\xF2",
       "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", npos},
      {1251, "x\x98", "x\xEF\xBF\xBD", 1},
      {1258, "\x61\xCC", "a\xCC\x80", npos},  // a letter and a combining accent stay two
      {54936, "\xD6\xD0\xCE\xC4 ok", "\xE4\xB8\xAD\xE6\x96\x87 ok", npos},
      {54936, "\x81\x30\x81\x30\x90\x30\x81\x30", "\xC2\x80\xF0\x90\x80\x80", npos},
      // A byte that begins no sequence, a lead at the end, a lead whose
      // second byte begins no sequence (the second byte is then read anew).
      {54936, "\x80" "a\xFF", "\xEF\xBF\xBD" "a\xEF\xBF\xBD", 0},
      {54936, "ab\xD6", "ab\xEF\xBF\xBD", 2},
      {54936, "\xD6 \xD6\xD0", "\xEF\xBF\xBD \xE4\xB8\xAD", 0},
      // A four-byte sequence of the right shape beyond U+10FFFF.
      {54936, "\xD6\xD0\xE4\x30\x81\x30", "\xE4\xB8\xAD\xEF\xBF\xBD", 2},
  };
  for (const Case& c : cases) {
    std::string out = "kept:";
    size_t undefined = 7;
    CodePageResult result = AppendCodePageAsUtf8(c.bytes, c.code_page, &out, &undefined);
#ifdef _WIN32
    if (result == CodePageResult::kNoConverter && c.code_page == 54936) continue;  // Wine
#endif
    EXPECT_EQ(c.undefined == npos ? CodePageResult::kConverted : CodePageResult::kUndefined,
              result)
        << c.code_page << " " << c.bytes;
    EXPECT_EQ("kept:" + c.utf8, out) << c.code_page;
    EXPECT_EQ(c.undefined, undefined) << c.code_page << " " << c.bytes;
  }
}

// The one entry: which bytes the page gets and what the run says.
TEST(PageInputOf, GivesThePageItsBytesAndANoteWhereNeeded) {
  struct Case {
    std::string raw;
    int code_page;
    std::string bytes;
    std::string note;  // empty: no note
  } cases[] = {
      {"plain\r\n", 0, "plain\r\n", ""},
      {"\xEF\xBB\xBF" "marked", 0, "marked", ""},
      {"\xEF\xBB\xBF", 0, "", ""},
      {"caf\xC3\xA9", 1252, "caf\xC3\xA9", ""},  // valid UTF-8 is never converted
      {std::string("\xFF\xFEH\0i\0\r\0\n\0", 10), 0, "Hi\r\n", ""},
      {std::string("\xFE\xFF\0H\0i", 6), 1252, "Hi", ""},
      {"\xFF\xFE", 0, "", ""},
      {std::string("\xFF\xFE" "a\0\n\0b", 7), 0, "a\n",
       "t.txt: UTF-16 of an odd number of bytes; its last byte, in line 2, is left out"},
      {std::string("\xFF\xFE" "a\0\n\0\x3D\xD8", 8), 0, "a\n\xEF\xBF\xBD",
       "t.txt: UTF-16 with an unpaired surrogate in line 2, shown as U+FFFD"},
      {"one\r\ncaf\xE9\n\xE9", 0, "one\r\ncaf\xE9\n\xE9",
       "t.txt: not UTF-8 (the first bad byte is in line 2); its page keeps the bytes as they "
       "are, --input-encoding NAME converts it from a code page such as windows-1252"},
      {"\xEF\xBB\xBF" "caf\xE9", 1252, "caf\xC3\xA9",
       "t.txt: not UTF-8 (the first bad byte is in line 1); converted from windows-1252"},
      // A text mixing valid UTF-8 and other bytes is converted whole.
      {"caf\xC3\xA9\ncaf\xE9", 1252, "caf\xC3\x83\xC2\xA9\ncaf\xC3\xA9",
       "t.txt: not UTF-8 (the first bad byte is in line 2); converted from windows-1252"},
      {"ok\n\xE9\r\n\x81", 1252, "ok\n\xC3\xA9\r\n\xEF\xBF\xBD",
       "t.txt: not UTF-8 (the first bad byte is in line 2); converted from windows-1252, "
       "which leaves bytes in line 3 undefined: they show as U+FFFD"},
  };
  std::string buffer;
  for (const Case& c : cases) {
    PageInput input = PageInputOf(c.raw, c.code_page, "t.txt", &buffer);
    EXPECT_EQ(c.bytes, std::string(input.bytes)) << c.raw;
    EXPECT_EQ(c.note, input.note) << c.raw;
  }
}

}  // namespace
}  // namespace docbase
