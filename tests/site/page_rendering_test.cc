// Page rendering: small numbered pages and occurrence stores made by hand,
// rendered into htm_out, and compared line by line.
#include "site/page_rendering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include <filesystem>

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
  PageRenderingTest() : cwd_(dir_.path()) { std::filesystem::create_directory("htm_out"); }

  // Adds one line per argument to `lines`.
  void Add(Lines* lines, std::initializer_list<Lines> parts) {
    for (const Lines& part : parts) lines->insert(lines->end(), part.begin(), part.end());
  }

  // The page store of the store's pages, each from the file of its name
  // (a missing file gives an empty page).
  const BlobStore& Pages(const OccurrenceStore& store) {
    EXPECT_TRUE(pages_.Begin().ok());
    std::string bytes;
    for (const auto& page : store.pages()) {
      ReadSmallFile(page.name, &bytes);
      pages_.Add(bytes);
    }
    EXPECT_TRUE(pages_.End().ok());
    return pages_;
  }

  // Renders `group` as the rendering thread does: through a reader of the
  // occurrences and one of the page store made of the pages' files.
  void Render(RunState& state, const OccurrenceStore& store, const PageGroups& groups,
              long group) {
    OccurrenceStore::PageReader occurrences(store);
    BlobStore::Reader pages(Pages(store));
    RenderGroup(state, store, groups, group, occurrences, pages, &sizes_);
  }

  docbase_test::TempDir dir_;
  docbase_test::ScopedCwd cwd_;
  PageSizes sizes_;
  BlobStore pages_{"pages.bin"};
};

using docbase_test::MakeGroups;
using docbase_test::MakeStore;
using docbase_test::Occ;

// Two pages of one group. alpha stands twice on page_01 and once on
// page_02; gamma and delta touch; the last word of page_02 shares its line
// with "</body>".
TEST_F(PageRenderingTest, RendersWordsBlocksAndNavigation) {
  for (bool find_word : {true, false}) {
    sizes_ = PageSizes();
    const std::string page_01 =
        "<br><html>\r\n<br><body>\r\n<br>alpha beta\r\n<br>gammadelta alpha\r\n"
        "<br></body>\r\n<br></html>\r\n";
    const std::string page_02 = "<body>\r\nAlpha</body>\r\n</body>\r\n</html>\r\n";
    WriteFile("page_01.htm", page_01);
    WriteFile("page_02.htm", page_02);
    // alpha: two lines for page_01 then one for page_02.
    auto store = MakeStore("wrd_24", {"page_01.htm", "page_02.htm"},
                           {{"page_01.htm", 3, 5, "alpha", 0, 1, "page_02.htm", 2},
                            {"page_01.htm", 3, 11, "beta", 3, 1, "", 1},
                            {"page_01.htm", 4, 5, "gamma", 5, 1, "", 1},
                            {"page_01.htm", 4, 10, "delta", 4, 1, "", 1},
                            {"page_01.htm", 4, 16, "alpha", 0, 2, "page_02.htm", 2},
                            {"page_02.htm", 2, 1, "Alpha", 0, 3, "", 3}});
    PageGroups groups = MakeGroups(*store, {{"page_01.htm", "page_02.htm"}});

    RunState state;
    state.params.find_word = find_word;
    Render(state, *store, groups, 1);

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
    EXPECT_EQ(ReadCrlfLines("htm_out/page_01.htm"), page1) << "find_word " << find_word;

    Lines page2;
    Add(&page2, {script, Navigation("page_01.htm", ""), {"<body>"},
                 {""},  // a word at column 1
                 Span("id00000000", "page_02.htm", "Alpha"),
                 block("id00000000", 3, false, ""),
                 {"</body>"},  // rest of the word's line: no navigation before it
                 Navigation("page_01.htm", ""), {"</body>", "</html>"}});
    EXPECT_EQ(ReadCrlfLines("htm_out/page_02.htm"), page2) << "find_word " << find_word;

    // The numbered pages stay as they were; the largest rendering is noted.
    EXPECT_EQ(ReadFile("page_01.htm"), page_01);
    EXPECT_EQ(ReadFile("page_02.htm"), page_02);
    EXPECT_EQ(sizes_.largest, "page_01.htm");
    EXPECT_EQ(sizes_.bytes, ReadFile("htm_out/page_01.htm").size());
  }
}

// A page whose first "body" is not tag-led gets no script and no top
// navigation; "Pages_list" written exactly so gets no block; a block count
// of 0 links no later occurrence; every later "</body>" line gets
// navigation. Only the pages of the group asked for are rendered.
TEST_F(PageRenderingTest, PageWithoutBodyStartLine) {
  WriteFile("page_05.htm",
            "<br>somebody <body>\r\n<br>Pages_list pages_list\r\n</body>\r\n</BODY>\r\n</html>\r\n");
  WriteFile("page_06.htm", "<body>\r\nother\r\n</body>\r\n");
  auto store = MakeStore("wrd_24", {"page_05.htm", "page_06.htm"},
                         {{"page_05.htm", 2, 5, "Pages_list", 7, 1, "", 0},
                          {"page_05.htm", 2, 16, "pages_list", 7, 2, "", 0},
                          {"page_06.htm", 2, 1, "other", 8, 1, "", 1}});
  PageGroups groups = MakeGroups(*store, {{}, {"page_06.htm"}, {"page_05.htm"}});
  RunState state;
  Render(state, *store, groups, 3);

  Lines expected;
  Add(&expected, {{"<br>somebody <body>", "<br>"},
                  Span("id00000007", "page_05.htm", "Pages_list"),
                  {" "}, Span("id00000007", "page_05.htm", "pages_list"),
                  Block("id00000007", 2, false, "3", ""),
                  {""}, Navigation("", "page_06.htm"), {"</body>"},
                  Navigation("", "page_06.htm"), {"</BODY>", "</html>"}});
  EXPECT_EQ(ReadCrlfLines("htm_out/page_05.htm"), expected);
  EXPECT_FALSE(docbase_test::Exists("htm_out/page_06.htm"));
}

// A group whose pages hold no words renders nothing.
TEST_F(PageRenderingTest, GroupWithoutWordsLeavesPagesAlone) {
  const std::string page = "<body>\r\nword\r\n</body>\r\n";
  WriteFile("page_01.htm", page);
  auto store = MakeStore("wrd_24", {"page_01.htm"}, {});
  PageGroups groups;
  groups.pages.emplace_back();
  groups.group_of_page.assign(1, 0);
  RunState state;
  Render(state, *store, groups, 1);
  EXPECT_EQ(ReadFile("page_01.htm"), page);
  EXPECT_EQ(docbase_test::ListDir("htm_out"), Lines{});
  EXPECT_EQ(sizes_.bytes, 0u);
}

// A rendered page that cannot be written (here a folder stands at its name
// in htm_out) ends the run: the failure names the page, the numbered page
// keeps its bytes, and no later page is rendered.
TEST_F(PageRenderingTest, APageThatCannotBeWrittenStopsTheRendering) {
  const std::string page = "<body>\r\n<br>alpha\r\n</body>\r\n";
  WriteFile("page_01.htm", page);
  WriteFile("page_02.htm", page);
  std::filesystem::create_directory("htm_out/page_01.htm");
  auto store = MakeStore("wrd_24", {"page_01.htm", "page_02.htm"},
                         {{"page_01.htm", 2, 5, "alpha", 1, 1, "page_02.htm", 1},
                          {"page_02.htm", 2, 5, "alpha", 1, 2, "", 2}});
  PageGroups groups = MakeGroups(*store, {{"page_01.htm", "page_02.htm"}});
  ClearWriteError();
  RunState state;
  Render(state, *store, groups, 1);
  std::string error = WriteError();
  ClearWriteError();
  EXPECT_NE(error.find("htm_out"), std::string::npos) << error;
  EXPECT_NE(error.find("page_01.htm"), std::string::npos) << error;
  EXPECT_EQ(ReadFile("page_01.htm"), page);
  EXPECT_FALSE(docbase_test::Exists("htm_out/page_02.htm"));
}

// On a line longer than 999999 bytes the column fields grow past their
// width, and the page position order puts them out of column order; the
// page still comes out with its text once, in order, each word in its span.
TEST_F(PageRenderingTest, WordsPastColumn999999StayInTextOrder) {
  struct Word {
    uint32_t column;
    const char* text;
    uint32_t key;
  } words[] = {{5, "alpha", 1},       {999990, "bravo", 2},   {1000000, "charlie", 3},
               {2000000, "delta", 4}, {10000000, "echo", 5}, {10000010, "foxtrot", 6}};
  std::string line(10000020, '.');
  line.replace(0, 4, "<br>");
  std::vector<Occ> occs;
  // Extracted in reverse, so the store has to put them in place.
  for (const Word& w : words) {
    line.replace(static_cast<size_t>(w.column - 1), std::string(w.text).size(), w.text);
    occs.insert(occs.begin(), Occ{"page_01.htm", 2, w.column, w.text, w.key, 1, "", 1});
  }
  WriteFile("page_01.htm", "<body>\r\n" + line + "\r\n</body>\r\n");
  auto store = MakeStore("wrd_24", {"page_01.htm"}, occs);
  PageGroups groups = MakeGroups(*store, {{"page_01.htm"}});

  RunState state;
  state.params.find_word = false;
  Render(state, *store, groups, 1);

  Lines expected;
  Add(&expected, {LinesOf([&](LineWriter& out) { WriteHighlightScript(out, state.params); }),
                  Navigation("", ""), {"<body>"}});
  size_t at = 0;
  for (const Word& w : words) {
    expected.push_back(line.substr(at, static_cast<size_t>(w.column - 1) - at));
    char key[16];
    std::snprintf(key, sizeof key, "id%08u", static_cast<unsigned>(w.key));
    Add(&expected, {Span(key, "page_01.htm", w.text)});
    at = static_cast<size_t>(w.column - 1) + std::string(w.text).size();
  }
  expected.push_back(line.substr(at));
  Add(&expected, {Navigation("", ""), {"</body>"}});
  std::string want;
  for (const std::string& l : expected) want += l + "\r\n";
  std::string got = ReadFile("htm_out/page_01.htm");
  EXPECT_TRUE(got == want) << "rendered " << got.size() << " bytes, want " << want.size();
}

}  // namespace
}  // namespace docbase
