// Search pages: lines as runs of equal line fields, link rows, the three
// web-search links, and the query of long lines drawn from the run's
// pseudo-random sequence.
#include "site/search_page.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "site/fragments.h"
#include "site_test_util.h"

namespace docbase {
namespace {

using docbase_test::Append;
using docbase_test::LinesOf;
using docbase_test::ReadCrlfLines;
using docbase_test::MakeGroups;
using docbase_test::MakeStore;
using docbase_test::Occ;
using Lines = std::vector<std::string>;

// Search pages open with the page head under a fixed title and then the highlight script, which is
// built from the run's params.
Lines SearchPageHead(const RunState& state) {
  return LinesOf([&](LineWriter& out) {
    WritePageHead(out, "UTF-8",
                  "<title>search.htm, content (only words) from input *.htm files</title>");
    WriteHighlightScript(out, state.params);
  });
}

// The link rows after a line.
Lines LinkRows(const std::string& group, const std::string& first_key,
               const std::string& page, const std::string& query,
               const std::string& typed, const std::string& site) {
  const std::string search = "&nbsp <a href=\"http://www.google.com/search?q=";
  // Every line is followed by links to the group's index page at the line's first key, to the
  // all-words index, and to the contents page at the given page.
  Lines lines = {"<a href=\"i_" + group + ".htm#" + first_key + "\">i_" + group + "</a>",
                 "&nbsp <a href=\"index.htm#" + first_key + "\">index</a>",
                 "&nbsp <a href=\"files_list.htm#" + page + "\"> Content (" + page + ")</a>"};
  // The typed-address search comes before the target-site search, each only when set. The plain
  // web search is always written, and "<br><br>" ends the rows.
  if (!typed.empty()) {
    lines.push_back(search + query + " site:" + typed + "\"> " + typed + "</a>");
  }
  if (!site.empty()) {
    lines.push_back(search + query + " site:" + site + "\"> " + site + "</a>");
  }
  lines.push_back(search + query + "\"> web_search </a>");
  lines.push_back("<br><br>");
  return lines;
}

// A word in a line: a span with id key_occ wrapping a link to the group's index page at the key,
// with a leading space.
std::string LaterWord(const std::string& key, int occ, const std::string& word,
                      const std::string& group) {
  return " <span id=\"" + key + "_" + std::to_string(occ) + "\"><a href=\"i_" + group +
         ".htm#" + key + "\">" + word + "</a></span>";
}

// A line's opening word, except on the page's first line: the word stands once as plain text and
// once as a link.
std::string FirstWord(const std::string& key, int occ, const std::string& word,
                      const std::string& group) {
  return "<span id=\"" + key + "_" + std::to_string(occ) + "\">" + word +
         " &nbsp </span>&nbsp <a href=\"i_" + group + ".htm#" + key + "\">" + word +
         "</a></span>";
}

// htm_out is created under the temporary working directory because WriteSearchPage writes
// s_<group>.htm there.
class SearchPageTest : public ::testing::Test {
 protected:
  SearchPageTest() : cwd_(dir_.path()) { std::filesystem::create_directory("htm_out"); }
  docbase_test::TempDir dir_;
  docbase_test::ScopedCwd cwd_;
  PageSizes sizes_;
};

// Line 4 of page_01 and line 4 of page_02 form one line; the page's first
// line has no word standing twice.
TEST_F(SearchPageTest, LinesLinksAndWebSearchLinks) {
  struct Case {
    std::string typed, site;
  } cases[] = {{"www.typed.org", "www.example.com"}, {"", ""}, {"", "www.example.com"}};
  for (const Case& c : cases) {
    // page_03 holds words but belongs to another group.
    auto store = MakeStore("wrd_24", {"page_01.htm", "page_02.htm", "page_03.htm"},
                           {{"page_01.htm", 3, 5, "alpha", 0, 1},
                            {"page_01.htm", 3, 11, "beta", 3, 1},
                            {"page_01.htm", 4, 5, "gamma", 5, 1},
                            {"page_02.htm", 4, 1, "Alpha", 0, 3},
                            {"page_02.htm", 5, 1, "delta", 4, 1},
                            {"page_03.htm", 5, 1, "omega", 6, 1}});
    PageGroups groups =
        MakeGroups(*store, {{}, {"page_03.htm"}, {}, {"page_01.htm", "page_02.htm"}});
    RunState state;
    state.typed_address = c.typed;
    state.target_site = c.site;
    OccurrenceStore::PageReader occurrences(*store);
    WriteSearchPage(state, 4, *store, groups, occurrences, &sizes_);

    Lines expected = SearchPageHead(state);
    Append(&expected, {LaterWord("id00000000", 1, "alpha", "4") +
                       LaterWord("id00000003", 1, "beta", "4") + "<br>"});
    Append(&expected, LinkRows("4", "id00000000", "page_01.htm", "alpha beta ", c.typed, c.site));
    Append(&expected, {FirstWord("id00000005", 1, "gamma", "4") +
                       LaterWord("id00000000", 3, "Alpha", "4") + "<br>"});
    // The merged line keeps gamma's key as its first key, but its contents link names page_02, the
    // page of its last word. The query is the words each followed by a space.
    Append(&expected, LinkRows("4", "id00000005", "page_02.htm", "gamma Alpha ", c.typed, c.site));
    Append(&expected, {FirstWord("id00000004", 1, "delta", "4") + "<br>"});
    Append(&expected, LinkRows("4", "id00000004", "page_02.htm", "delta ", c.typed, c.site));
    // The search page closes with these two lines, each ending in " <br>".
    Append(&expected, {"</body> <br>", "</html> <br>"});
    EXPECT_EQ(ReadCrlfLines("htm_out/s_4.htm"), expected) << c.typed << "|" << c.site;
    EXPECT_EQ(sizes_.largest, "s_4.htm");
  }
}

// A line of 28 words is its own query and draws nothing; from 29 words, 28
// draws of the run's sequence pick words 2 to n, repeats removed. The
// sequence goes on from one page to the next.
TEST_F(SearchPageTest, QueryOfLongLines) {
  std::vector<Occ> occs;
  // Adds one line (line field 1) of `words` words named w01, w02 and so on, at columns 1, 5, 9,
  // ..., with word k given key k.
  auto line_of = [&](const std::string& page, int words) {
    for (int k = 1; k <= words; ++k) {
      char word[16];
      std::snprintf(word, sizeof word, "w%02d", k);
      occs.push_back({page, 1, static_cast<uint32_t>(4 * k - 3), word,
                      static_cast<uint32_t>(k), 1});
    }
  };
  line_of("page_01.htm", 28);
  line_of("page_02.htm", 29);
  line_of("page_03.htm", 29);
  auto store = MakeStore("wrd_24", {"page_01.htm", "page_02.htm", "page_03.htm"}, occs);
  PageGroups groups = MakeGroups(*store, {{"page_01.htm"}, {"page_02.htm"}, {"page_03.htm"}});

  // The 28-word query is simply every word followed by a space.
  std::string all28;
  for (int k = 1; k <= 28; ++k) all28 += "w" + std::string(k < 10 ? "0" : "") + std::to_string(k) + " ";
  struct Case {
    long group;
    std::string query;
  } cases[] = {
      {1, all28},
      // MINSTD from 1: draws 1 to 28, then 29 to 56.
      {2, " w02 w04 w18 w26 w28 w07 w16 w12 w09 w22 w17 w24 w29 w10 w13 w20 w06 w25"},
      {3, " w27 w09 w13 w10 w16 w12 w23 w21 w18 w04 w25 w15 w03 w07 w08 w06 w19 w17 w22"},
  };
  // One RunState holds the sequence across the three pages, so group 3's draws continue where
  // group 2's stopped.
  RunState state;
  // One reader for the groups in turn, as a run keeps it.
  OccurrenceStore::PageReader occurrences(*store);
  for (const Case& c : cases) {
    WriteSearchPage(state, c.group, *store, groups, occurrences, &sizes_);
    Lines lines = ReadCrlfLines("htm_out/s_" + std::to_string(c.group) + ".htm");
    ASSERT_GE(lines.size(), 4u);
    // With no typed address or site, the web-search link is followed by "<br><br>" and the two
    // closing lines, so it sits fourth from the end.
    EXPECT_EQ(lines[lines.size() - 4],
              "&nbsp <a href=\"http://www.google.com/search?q=" + c.query + "\"> web_search </a>")
        << "group " << c.group;
  }
}

// A group without pages, or with a page without words.
TEST_F(SearchPageTest, GroupWithoutWordsGivesHeadScriptAndClosingLines) {
  // One page with no occurrences, shared by both cases.
  auto store = MakeStore("wrd_24", {"page_01.htm"}, {});
  for (bool with_page : {false, true}) {
    PageGroups groups;
    groups.pages.emplace_back();
    if (with_page) groups.pages.back().push_back(0);
    // Without a page, group 1 is empty and the page belongs to no group; with it, page 0 is group
    // 1's only page but has no words. Either way only the head and the closing lines appear.
    groups.group_of_page.assign(1, with_page ? 1 : 0);
    RunState state;
    OccurrenceStore::PageReader occurrences(*store);
    WriteSearchPage(state, 1, *store, groups, occurrences, &sizes_);
    Lines expected = SearchPageHead(state);
    Append(&expected, {"</body> <br>", "</html> <br>"});
    EXPECT_EQ(ReadCrlfLines("htm_out/s_1.htm"), expected) << with_page;
  }
}

}  // namespace
}  // namespace docbase
