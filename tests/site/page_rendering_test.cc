// Page rendering: small numbered pages and group word-position lists written
// by hand, rendered, and compared line by line.
#include "site/page_rendering.h"

#include <gtest/gtest.h>

#include <algorithm>

#ifdef __linux__
#include <sys/mount.h>
#endif

#include "common/io.h"
#include "common/numbers.h"

#include "site/fragments.h"
#include "site_test_util.h"

namespace docbase {
namespace {

using docbase_test::LinesOf;
using docbase_test::ReadCrlfLines;
using docbase_test::ReadFile;
using docbase_test::WriteFile;
using Lines = std::vector<std::string>;

Lines Span(const std::string& key, const std::string& page, const std::string& word) {
  return {"<span id=\"" + key + "\" type = \"text/javascript\"ondblclick = \"window.open('" +
          page + "#" + key + "'); window.event.cancelbubble = true;\">" + word + "</span>"};
}

// The occurrence block of occurrence `occ`; `later` when a later occurrence
// of the word follows on the same page.
Lines Block(const std::string& key, int occ, bool later, const std::string& group,
            const std::string& next_page) {
  std::string o = std::to_string(occ);
  Lines lines = {"<span hidden id=\"" + key + "\">"};
  if (later) {
    lines.push_back("(" + o + ")(<a href=\"#" + key + "_" + std::to_string(occ + 1) +
                    "\">&gt;</a>,");
  } else {
    lines.push_back("(" + o + ")(<a href=\"#" + key + "_" + o + "\"></a>");
  }
  lines.push_back("<a href=\"i_" + group + ".htm#" + key + "\">i</a>,");
  lines.push_back("<a href=\"s_" + group + ".htm#" + key + "_" + o + "\">s</a>,");
  if (next_page.empty()) {
    lines.push_back("<a href=\"files_list.htm\">c)</a></span>");
  } else {
    lines.push_back("<a href=\"files_list.htm\">c</a>,");
    lines.push_back("<a href=\"" + next_page + "#" + key + "\">&gt;&gt;)</a></span>");
  }
  lines.push_back("<span id=\"" + key + "_" + o + "\"></span>");
  return lines;
}

Lines Navigation(const std::string& before, const std::string& next) {
  Lines lines = {"<br>"};
  if (!before.empty()) lines.push_back("<a href=\"" + before + "\"> Before </a> ");
  if (!next.empty()) lines.push_back("<a href=\"" + next + "\"> Next </a> ");
  lines.push_back("<a href=\"files_list.htm\"> Content </a><br>");
  return lines;
}

class PageRenderingTest : public ::testing::Test {
 protected:
  PageRenderingTest() : cwd_(dir_.path()) {}

  // Adds one line per argument to `lines`.
  void Add(Lines* lines, std::initializer_list<Lines> parts) {
    for (const Lines& part : parts) lines->insert(lines->end(), part.begin(), part.end());
  }

  docbase_test::TempDir dir_;
  docbase_test::ScopedCwd cwd_;
};

// Two pages of one group. alpha stands twice on page_01 and once on
// page_02; gamma and delta touch; the last word of page_02 shares its line
// with "</body>".
TEST_F(PageRenderingTest, RendersWordsBlocksAndNavigation) {
  for (bool find_word : {true, false}) {
    WriteFile("page_01.htm",
              "<br><html>\r\n<br><body>\r\n<br>alpha beta\r\n<br>gammadelta alpha\r\n"
              "<br></body>\r\n<br></html>\r\n");
    WriteFile("page_02.htm", "<body>\r\nAlpha</body>\r\n</body>\r\n</html>\r\n");
    WriteFile("group_page_all_sort.txt", "page_01.htm\r\npage_02.htm\r\n");
    WriteFile("wrd_24_1.txt",
              "\"page_01.htm\",\"         3\",\"     5\",\"alpha\",\"id00000000\",\"1\",\"page_02.htm\"\r\n"
              "\"page_01.htm\",\"         3\",\"    11\",\"beta\",\"id00000003\",\"1\",\"\"\r\n"
              "\"page_01.htm\",\"         4\",\"     5\",\"gamma\",\"id00000005\",\"1\",\"\"\r\n"
              "\"page_01.htm\",\"         4\",\"    10\",\"delta\",\"id00000004\",\"1\",\"\"\r\n"
              "\"page_01.htm\",\"         4\",\"    16\",\"alpha\",\"id00000000\",\"2\",\"page_02.htm\"\r\n"
              "\"page_02.htm\",\"         2\",\"     1\",\"Alpha\",\"id00000000\",\"3\",\"\"\r\n");

    IndexData data;
    data.pages = {"page_01.htm", "page_02.htm"};
    // alpha: two lines for page_01 then one for page_02.
    data.keys = {{"id00000000", 0, 2, 3}, {"id00000003", 2, 1, 1},
                 {"id00000004", 3, 1, 1}, {"id00000005", 4, 1, 1}};
    data.pairs = {{0, 2}, {1, 3}, {0, 1}, {0, 1}, {0, 1}};

    RunState state;
    state.params.find_word = find_word;
    RenderGroup(state, data, 1);

    Lines script = LinesOf([&](LineWriter& out) { WriteHighlightScript(out, state.params); });
    auto block = [&](const std::string& key, int occ, bool later, const std::string& next) {
      return find_word ? Block(key, occ, later, "1", next) : Lines{};
    };

    Lines page1;
    Add(&page1, {{"<br><html>"}, script, Navigation("", "page_02.htm"), {"<br><body>"},
                 {"<br>"}, Span("id00000000", "page_01.htm", "alpha"),
                 block("id00000000", 1, true, "page_02.htm"),
                 {" "}, Span("id00000003", "page_01.htm", "beta"),
                 block("id00000003", 1, false, ""),
                 {""},  // the rest of line 3 after "beta"
                 {"<br>"}, Span("id00000005", "page_01.htm", "gamma"),
                 block("id00000005", 1, false, ""),
                 {""},  // nothing between gamma and delta
                 Span("id00000004", "page_01.htm", "delta"), block("id00000004", 1, false, ""),
                 {" "}, Span("id00000000", "page_01.htm", "alpha"),
                 block("id00000000", 2, false, "page_02.htm"),
                 {""}, Navigation("", "page_02.htm"), {"<br></body>", "<br></html>"}});
    EXPECT_EQ(ReadCrlfLines("page_01.htm"), page1) << "find_word " << find_word;

    Lines page2;
    Add(&page2, {script, Navigation("page_01.htm", ""), {"<body>"},
                 {""},  // a word at column 1
                 Span("id00000000", "page_02.htm", "Alpha"),
                 block("id00000000", 3, false, ""),
                 {"</body>"},  // rest of the word's line: no navigation before it
                 Navigation("page_01.htm", ""), {"</body>", "</html>"}});
    EXPECT_EQ(ReadCrlfLines("page_02.htm"), page2) << "find_word " << find_word;

    // The rendered bytes stay in the _02 file too.
    EXPECT_EQ(ReadFile("page_01_02.htm"), ReadFile("page_01.htm"));
    EXPECT_EQ(ReadFile("page_02_02.htm"), ReadFile("page_02.htm"));
  }
}

// A page whose first "body" is not tag-led gets no script and no top
// navigation; "Pages_list" written exactly so gets no block; a key without
// an occurrence file counts 0; every later "</body>" line gets navigation.
TEST_F(PageRenderingTest, PageWithoutBodyStartLine) {
  WriteFile("page_05.htm",
            "<br>somebody <body>\r\n<br>Pages_list pages_list\r\n</body>\r\n</BODY>\r\n</html>\r\n");
  WriteFile("group_page_all_sort.txt", "page_05.htm\r\n");
  WriteFile("wrd_24_3.txt",
            "\"page_05.htm\",\"         2\",\"     5\",\"Pages_list\",\"id00000007\",\"1\",\"\"\r\n"
            "\"page_05.htm\",\"         2\",\"    16\",\"pages_list\",\"id00000007\",\"2\",\"\"\r\n");
  RunState state;
  RenderGroup(state, IndexData(), 3);

  Lines expected;
  Add(&expected, {{"<br>somebody <body>", "<br>"},
                  Span("id00000007", "page_05.htm", "Pages_list"),
                  {" "}, Span("id00000007", "page_05.htm", "pages_list"),
                  Block("id00000007", 2, false, "3", ""),
                  {""}, Navigation("", ""), {"</body>"}, Navigation("", ""),
                  {"</BODY>", "</html>"}});
  EXPECT_EQ(ReadCrlfLines("page_05.htm"), expected);
}

TEST_F(PageRenderingTest, MissingListLeavesPagesAlone) {
  const std::string page = "<body>\r\nword\r\n</body>\r\n";
  WriteFile("page_01.htm", page);
  RunState state;
  RenderGroup(state, IndexData(), 1);
  EXPECT_EQ(ReadFile("page_01.htm"), page);
  EXPECT_FALSE(docbase_test::Exists("page_01_02.htm"));
}

#ifdef __linux__
// A numbered page that cannot be replaced by its rendering (here a mount
// point, which cannot be removed) ends the run: the failure names the page,
// the page keeps its bytes, and no later page is rendered.
TEST_F(PageRenderingTest, APageThatCannotBeReplacedStopsTheRendering) {
  const std::string page = "<body>\r\n<br>alpha\r\n</body>\r\n";
  WriteFile("page_01.htm", page);
  WriteFile("page_02.htm", page);
  WriteFile("wrd_24_1.txt",
            "\"page_01.htm\",\"         2\",\"     5\",\"alpha\",\"id00000001\",\"1\",\"page_02.htm\"\r\n"
            "\"page_02.htm\",\"         2\",\"     5\",\"alpha\",\"id00000001\",\"2\",\"\"\r\n");
  if (mount("page_01.htm", "page_01.htm", nullptr, MS_BIND, nullptr) != 0) {
    GTEST_SKIP() << "cannot bind-mount a file here";
  }
  ClearWriteError();
  RunState state;
  RenderGroup(state, IndexData(), 1);
  std::string error = WriteError();
  umount2("page_01.htm", MNT_DETACH);
  ClearWriteError();
  EXPECT_EQ(error.rfind("cannot replace page_01.htm: ", 0), 0u) << error;
  EXPECT_EQ(ReadFile("page_01.htm"), page);
  EXPECT_EQ(ReadFile("page_02.htm"), page);
}
#endif

// On a line longer than 999999 bytes the column fields grow past their
// width, and the list's byte order puts them out of column order; the page
// still comes out with its text once, in order, each word in its span.
TEST_F(PageRenderingTest, WordsPastColumn999999StayInTextOrder) {
  struct Word {
    long column;
    const char* text;
    const char* key;
  } words[] = {{5, "alpha", "id00000001"},       {999990, "bravo", "id00000002"},
               {1000000, "charlie", "id00000003"}, {2000000, "delta", "id00000004"},
               {10000000, "echo", "id00000005"},   {10000010, "foxtrot", "id00000006"}};
  std::string line(10000020, '.');
  line.replace(0, 4, "<br>");
  Lines records;
  for (const Word& w : words) {
    line.replace(static_cast<size_t>(w.column - 1), std::string(w.text).size(), w.text);
    std::string column;
    AppendRightAligned(&column, w.column, 6);
    records.push_back("\"page_01.htm\",\"         2\",\"" + column + "\",\"" + w.text +
                      "\",\"" + w.key + "\",\"1\",\"\"");
  }
  std::sort(records.begin(), records.end());  // byte order, as the list stands
  std::string list;
  for (const std::string& r : records) list += r + "\r\n";
  WriteFile("page_01.htm", "<body>\r\n" + line + "\r\n</body>\r\n");
  WriteFile("wrd_24_1.txt", list);

  RunState state;
  state.params.find_word = false;
  RenderGroup(state, IndexData(), 1);

  Lines expected;
  Add(&expected, {LinesOf([&](LineWriter& out) { WriteHighlightScript(out, state.params); }),
                  Navigation("", ""), {"<body>"}});
  size_t at = 0;
  for (const Word& w : words) {
    expected.push_back(line.substr(at, static_cast<size_t>(w.column - 1) - at));
    Add(&expected, {Span(w.key, "page_01.htm", w.text)});
    at = static_cast<size_t>(w.column - 1) + std::string(w.text).size();
  }
  expected.push_back(line.substr(at));
  Add(&expected, {Navigation("", ""), {"</body>"}});
  std::string want;
  for (const std::string& l : expected) want += l + "\r\n";
  std::string got = ReadFile("page_01.htm");
  EXPECT_TRUE(got == want) << "rendered " << got.size() << " bytes, want " << want.size();
  EXPECT_FALSE(docbase_test::Exists("wide_columns.txt"));
}

}  // namespace
}  // namespace docbase
