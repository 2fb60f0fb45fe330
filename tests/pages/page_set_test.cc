// Tests of the input page set: page number widths, the line rewrite with its
// table mode, and the phase from htm_in to the numbered pages.
#include "pages/page_set.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pages/text_to_page.h"
#include "services/console.h"
#include "test_util.h"

namespace docbase {
namespace {

using docbase_test::Exists;
using docbase_test::ReadFile;
using docbase_test::ScopedCwd;
using docbase_test::TempDir;
using docbase_test::WriteFile;

// One zero is added just past each power of ten: 10 pages give "00" and 11 give "000". The cases
// show the width stops at eight zeros, since 50000000 pages still give "00000000".
TEST(PageNumberWidth, Thresholds) {
  struct Case {
    long pages;
    const char* width;
  } cases[] = {
      {2, "00"},          {10, "00"},         {11, "000"},
      {100, "000"},       {101, "0000"},      {1000, "0000"},
      {1001, "00000"},    {100001, "0000000"}, {1000001, "00000000"},
      {50000000, "00000000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.width, PageNumberWidth(c.pages)) << c.pages;
  }
}

// The number is zero-padded to the width's length. A number with more digits than the width keeps
// all of them, so 123 with "00" gives "123".
TEST(PageNumber, CutsTheWidthByTheDigits) {
  struct Case {
    long k;
    const char* width;
    const char* number;
  } cases[] = {
      {1, "00", "01"},   {10, "00", "10"},   {1, "000", "001"},
      {11, "000", "011"}, {101, "0000", "0101"}, {123, "00", "123"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.number, PageNumber(c.k, c.width)) << c.k << " " << c.width;
  }
}

// The cases fix the line rewrite. Outside table mode a kept line loses its trailing blanks, tabs
// and bytes \x01 to \x0f, while \x10 and UTF-8 stay. Each leading blank adds one "&nbsp;" and the
// blank stays too. The line gets "<br>" in front unless it starts with lowercase "<br>". A line
// with lowercase "<pre>" anywhere, or only "</pre>" once blanks are trimmed, is dropped. "<TABLE"
// in upper case at the start opens table mode and "</TABLE>" closes it.
TEST(RewritePageLine, Table) {
  struct Case {
    const char* line;
    bool table_before;
    bool kept;
    const char* out;
    bool table_after;
  } cases[] = {
      {"plain", false, true, "<br>plain", false},
      {"", false, true, "<br>", false},
      {"x   ", false, true, "<br>x", false},
      {"   three", false, true, "<br>&nbsp;&nbsp;&nbsp;   three", false},
      {"\tx", false, true, "<br>x", false},  // tabs go, no entity for them
      {"<br>x", false, true, "<br>x", false},
      {"  <br>x  ", false, true, "<br>&nbsp;&nbsp;  <br>x", false},
      {"<BR>x", false, true, "<br><BR>x", false},
      {"a\x01" "b\x0f\x10" "c\xC3\xA9", false, true, "<br>ab\x10" "c\xC3\xA9", false},
      // "<pre>" anywhere, "</pre>" alone: dropped, table mode untouched.
      {"a <pre> b", false, false, "", false},
      {"  </pre>  ", false, false, "", false},
      {"<pre>", true, false, "", true},
      {"<table border=1><pre>", false, false, "", false},
      {"</table><pre>", true, false, "", true},
      {"</pre> x", false, true, "<br></pre> x", false},
      {"<PRE>", false, true, "<br><PRE>", false},
      // Table mode: lines stay as they are apart from trailing blanks.
      {"<TABLE border=1>", false, true, "<TABLE border=1>", true},
      {"  <td>\tx  ", true, true, "  <td>\tx", true},
      {"</TABLE>", true, true, "<br></TABLE>", false},
      {"<table x></table>", false, true, "<br><table x></table>", false},
      {"<table>", false, true, "<br><table>", false},
  };
  for (const Case& c : cases) {
    bool table = c.table_before;
    // Starting from "junk" shows that a kept line replaces the output rather than being appended
    // to it.
    std::string out = "junk";
    bool kept = RewritePageLine(c.line, &table, &out);
    EXPECT_EQ(c.kept, kept) << c.line;
    // For a dropped line the output is not checked. Only the kept flag and the table mode matter
    // then.
    if (kept) {
      EXPECT_EQ(c.out, out) << c.line;
    }
    EXPECT_EQ(c.table_after, table) << c.line;
  }
}

// The numbered pages that the page set makes, in page order.
std::vector<std::string> MakePages(const TextPages& texts, const NumberedPages& numbered) {
  // Next yields the pages in numbered order. One call per entry of numbered.pages gives each page
  // once, and each call must succeed.
  NumberedPageMaker maker(texts, numbered);
  std::vector<std::string> pages;
  std::string page;
  for (size_t i = 0; i < numbered.pages.size(); ++i) {
    EXPECT_TRUE(maker.Next(&page).ok());
    pages.push_back(page);
  }
  return pages;
}

std::vector<std::string> NamesOf(const NumberedPages& numbered) {
  std::vector<std::string> names;
  for (const NumberedPages::Page& p : numbered.pages) names.push_back(p.name);
  return names;
}

class PageSetTest : public ::testing::Test {
 protected:
  // The page set reads htm_in under the working directory, so the folder must exist even when no
  // page is written to it.
  void SetUp() override { std::filesystem::create_directory(dir_.File("htm_in")); }

  // Text pages from their lines, as the text road leaves them.
  void AddTexts(const std::vector<std::pair<std::string, std::string>>& pages) {
    // The line store must be begun before Add and ended before the page set reads it. Each Add
    // returns the handle stored with the page's name.
    ASSERT_TRUE(texts_.lines.Begin().ok());
    for (const auto& [name, lines] : pages) {
      texts_.pages.push_back({name, texts_.lines.Add(lines)});
    }
    ASSERT_TRUE(texts_.lines.End().ok());
  }

  std::vector<std::string> Run() {
    state_.console = &console_;
    // Relative names such as htm_in and dir_01.txt resolve inside the temporary folder only while
    // this scope holds.
    ScopedCwd cwd(dir_.path());
    RunInputPageSet(state_, texts_, &numbered_);
    return MakePages(texts_, numbered_);
  }

  std::string Read(const std::string& name) { return ReadFile(dir_.File(name)); }

  TempDir dir_;
  RunState state_;
  ScriptedConsole console_;
  // This depends on member order: texts_ uses dir_.File, so dir_ must be declared, and so built,
  // first.
  TextPages texts_{dir_.File("texts.bin")};
  NumberedPages numbered_;
};

TEST_F(PageSetTest, OrdersRewritesAndNumbersThePages) {
  WriteFile(dir_.File("htm_in/f_promote.htm"), "<html>\r\n<body>\r\n</body>\r\n");
  // A table opened on one page is still open at the start of the next, a
  // page of htm_in or a text's page.
  WriteFile(dir_.File("htm_in/A.htm"),
            "<HTML>\r\n<pre>\r\n   three\r\n<TABLE border=1>\r\n<tr>  \r\n");
  AddTexts({{"x_f_promote.htm", "kept\r\n"}, {"B.htm", "<td>x</td>\r\n</table>\r\nafter\r\n"}});

  std::vector<std::string> pages = Run();

  // The promotional page comes first. The rest follow in lower-case name order, so b.htm precedes
  // x_f_promote.htm although the texts were added the other way round.
  EXPECT_EQ("f_promote.htm\r\na.htm\r\nb.htm\r\nx_f_promote.htm\r\n",
            Read("dir_01.txt"));
  // Four pages take the width "00", so each number has two digits.
  EXPECT_EQ(NamesOf(numbered_), (std::vector<std::string>{"page_01.htm", "page_02.htm",
                                                          "page_03.htm", "page_04.htm"}));
  // This is a text page's head after the rewrite. Its "<pre>" line and the closing "</pre>" are
  // dropped, so neither shows here or in the tail.
  const std::string head =
      "<br><HTML>\r\n<br><head>\r\n"
      "<br><meta http-equiv=\"content-type\"  content=\"text/HTML; charset=utf-8\">\r\n"
      "<br><title>\r\n<br>htm_wrk\\";
  const std::string tail = "<br></body>\r\n<br></html>\r\n";
  EXPECT_EQ(pages, (std::vector<std::string>{
                       "<br><html>\r\n<br><body>\r\n<br></body>\r\n",
                       "<br><HTML>\r\n<br>&nbsp;&nbsp;&nbsp;   three\r\n<TABLE border=1>\r\n"
                       "<tr>\r\n",
                       // Still in the table of a.htm: lines stand as they are.
                       "<HTML>\r\n<head>\r\n<meta http-equiv=\"content-type\"  "
                       "content=\"text/HTML; charset=utf-8\">\r\n<title>\r\nhtm_wrk\\B.htm\r\n"
                       "</title>\r\n</head>\r\n<body>\r\n<td>x</td>\r\n<br></table>\r\n"
                       "<br>after\r\n" + tail,
                       head + "x_f_promote.htm\r\n<br></title>\r\n<br></head>\r\n<br><body>\r\n"
                              "<br>kept\r\n" + tail}));
  // Nothing of the road lands in the program folder.
  EXPECT_FALSE(Exists(dir_.File("page_01.htm")));
  EXPECT_FALSE(Exists(dir_.File("a_01.htm")));
  EXPECT_EQ("\r\nprocessed 1%\r\n", console_.output());
}

// The page count is the texts plus the promotional page. Nine texts make ten pages, width "00",
// last "page_10.htm". Ten texts make eleven, width "000", last "page_011.htm".
TEST_F(PageSetTest, NumberWidthFollowsThePageCount) {
  struct Case {
    int text_pages;
    const char* last;
  } cases[] = {
      {9, "page_10.htm"},
      {10, "page_011.htm"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::filesystem::create_directory(dir.File("htm_in"));
    TextPages texts(dir.File("texts.bin"));
    ASSERT_TRUE(texts.lines.Begin().ok());
    for (int i = 0; i < c.text_pages; ++i) {
      // Every text gets its own handle from Add, though all hold the same line.
      texts.pages.push_back({"t" + std::to_string(i) + ".htm", texts.lines.Add("x\r\n")});
    }
    ASSERT_TRUE(texts.lines.End().ok());
    ScriptedConsole console;
    RunState state;
    state.console = &console;
    NumberedPages numbered;
    std::vector<std::string> pages;
    {
      // The old working directory comes back at the end of this block, before the checks and
      // before the folder is removed at the end of the loop pass.
      ScopedCwd cwd(dir.path());
      RunInputPageSet(state, texts, &numbered);
      pages = MakePages(texts, numbered);
    }
    // The promotional page is missing: it still is page 1, empty.
    ASSERT_EQ(numbered.pages.size(), static_cast<size_t>(c.text_pages + 1));
    EXPECT_EQ(numbered.pages.front().name, c.text_pages + 1 > 10 ? "page_001.htm" : "page_01.htm");
    EXPECT_EQ("", pages.front());
    EXPECT_EQ(numbered.pages.back().name, c.last);
  }
}

// A text goes through the conversion and the page set; its numbered page is
// derived by hand from the page file and the line rewrite.
TEST(TextToNumberedPage, ByteExact) {
  TempDir dir;
  for (const char* folder : {"txt_in", "txt_wrk", "htm_wrk"}) {
    std::filesystem::create_directory(dir.File(folder));
  }
  // The text mixes LF and CR LF, trailing blanks, a leading tab and HTML characters. The page
  // shows which of these the conversion keeps and which the rewrite then changes.
  WriteFile(dir.File("txt_in/notes 1.txt"),
            "Hello  world  \n   indented <b> & \r\n\tTabbed\n");
  ScriptedConsole console;
  RunState state;
  state.console = &console;
  // With yes set, the continue prompt of the conversion needs no scripted key.
  state.options.yes = true;
  state.input_files = 1;
  TextPages texts(dir.File("texts.bin"));
  NumberedPages numbered;
  std::vector<std::string> pages;
  {
    ScopedCwd cwd(dir.path());
    ASSERT_FALSE(RunTextToPage(state, &texts).ended);
    // The promotional page is written only after the conversion, which leaves htm_in without old
    // pages.
    WriteFile("htm_in/f_promote.htm", "<html>\r\n");
    RunInputPageSet(state, texts, &numbered);
    pages = MakePages(texts, numbered);
  }
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ("<br><html>\r\n", pages[0]);
  // The conversion keeps the tab and the inner double blank, and the rewrite drops the tab. The
  // blank "notes 1" becomes "notes_1" in the title, and "<b> &" stays unescaped.
  EXPECT_EQ(
      "<br><HTML>\r\n"
      "<br><head>\r\n"
      "<br><meta http-equiv=\"content-type\"  content=\"text/HTML; charset=utf-8\">\r\n"
      "<br><title>\r\n"
      "<br>htm_wrk\\notes_1.htm\r\n"
      "<br></title>\r\n"
      "<br></head>\r\n"
      "<br><body>\r\n"
      "<br>Hello  world\r\n"
      "<br>&nbsp;&nbsp;&nbsp;   indented <b> &\r\n"
      "<br>Tabbed\r\n"
      "<br></body>\r\n"
      "<br></html>\r\n",
      pages[1]);
}

}  // namespace
}  // namespace docbase
