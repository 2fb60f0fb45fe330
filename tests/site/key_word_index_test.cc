// Key-word index pages and the contents page, from pairs written by hand.
#include "site/key_word_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "site/fragments.h"
#include "site_test_util.h"

namespace docbase {
namespace {

using docbase_test::Append;
using docbase_test::LinesOf;
using docbase_test::MaskDateTime;
using docbase_test::ReadCrlfLines;
using Lines = std::vector<std::string>;

// Key-word index pages and the contents page carry this same title.
const char kTitle[] = "<title>index of key words</title>";

// One pair as a link to the page, with the key as both fragment and id, followed by page and
// count. For example ("id00000003", "page_01.htm", "beta", 1) ends in "beta</a>&nbsp;&nbsp;&nbsp;
// (page_01.htm, 1)".
std::string PairLine(const std::string& key, const std::string& page,
                     const std::string& word, int count) {
  return "<a href=\"" + page + "#" + key + "\" id=\"" + key + "\">" + word +
         "</a>&nbsp;&nbsp;&nbsp; (" + page + ", " + std::to_string(count) + ")";
}

// The lines of a full entry: "<br>", the pair line, then links to the group's search page at
// key_occ, to the all-words index at the key, and to the contents page at the page. A
// site-restricted web search for the word is added only when a site is given.
Lines FullEntry(const std::string& key, const std::string& page, const std::string& word,
                int count, int occ, const std::string& group, const std::string& site) {
  Lines lines = {"<br>", PairLine(key, page, word, count),
                 "&nbsp;&nbsp;<a href=\"s_" + group + ".htm#" + key + "_" +
                     std::to_string(occ) + "\">s_" + group + "</a>",
                 "&nbsp;&nbsp;<a href=\"index.htm#" + key + "\"> index</a>",
                 "&nbsp;&nbsp;<a href=\"files_list.htm#" + page + "\"> Content </a>"};
  if (!site.empty()) {
    lines.push_back("&nbsp;&nbsp; <a href=\"http://www.google.com/search?q=" + word +
                    " site:" + site + "\"> " + site + "</a>");
  }
  return lines;
}

// Everything a key-word index page holds before its entries.
Lines IndexPageHead() {
  Lines lines = LinesOf([](LineWriter& out) {
    WritePageHead(out, "UTF-8", kTitle);
    WriteAdvertisingBlock(out);
    out.Line("<br>");
    WriteIntroductionBlock(out);
  });
  // After head, advertising, "<br>" and introduction come the two clock lines (masked by the
  // tests), a blank break, and a link to the contents page.
  Append(&lines, {"<date>", "<time>", "<br><br>",
                  "<a href=\"files_list.htm\"> Content </a><br>", "<br>"});
  return lines;
}

Lines AdvertisingBlock() {
  return LinesOf([](LineWriter& out) { WriteAdvertisingBlock(out); });
}

using docbase_test::PairSpec;

// Each test runs inside a fresh temporary directory that is the working directory. Index pages go
// under htm_out, and the store knows three pages, in order page_01 to page_03, with no
// occurrences.
class KeyWordIndexTest : public ::testing::Test {
 protected:
  KeyWordIndexTest() : cwd_(dir_.path()) {
    std::filesystem::create_directory("htm_out");
    store_ = docbase_test::MakeStore("wrd_24", {"page_01.htm", "page_02.htm", "page_03.htm"}, {});
  }

  // Spools `pairs` for the groups `groups` (page names per group).
  void Spool(const std::vector<PairSpec>& pairs,
             const std::vector<std::vector<std::string>>& groups) {
    // Pair specs read as {key, page, count, occurrence, word}, as the expected entries show. Build
    // turns them into the grouped pair file, using each page's group and the number of groups.
    docbase_test::WritePairFile("wrd_24/pairs.bin", pairs);
    groups_ = docbase_test::MakeGroups(*store_, groups);
    ASSERT_TRUE(group_pairs_.Build("wrd_24/pairs.bin", "wrd_24/group_pairs.bin",
                                   groups_.group_of_page, groups_.count())
                    .ok());
  }
  // Looks up the page's index in the store, so specs need not hard-code positions.
  uint32_t Page(const std::string& name) { return docbase_test::PageIndex(*store_, name); }
  void Write(RunState& state, long group) {
    // A fresh reader on each call lets one test write several groups in turn. sizes_ keeps
    // collecting across calls.
    GroupPairs::Reader reader(group_pairs_);
    WriteKeyWordIndexPage(state, group, reader, *store_, &sizes_);
  }

  docbase_test::TempDir dir_;
  docbase_test::ScopedCwd cwd_;
  std::unique_ptr<OccurrenceStore> store_;
  PageGroups groups_;
  GroupPairs group_pairs_;
  PageSizes sizes_;
};

// A word on two pages gets an entry per page with its count; the last pair
// closes the page; the web-search link needs a target site. Pairs of pages
// of other groups stay off the page.
TEST_F(KeyWordIndexTest, EntriesPerWordAndPage) {
  // Run once with a target site and once without; only the trailing web-search line of a full
  // entry depends on it.
  for (std::string site : {"www.example.com", ""}) {
    Spool({{0, Page("page_01.htm"), 2, 1, "alpha"},
           {0, Page("page_02.htm"), 1, 3, "Alpha"},
           {0, Page("page_03.htm"), 4, 4, "alpha"},
           {3, Page("page_01.htm"), 1, 1, "beta"}},
          {{"page_03.htm"}, {"page_01.htm", "page_02.htm"}});
    RunState state;
    state.target_site = site;
    state.typed_address = "www.typed.org";  // plays no part here
    Write(state, 2);

    Lines expected = IndexPageHead();
    Append(&expected, FullEntry("id00000000", "page_01.htm", "alpha", 2, 1, "2", site));
    Append(&expected, FullEntry("id00000000", "page_02.htm", "Alpha", 1, 3, "2", site));
    // The last pair of the group is written only as its pair line with "<br>" appended, followed
    // by the closing tags; it gets no links.
    Append(&expected, {PairLine("id00000003", "page_01.htm", "beta", 1) + "<br>", "</body>",
                       "</html>"});
    EXPECT_EQ(MaskDateTime(ReadCrlfLines("htm_out/i_2.htm")), expected) << "site " << site;
    // Only the two alpha entries count; beta's closing line does not.
    EXPECT_EQ(state.entry_counter, 2);
    EXPECT_EQ(sizes_.largest, "i_2.htm");
  }
}

// A lone pair is also the last one, so it comes out as a bare closing line; no pairs at all leaves
// just head and closing tags. Page index 2 is page_03.
TEST_F(KeyWordIndexTest, SinglePairAndEmptyGroup) {
  struct Case {
    std::vector<PairSpec> pairs;
    Lines entries;
  } cases[] = {
      {{{4, 2, 2, 1, "gamma"}}, {PairLine("id00000004", "page_03.htm", "gamma", 2) + "<br>"}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    Spool(c.pairs, {{"page_03.htm"}});
    RunState state;
    state.target_site = "www.example.com";
    // Preset to 7 to show a page with no full entry neither resets nor raises the counter.
    state.entry_counter = 7;
    Write(state, 1);
    Lines expected = IndexPageHead();
    Append(&expected, c.entries);
    Append(&expected, {"</body>", "</html>"});
    EXPECT_EQ(MaskDateTime(ReadCrlfLines("htm_out/i_1.htm")), expected);
    EXPECT_EQ(state.entry_counter, 7);  // closing lines do not count
  }
}

// 101 pairs on the first page give 100 full entries; the 101st full entry of
// the run is the first of the second page, and the block follows it there.
TEST_F(KeyWordIndexTest, AdvertisingAfterThe101stEntryAcrossPages) {
  std::vector<PairSpec> pairs;
  // Keys 0 to 100 all sit on page index 0 (group 1); the last of them closes the page, so 100 full
  // entries are written there.
  for (uint32_t k = 0; k < 101; ++k) pairs.push_back({k, 0, 1, 1, "w" + std::to_string(k)});
  // The next three pairs sit on page index 1 (group 2) and are written by the second call.
  pairs.push_back({200, 1, 1, 1, "x"});
  pairs.push_back({201, 1, 1, 1, "y"});
  pairs.push_back({202, 1, 1, 1, "z"});
  Spool(pairs, {{"page_01.htm"}, {"page_02.htm"}});
  RunState state;
  Write(state, 1);
  EXPECT_EQ(state.entry_counter, 100);
  Lines page1 = ReadCrlfLines("htm_out/i_1.htm");
  // The page head already holds one advertising block, so a count of one means none was added
  // among the 100 entries.
  EXPECT_EQ(std::count(page1.begin(), page1.end(), AdvertisingBlock()[1]), 1);

  Write(state, 2);
  // The counter comes over at 100 and reaches 101 with x. The block and a "<br>" follow and
  // counting starts again, so y leaves it at 1, and z, the closing line, adds nothing.
  EXPECT_EQ(state.entry_counter, 1);
  Lines expected = IndexPageHead();
  // A default RunState has no target site, so these entries have no web-search line.
  Append(&expected, FullEntry("id00000200", "page_02.htm", "x", 1, 1, "2", ""));
  Append(&expected, AdvertisingBlock());
  Append(&expected, {"<br>"});
  Append(&expected, FullEntry("id00000201", "page_02.htm", "y", 1, 1, "2", ""));
  Append(&expected, {PairLine("id00000202", "page_02.htm", "z", 1) + "<br>", "</body>",
                     "</html>"});
  EXPECT_EQ(MaskDateTime(ReadCrlfLines("htm_out/i_2.htm")), expected);
}

// The pages are listed in the order given, each as a link with a span of the same id. An empty
// list still gives the full frame. The file goes to the working directory, not htm_out.
TEST_F(KeyWordIndexTest, ContentsPageListsSortedPages) {
  struct Case {
    std::vector<std::string> pages;
    Lines page_lines;
  } cases[] = {
      {{"page_01.htm", "page_02.htm"},
       {"<a href=\"page_01.htm\"><span id = \"page_01.htm\" >page_01.htm</span></a><br>",
        "<a href=\"page_02.htm\"><span id = \"page_02.htm\" >page_02.htm</span></a><br>"}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    RunState state;
    WriteContentsPage(state, c.pages);
    Lines expected = LinesOf([](LineWriter& out) {
      WritePageHead(out, "UTF-8", kTitle);
      out.Line("<br>");
      WriteIntroductionBlock(out);
      WriteDetailsBlock(out);
    });
    // Here only one "<br>" follows the clock lines, where index pages have "<br><br>" and a
    // contents link.
    Append(&expected, {"<date>", "<time>", "<br>"});
    Append(&expected, c.page_lines);
    Append(&expected, {"<br><br>", "</body>", "</html>"});
    EXPECT_EQ(MaskDateTime(ReadCrlfLines("files_list.htm")), expected);
  }
}

}  // namespace
}  // namespace docbase
