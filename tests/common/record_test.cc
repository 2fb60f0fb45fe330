/*
 * Checks quoted comma-separated records. WriteRecord quotes each field, joins the fields with
 * commas and ends the line with CR LF. ParseRecord splits a line back into a fixed number of
 * fields by lenient rules, and ReadInputField takes the first field of a typed answer. Fields
 * longer than 4096 bytes are cut on both parsing paths.
 */
#include "common/record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/numbers.h"
#include "test_util.h"

using namespace docbase;

namespace {

// Parses line into exactly n views and copies them into strings, so the checks compare owned text;
// fields the line lacks stay as default empty views.
std::vector<std::string> Fields(std::string_view line, int n) {
  std::vector<std::string_view> f(static_cast<size_t>(n));
  ParseRecord(line, f.data(), n);
  return std::vector<std::string>(f.begin(), f.end());
}

}  // namespace

TEST(Record, WriteJoinsQuotedFieldsWithCommas) {
  docbase_test::TempDir dir;
  LineWriter w;
  ASSERT_TRUE(w.Open(dir.File("r.txt")));
  WriteRecord(w, {"Hello", "page_01.htm", RightAligned(12, 10), RightAligned(5, 6), "Hello"});
  WriteRecord(w, {""});
  ASSERT_TRUE(w.Close());
  EXPECT_EQ(docbase_test::ReadFile(dir.File("r.txt")),
            "\"Hello\",\"page_01.htm\",\"        12\",\"     5\",\"Hello\"\r\n"
            "\"\"\r\n");
}

TEST(Record, ParseFieldRules) {
  struct Case {
    std::string line;
    std::vector<std::string> fields;
  } cases[] = {
      {"\"a\",\"b\",\"c\"", {"a", "b", "c"}},
      {"\"a,b\",\"c\"", {"a,b", "c", ""}},            // commas kept inside quotes
      {"plain,  \t\"q\" ,x y ", {"plain", "q", "x y "}},  // blanks and tabs skipped before a field
      {"\"open", {"open", "", ""}},                    // unclosed quote runs to the end
      {"", {"", "", ""}},
      {"\"a\"", {"a", "", ""}},                         // missing fields read empty
      {"\"x\"junk,\"y\"", {"x", "y", ""}},               // text after a closing quote is passed over
      {",,", {"", "", ""}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Fields(c.line, 3), c.fields) << c.line;
  }
}

// The cut applies to quoted and unquoted fields alike, and the rest of the long field is passed
// over, so the next field still reads whole.
TEST(Record, FieldIsCutAt4096Bytes) {
  std::string big(5000, 'w');
  std::vector<std::string> f = Fields("\"" + big + "\",\"next\"", 2);
  EXPECT_EQ(f[0], std::string(4096, 'w'));
  EXPECT_EQ(f[1], "next");
  f = Fields(big + ",next", 2);
  EXPECT_EQ(f[0].size(), 4096u);
  EXPECT_EQ(f[1], "next");
}

// Blanks and tabs before the field are dropped, an unquoted field stops at a comma, a quoted one
// is taken whole up to its closing quote, and trailing blanks are kept.
TEST(Record, InputFieldOfATypedAnswer) {
  EXPECT_EQ(ReadInputField("  \twww.shop.com"), "www.shop.com");
  EXPECT_EQ(ReadInputField("www.a.com, more"), "www.a.com");
  EXPECT_EQ(ReadInputField("\"a, b\" rest"), "a, b");
  EXPECT_EQ(ReadInputField("with inner and trailing  "), "with inner and trailing  ");
  EXPECT_EQ(ReadInputField(""), "");
  EXPECT_EQ(ReadInputField(std::string(5000, 'x')).size(), 4096u);
}
