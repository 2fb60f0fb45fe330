// Shared page fragments: exact lines, the script's two forms, the clock lines.
#include "site/fragments.h"

#include <gtest/gtest.h>

#include "site_test_util.h"

namespace docbase {
namespace {

using docbase_test::LinesOf;
using Lines = std::vector<std::string>;

TEST(FragmentsTest, PageHeadCarriesCharsetAndTitle) {
  Lines lines = LinesOf([](LineWriter& out) {
    WritePageHead(out, "UTF-8", "<title>t</title>");
  });
  Lines expected = {
      "<html>", "<br>", "<head>", "<br>",
      "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">",
      "<br>", "<title>t</title>", "<br>", "</head>", "<br>", "<body>"};
  EXPECT_EQ(lines, expected);
}

// The script is ten lines without find_word and eleven with it, the extra one being the "display:
// inline" rule at index 7. That is why "</style>" and "</script>" are found by counting back from
// c.lines rather than at fixed indices.
TEST(FragmentsTest, HighlightScriptHasDisplayRuleOnlyWithFindWord) {
  struct Case {
    bool find_word;
    size_t lines;
  } cases[] = {{true, 11}, {false, 10}};
  for (const Case& c : cases) {
    // The colour and size values are passed through verbatim, so they show up unchanged inside the
    // rules at indices 4 and 5.
    OutputParams params;
    params.font_color = "blue";
    params.font_size = "80%";
    params.find_word = c.find_word;
    Lines lines = LinesOf([&](LineWriter& out) { WriteHighlightScript(out, params); });
    // ASSERT rather than EXPECT, so that a shorter output stops this case before the indexed reads
    // below run past the end of the vector.
    ASSERT_EQ(lines.size(), c.lines) << c.find_word;
    EXPECT_EQ(lines[0], "<script language=\"javascript\">");
    // The fourth line keeps its backslashes.
    EXPECT_EQ(lines[3], "document.writeln(\"<style type=\\\"text/css\\\">\");");
    EXPECT_EQ(lines[4], "document.writeln(self.location.hash + \" { color: blue } \");");
    EXPECT_EQ(lines[5], "document.writeln(self.location.hash + \" { font-size: 80% } \");");
    EXPECT_EQ(lines[6], "document.writeln(self.location.hash + \" { font-weight: bold } \");");
    if (c.find_word) {
      EXPECT_EQ(lines[7], "document.writeln(self.location.hash + \" { display: inline } \");");
    }
    EXPECT_EQ(lines[c.lines - 3], "document.writeln(\"</style>\");");
    EXPECT_EQ(lines[c.lines - 1], "</script>");
  }
}

// The date line is month-day-year with a four-digit year, whatever its "yy" label says. Every
// other field is padded to two digits, and the hour runs 0 to 23, as the midnight and 23:59:59
// cases show.
TEST(FragmentsTest, DateAndTimeLinesUseFourDigitYearAnd24Hours) {
  struct Case {
    int year, month, day, hour, minute, second;
    const char* date;
    const char* time;
  } cases[] = {
      {2026, 3, 7, 9, 5, 2, "Date (mm-dd-yy) = 03-07-2026<br>",
       "Time (h:m:s)    = 09:05:02<br>"},
      {1999, 12, 31, 23, 59, 59, "Date (mm-dd-yy) = 12-31-1999<br>",
       "Time (h:m:s)    = 23:59:59<br>"},
      {2000, 1, 1, 0, 0, 0, "Date (mm-dd-yy) = 01-01-2000<br>",
       "Time (h:m:s)    = 00:00:00<br>"},
  };
  for (const Case& c : cases) {
    std::tm when{};
    // std::tm counts years from 1900 and months from 0, so the case values are shifted here. The
    // value-initialisation leaves every other field zero.
    when.tm_year = c.year - 1900;
    when.tm_mon = c.month - 1;
    when.tm_mday = c.day;
    when.tm_hour = c.hour;
    when.tm_min = c.minute;
    when.tm_sec = c.second;
    Lines lines = LinesOf([&](LineWriter& out) { WriteDateTimeLines(out, when); });
    EXPECT_EQ(lines, (Lines{c.date, c.time}));
  }
}

// The bare anchor, the same anchor after "<br> " on one line, and the details block that wraps it
// in four lines all share one target, which is also the link text.
TEST(FragmentsTest, MakerLinkTargetAndTextAreTheSameAddress) {
  const std::string link =
      "<a href=\"http://www.example.com\">http://www.example.com</a>";
  EXPECT_EQ(LinesOf([](LineWriter& out) { WriteMakerLink(out); }), Lines{link});
  EXPECT_EQ(LinesOf([](LineWriter& out) { WriteMakerLinkLine(out); }),
            Lines{"<br> " + link});
  EXPECT_EQ(LinesOf([](LineWriter& out) { WriteDetailsBlock(out); }),
            (Lines{"Details:", "<br>", link, "<br><br>"}));
}

TEST(FragmentsTest, AdvertisingAndIntroductionBlocks) {
  Lines ad = LinesOf([](LineWriter& out) { WriteAdvertisingBlock(out); });
  ASSERT_EQ(ad.size(), 16u);
  EXPECT_EQ(ad[0], "<br>");
  EXPECT_EQ(ad[1], "<br> <b> PROMOTE YOUR BRAND WITH OUR PROGRAMS </b>");
  EXPECT_EQ(ad[10], "<br> GOOGLE SEARCH PHRASES");
  EXPECT_EQ(ad[14], "<br> More info at:");
  // The advertising block ends on exactly the line WriteMakerLinkLine gives. Only spot lines of
  // its sixteen are pinned.
  EXPECT_EQ(ad[15], LinesOf([](LineWriter& out) { WriteMakerLinkLine(out); })[0]);

  Lines intro = LinesOf([](LineWriter& out) { WriteIntroductionBlock(out); });
  // The introduction is seven lines and ends in two "<br>" lines. Pages that include it rely on
  // those line breaks.
  ASSERT_EQ(intro.size(), 7u);
  EXPECT_EQ(intro[0], "QUICK AND EASY INFORMATION SEARCH");
  EXPECT_EQ(intro[4], "Just double-clicking on any word is enough to access the index of all words.");
  EXPECT_EQ(intro[5], "<br>");
  EXPECT_EQ(intro[6], "<br>");
}

// Three different fragment writers go into one file, so the check covers each of their line ends
// and not just one helper's.
TEST(FragmentsTest, EveryLineEndsWithCrLf) {
  docbase_test::TempDir dir;
  std::string path = dir.File("a.htm");
  {
    LineWriter out;
    out.Open(path);
    WritePageHead(out, "UTF-8", "<title>x</title>");
    WriteAdvertisingBlock(out);
    WriteHighlightScript(out, OutputParams());
  }
  // The braces above end the writer's lifetime before the file is read back, so the bytes checked
  // are what it left on disk.
  std::string bytes = docbase_test::ReadFile(path);
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
  // Starting at 1 keeps bytes[i - 1] in range. Every LF found must follow a CR.
  for (size_t i = 1; i < bytes.size(); ++i) {
    if (bytes[i] == '\n') {
      EXPECT_EQ(bytes[i - 1], '\r') << "at byte " << i;
    }
  }
}


}  // namespace
}  // namespace docbase
