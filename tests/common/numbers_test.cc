/*
 * Checks the helpers that lay out and read numbers: right-aligned and zero-padded fields, plain
 * decimals, numbers printed with a leading sign blank, padding to the next 14-column zone, and two
 * readers that take numbers from text. Each test runs a table of inputs through one helper and
 * compares the exact string or value, so a change of width, padding or parse rule fails on the
 * case named by its input.
 */
#include "common/numbers.h"

#include <gtest/gtest.h>

#include <string_view>

using namespace docbase;

TEST(Numbers, RightAlignedFields) {
  EXPECT_EQ(RightAligned(12, 10), "        12");
  EXPECT_EQ(RightAligned(5, 6), "     5");
  EXPECT_EQ(RightAligned(1234567, 6), "1234567");  // wider than its field: whole
  EXPECT_EQ(RightAligned(0, 1), "0");
  EXPECT_EQ(RightAligned(1, 5), "    1");
}

TEST(Numbers, ZeroPaddedAndDecimal) {
  EXPECT_EQ(ZeroPadded(0, 8), "00000000");
  EXPECT_EQ(ZeroPadded(99999988, 8), "99999988");
  EXPECT_EQ(ZeroPadded(123456789, 8), "123456789");
  EXPECT_EQ(Decimal(-42), "-42");
  EXPECT_EQ(Decimal(0), "0");
}

TEST(Numbers, PrintedNumberHasASignBlank) {
  EXPECT_EQ(PrintedNumber(10), " 10");
  EXPECT_EQ(PrintedNumber(0), " 0");
  EXPECT_EQ(PrintedNumber(-3), "-3");
}

// Columns count from 1, so line.size() + 1 is the column where the next item starts, and zones 14
// wide put those starts at 15, 29 and 43. For example, length 3 gets 11 blanks to reach size 14
// and column 15, while length 14 fills the first zone exactly and gets 14 blanks to reach column
// 29.
TEST(Numbers, ZoneSeparatorMovesToTheNextZone) {
  struct Case {
    size_t length;
    size_t next_column;
  } cases[] = {
      {0, 15}, {3, 15}, {13, 15}, {14, 29},  // an item ending at a zone's end: 14 blanks
      {15, 29}, {27, 29}, {28, 43}, {40, 43},
  };
  for (const Case& c : cases) {
    std::string line(c.length, 'x');
    ZoneSeparator(&line);
    EXPECT_EQ(line.size() + 1, c.next_column) << c.length;
  }
}

// ReadNumber takes a leading number and ignores what follows, and text without one reads 0. The
// cases show that it skips blanks but not a tab, takes a sign, a fraction and an exponent only
// when the exponent has digits ("1e" reads 1), and reads hex, inf and nan as 0.
TEST(Numbers, CommonNumberReading) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"2001\">x", 2001}, {"  12abc", 12}, {"abc", 0},  {"", 0},
      {"-5", -5},         {"+7", 7},       {"3e3", 3000}, {"1.5x", 1.5},
      {".5", 0.5},        {"1e", 1},       {"1e+", 1},  {"0x10", 0},
      {"inf", 0},         {"nan", 0},      {"2000", 2000}, {"\t5", 0},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(ReadNumber(c.text), c.value) << c.text;
  }
}

// ReadWholeNumber accepts only a text that is all digits, with leading blanks and a plus sign
// allowed, whose value is at least min. A refused text leaves value at the -1 it held before the
// call.
TEST(Numbers, WholeNumberReading) {
  struct Case {
    const char* text;
    long min;
    bool ok;
    long value;  // -1: left as it was
  } cases[] = {
      {"2000", 1, true, 2000}, {"0", 0, true, 0},      {"0", 1, false, -1},
      {"1", 2, false, -1},     {"+7", 2, true, 7},     {" 12", 1, true, 12},
      {"-3", 0, false, -1},    {"", 0, false, -1},     {" ", 0, false, -1},
      {"12 ", 1, false, -1},   {"1.5", 1, false, -1},  {"3e3", 1, false, -1},
      {"0x10", 0, false, -1},  {"abc", 0, false, -1},  {"-", 0, false, -1},
  };
  for (const Case& c : cases) {
    long value = -1;
    EXPECT_EQ(ReadWholeNumber(c.text, c.min, &value), c.ok) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
  long value = -1;
  // A NUL after the digits is refused, so the reader checks the view's full length and does not
  // stop at a C string end.
  EXPECT_FALSE(ReadWholeNumber(std::string_view("5\0", 2), 0, &value));
  EXPECT_EQ(value, -1);
}
