/*
 * Checks the ASCII helpers. Case mapping, comparing and finding change or ignore case only for
 * A-Z, so the bytes of "Ä" and "ß" stay as they are. Trimming drops spaces but keeps tabs.
 * IsTagLed is judged by the keyword's first occurrence.
 */
#include "common/ascii.h"

#include <gtest/gtest.h>

using namespace docbase;

TEST(Ascii, CaseMappingTouchesOnlyAsciiLetters) {
  EXPECT_EQ(AsciiLower("ÄpFEL Straße 1-Z"), "Äpfel straße 1-z");
  EXPECT_EQ(AsciiUpper("äpfel abc"), "äPFEL ABC");
  EXPECT_TRUE(EqualsIgnoreCase("A.TXT", "a.txt"));
  EXPECT_FALSE(EqualsIgnoreCase("Ä.txt", "ä.txt"));
  EXPECT_EQ(FindIgnoreCase("notes.TXT.txt", ".txt"), 5u);
  EXPECT_EQ(FindIgnoreCase("abc", "abcd"), std::string_view::npos);
}

TEST(Ascii, TrimmingRemovesBlanksOnly) {
  EXPECT_EQ(TrimBlanks("  a b  "), "a b");
  EXPECT_EQ(TrimBlanks("\ta\t"), "\ta\t");
  EXPECT_EQ(TrimTrailingBlanks("  x  "), "  x");
  EXPECT_EQ(TrimLeadingBlanks("  x  "), "x  ");
  EXPECT_EQ(TrimBlanks("    "), "");
}

TEST(Ascii, TagLedLooksAtTheFirstOccurrenceOnly) {
  EXPECT_TRUE(IsTagLed("<body>", "body"));
  EXPECT_FALSE(IsTagLed("< body>", "body"));
  EXPECT_FALSE(IsTagLed("somebody <body>", "body"));
  EXPECT_FALSE(IsTagLed("no keyword", "body"));
  // A keyword with no "<" before it is not tag-led.
  EXPECT_FALSE(IsTagLed("body", "body"));
}
