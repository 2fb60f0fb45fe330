// Texts that are not UTF-8, run through the real executable: a text saved
// as UTF-16 and, with --input-encoding, a text in a Windows code page give
// the document base of their UTF-8 form; without the option a text that is
// not UTF-8 keeps its bytes and the run names it on standard error.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "e2e_util.h"
#include "test_util.h"

namespace docbase_e2e {
namespace {

using docbase_test::ReadFile;
using docbase_test::TempDir;
using docbase_test::WriteFile;

// The UTF-16 form of UTF-8 `text`, with its byte-order mark.
std::string Utf16(const std::string& text, bool big_endian) {
  std::string out = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  auto unit = [&](unsigned u) {
    char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
    out += big_endian ? std::string{hi, lo} : std::string{lo, hi};
  };
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    unsigned cp = len == 1 ? c : c & (0x3F >> (len - 1));
    for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (text[i + k] & 0x3F);
    i += len;
    if (cp >= 0x10000) {
      unit(0xD800 + ((cp - 0x10000) >> 10));
      unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      unit(cp);
    }
  }
  return out;
}

const std::string kPlain = "plain words here\r\nand a second line\r\n";
const std::string kWestern = "caf\xC3\xA9 na\xC3\xAFve r\xC3\xA9sum\xC3\xA9\r\n"
                             "\xE2\x82\xAC 5 \xE2\x80\x9Cquoted\xE2\x80\x9D caf\xC3\xA9\r\n";
const std::string kWestern1252 = "caf\xE9 na\xEFve r\xE9sum\xE9\r\n"
                                 "\x80 5 \x93quoted\x94 caf\xE9\r\n";
const std::string kCyrillic = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 "
                              "\xD0\xBC\xD0\xB8\xD1\x80\nplain\n";
const std::string kCyrillic1251 = "\xCF\xF0\xE8\xE2\xE5\xF2 \xEC\xE8\xF0\nplain\n";
const std::string kWide = "Hello world from Notepad\r\ncaf\xC3\xA9 \xF0\x9F\x98\x80 "
                          "\xE4\xB8\xAD\xE6\x96\x87\r\n";

// The lines of standard error about the texts' encodings (the interpreter
// says there too what it finds missing), each without its CR LF.
std::vector<std::string> TextLines(const std::string& err) {
  std::vector<std::string> lines;
  for (size_t at = 0, end; (end = err.find("\r\n", at)) != std::string::npos; at = end + 2) {
    std::string line = err.substr(at, end - at);
    if (line.rfind("txt_in", 0) == 0 || line.rfind("... and ", 0) == 0) lines.push_back(line);
  }
  return lines;
}

// The document base of a run over plain.txt and `text` as enc.txt, with
// `options`; the run's standard error in `err`.
std::map<std::string, std::string> DocumentBaseOf(const std::string& text,
                                                  const std::vector<std::string>& options,
                                                  std::string* err) {
  TempDir prog;
  fs::create_directories(prog.path() + "/txt_in");
  WriteFile(prog.path() + "/txt_in/plain.txt", kPlain);
  WriteFile(prog.path() + "/txt_in/enc.txt", text);
  std::vector<std::string> args = Unattended(prog.path());
  args.insert(args.end(), options.begin(), options.end());
  RunResult r = RunToEnd(args);
  EXPECT_EQ(0, r.status) << r.out << r.err;
  EXPECT_EQ(text, ReadFile(prog.path() + "/txt_in/enc.txt"));  // txt_in stays
  std::vector<std::string> lines = TextLines(r.err);
  EXPECT_LE(lines.size(), 1u) << r.err;
  *err = lines.empty() ? "" : lines[0];
  return MaskedDocumentBase(prog.path() + "/htm_out");
}

// Each text gives the document base of its UTF-8 form, page names, pages and
// index byte for byte, and nothing on standard error (or the line given).
TEST(Encodings, ConvertedTextsGiveTheDocumentBaseOfTheirUtf8Form) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> options;
    std::string utf8;
    std::string err;
  } cases[] = {
      {"UTF-16 LE", Utf16(kWide, false), {}, kWide, ""},
      {"UTF-16 BE", Utf16(kWide, true), {}, kWide, ""},
      {"UTF-16 LE under --input-encoding", Utf16(kWestern, false),
       {"--input-encoding", "windows-1251"}, kWestern, ""},
      {"windows-1252", kWestern1252, {"--input-encoding", "windows-1252"}, kWestern,
       "enc.txt: not UTF-8 (the first bad byte is in line 1); converted from windows-1252"},
      {"windows-1251", kCyrillic1251, {"--input-encoding=CP1251"}, kCyrillic,
       "enc.txt: not UTF-8 (the first bad byte is in line 1); converted from windows-1251"},
      {"UTF-8 under --input-encoding", kWestern, {"--input-encoding", "windows-1252"},
       kWestern, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string err, utf8_err;
    std::map<std::string, std::string> base = DocumentBaseOf(c.text, c.options, &err);
    std::map<std::string, std::string> expected = DocumentBaseOf(c.utf8, {}, &utf8_err);
    EXPECT_EQ("", utf8_err);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(Differences(expected, base), "");
    if (c.err.empty()) {
      EXPECT_EQ("", err);
    } else {
      // The text is named by its place in txt_in, with the platform's
      // separator.
      ASSERT_GT(err.size(), 7u) << err;
      EXPECT_EQ("txt_in", err.substr(0, 6)) << err;
      EXPECT_EQ(c.err, err.substr(7)) << err;
    }
  }
}

// The numbered page of enc.txt in a document base.
std::string PageOfEnc(const std::map<std::string, std::string>& base) {
  for (const auto& [name, bytes] : base) {
    if (name.rfind("page_", 0) == 0 && bytes.find("htm_wrk\\enc.htm") != std::string::npos) {
      return bytes;
    }
  }
  return "";
}

// Without the option a text that is not UTF-8 keeps its bytes, and one line
// names it with the line of its first bad byte; a UTF-16 text that cannot be
// converted whole keeps what can be converted and is named too.
TEST(Encodings, TextsNotWhollyConvertedKeepTheirBytesAndAreNamed) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> options;
    std::vector<std::string> words;  // words the page shows
    std::string err;
  } cases[] = {
      {"windows-1252 without the option", kWestern1252, {}, {"caf\xE9", "r\xE9sum\xE9"},
       "enc.txt: not UTF-8 (the first bad byte is in line 1); its page keeps the bytes as "
       "they are, --input-encoding NAME converts it from a code page such as windows-1252"},
      {"valid and invalid bytes", kWestern + kWestern1252, {}, {"caf\xC3\xA9", "caf\xE9"},
       "enc.txt: not UTF-8 (the first bad byte is in line 3); its page keeps the bytes as "
       "they are, --input-encoding NAME converts it from a code page such as windows-1252"},
      {"valid and invalid bytes converted whole", "caf\xC3\xA9\r\nna\xEFve\r\n",
       {"--input-encoding", "windows-1252"}, {"caf\xC3\x83\xC2\xA9", "na\xC3\xAFve"},
       "enc.txt: not UTF-8 (the first bad byte is in line 2); converted from windows-1252"},
      {"undefined byte", "ab\x81\r\n", {"--input-encoding", "windows-1252"},
       {"ab\xEF\xBF\xBD"},
       "enc.txt: not UTF-8 (the first bad byte is in line 1); converted from windows-1252, "
       "which leaves bytes in line 1 undefined: they show as U+FFFD"},
      {"odd-length UTF-16", Utf16("one\r\ntwo", false) + "x", {}, {"one", "two"},
       "enc.txt: UTF-16 of an odd number of bytes; its last byte, in line 2, is left out"},
      {"unpaired surrogate", Utf16("one\r\ntwo", true) + std::string("\xD8\x3D\0z", 4), {},
       {"one", "two\xEF\xBF\xBDz"},
       "enc.txt: UTF-16 with an unpaired surrogate in line 2, shown as U+FFFD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string err;
    std::string page = PageOfEnc(DocumentBaseOf(c.text, c.options, &err));
    for (const std::string& word : c.words) {
      EXPECT_NE(std::string::npos, page.find(">" + word + "</span>")) << word << "\n" << page;
    }
    ASSERT_GT(err.size(), 7u) << err;
    EXPECT_EQ("txt_in", err.substr(0, 6));
    EXPECT_EQ(c.err, err.substr(7));
  }
}

// Twenty texts are named; the line after them says how many more there are.
TEST(Encodings, TwentyTextsAreNamedAndTheRestCounted) {
  TempDir prog;
  fs::create_directories(prog.path() + "/txt_in");
  for (int t = 0; t < 23; ++t) {
    WriteFile(prog.path() + "/txt_in/t" + std::to_string(100 + t) + ".txt", "caf\xE9\n");
  }
  WriteFile(prog.path() + "/txt_in/good.txt", "caf\xC3\xA9\n");
  RunResult r = RunToEnd(Unattended(prog.path()));
  EXPECT_EQ(0, r.status) << r.out << r.err;
  std::vector<std::string> lines = TextLines(r.err);
  ASSERT_EQ(21u, lines.size()) << r.err;
  for (int t = 0; t < 20; ++t) {
    EXPECT_NE(std::string::npos, lines[t].find("t" + std::to_string(100 + t) + ".txt: not UTF-8"))
        << lines[t];
  }
  EXPECT_EQ("... and 3 more texts like these", lines[20]);
}

TEST(Encodings, AnUnknownEncodingIsABadCommandLine) {
  for (std::string name : {"latin1", "utf-8", "windows-65001", "windows-1259", ""}) {
    SCOPED_TRACE(name);
    TempDir prog;
    fs::create_directories(prog.path() + "/txt_in");
    WriteFile(prog.path() + "/txt_in/a.txt", "a\n");
    std::map<std::string, std::string> before = Snapshot(prog.path());
    std::vector<std::string> args = Unattended(prog.path());
    args.push_back("--input-encoding=" + name);
    RunResult r = RunToEnd(args);
    EXPECT_EQ(2, r.status);
    EXPECT_NE(std::string::npos,
              r.err.find("--input-encoding needs one of windows-1250, windows-1251, "
                         "windows-1252, windows-1253, windows-1254, windows-1255, "
                         "windows-1256, windows-1257, windows-1258, windows-54936"))
        << r.err;
    EXPECT_EQ(before, Snapshot(prog.path()));
  }
  RunResult r = RunToEnd({"--input-encoding"});
  EXPECT_EQ(2, r.status);
}

}  // namespace
}  // namespace docbase_e2e
