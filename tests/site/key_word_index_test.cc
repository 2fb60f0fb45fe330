// Key-word index pages and the contents page, from hand-written lists.
#include "site/key_word_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "site/fragments.h"
#include "site_test_util.h"

namespace docbase {
namespace {

using docbase_test::Append;
using docbase_test::LinesOf;
using docbase_test::MaskDateTime;
using docbase_test::ReadCrlfLines;
using docbase_test::WriteFile;
using Lines = std::vector<std::string>;

const char kTitle[] = "<title>index of key words</title>";

std::string Record(const std::string& key, const std::string& page, int line,
                   const std::string& word, int occ) {
  std::string l = std::to_string(line);
  return "\"" + key + "\",\"" + page + "\",\"" + std::string(10 - l.size(), ' ') + l +
         "\",\"     1\",\"" + word + "\",\"" + key + "\",\"" + std::to_string(occ) + "\"\r\n";
}

std::string PairLine(const std::string& key, const std::string& page,
                     const std::string& word, int count) {
  return "<a href=\"" + page + "#" + key + "\" id=\"" + key + "\">" + word +
         "</a>&nbsp;&nbsp;&nbsp; (" + page + ", " + std::to_string(count) + ")";
}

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
  Append(&lines, {"<date>", "<time>", "<br><br>",
                  "<a href=\"files_list.htm\"> Content </a><br>", "<br>"});
  return lines;
}

Lines AdvertisingBlock() {
  return LinesOf([](LineWriter& out) { WriteAdvertisingBlock(out); });
}

class KeyWordIndexTest : public ::testing::Test {
 protected:
  KeyWordIndexTest() : cwd_(dir_.path()) {}
  docbase_test::TempDir dir_;
  docbase_test::ScopedCwd cwd_;
};

// A word on two pages gets an entry per page with its count; the last pair
// closes the page; the web-search link needs a target site.
TEST_F(KeyWordIndexTest, EntriesPerWordAndPage) {
  for (std::string site : {"www.example.com", ""}) {
    WriteFile("wrd_14_2.txt", Record("id00000000", "page_01.htm", 3, "alpha", 1) +
                                  Record("id00000000", "page_01.htm", 4, "alpha", 2) +
                                  Record("id00000000", "page_02.htm", 2, "Alpha", 3) +
                                  Record("id00000003", "page_01.htm", 3, "beta", 1));
    RunState state;
    state.target_site = site;
    state.typed_address = "www.typed.org";  // plays no part here
    WriteKeyWordIndexPage(state, 2);

    Lines expected = IndexPageHead();
    Append(&expected, FullEntry("id00000000", "page_01.htm", "alpha", 2, 1, "2", site));
    Append(&expected, FullEntry("id00000000", "page_02.htm", "Alpha", 1, 3, "2", site));
    Append(&expected, {PairLine("id00000003", "page_01.htm", "beta", 1) + "<br>", "</body>",
                       "</html>"});
    EXPECT_EQ(MaskDateTime(ReadCrlfLines("i_2.htm")), expected) << "site " << site;
    EXPECT_EQ(state.entry_counter, 2);
    EXPECT_TRUE(docbase_test::Exists("files_list.htm"));
  }
}

TEST_F(KeyWordIndexTest, SinglePairAndEmptyGroup) {
  struct Case {
    std::string list;  // empty: no list at all
    Lines entries;
  } cases[] = {
      {Record("id00000004", "page_03.htm", 7, "gamma", 1) +
           Record("id00000004", "page_03.htm", 9, "gamma", 2),
       {PairLine("id00000004", "page_03.htm", "gamma", 2) + "<br>"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    std::remove("wrd_14_1.txt");
    if (!c.list.empty()) WriteFile("wrd_14_1.txt", c.list);
    RunState state;
    state.target_site = "www.example.com";
    state.entry_counter = 7;
    WriteKeyWordIndexPage(state, 1);
    Lines expected = IndexPageHead();
    Append(&expected, c.entries);
    Append(&expected, {"</body>", "</html>"});
    EXPECT_EQ(MaskDateTime(ReadCrlfLines("i_1.htm")), expected);
    EXPECT_EQ(state.entry_counter, 7);  // closing lines do not count
  }
}

// 101 pairs on the first page give 100 full entries; the 101st full entry of
// the run is the first of the second page, and the block follows it there.
TEST_F(KeyWordIndexTest, AdvertisingAfterThe101stEntryAcrossPages) {
  std::string first;
  for (int k = 0; k < 101; ++k) {
    char key[16];
    std::snprintf(key, sizeof key, "id%08d", k);
    first += Record(key, "page_01.htm", 1, "w" + std::to_string(k), 1);
  }
  WriteFile("wrd_14_1.txt", first);
  WriteFile("wrd_14_2.txt", Record("id00000200", "page_02.htm", 1, "x", 1) +
                                Record("id00000201", "page_02.htm", 1, "y", 1) +
                                Record("id00000202", "page_02.htm", 1, "z", 1));
  RunState state;
  WriteKeyWordIndexPage(state, 1);
  EXPECT_EQ(state.entry_counter, 100);
  Lines page1 = ReadCrlfLines("i_1.htm");
  EXPECT_EQ(std::count(page1.begin(), page1.end(), AdvertisingBlock()[1]), 1);

  WriteKeyWordIndexPage(state, 2);
  EXPECT_EQ(state.entry_counter, 1);
  Lines expected = IndexPageHead();
  Append(&expected, FullEntry("id00000200", "page_02.htm", "x", 1, 1, "2", ""));
  Append(&expected, AdvertisingBlock());
  Append(&expected, {"<br>"});
  Append(&expected, FullEntry("id00000201", "page_02.htm", "y", 1, 1, "2", ""));
  Append(&expected, {PairLine("id00000202", "page_02.htm", "z", 1) + "<br>", "</body>",
                     "</html>"});
  EXPECT_EQ(MaskDateTime(ReadCrlfLines("i_2.htm")), expected);
}

TEST_F(KeyWordIndexTest, ContentsPageListsSortedPages) {
  struct Case {
    std::string list;
    Lines page_lines;
  } cases[] = {
      {"page_01.htm\r\npage_02.htm\r\n",
       {"<a href=\"page_01.htm\"><span id = \"page_01.htm\" >page_01.htm</span></a><br>",
        "<a href=\"page_02.htm\"><span id = \"page_02.htm\" >page_02.htm</span></a><br>"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    std::remove("group_page_all_sort.txt");
    if (!c.list.empty()) WriteFile("group_page_all_sort.txt", c.list);
    RunState state;
    WriteContentsPage(state);
    Lines expected = LinesOf([](LineWriter& out) {
      WritePageHead(out, "UTF-8", kTitle);
      out.Line("<br>");
      WriteIntroductionBlock(out);
      WriteDetailsBlock(out);
    });
    Append(&expected, {"<date>", "<time>", "<br>"});
    Append(&expected, c.page_lines);
    Append(&expected, {"<br><br>", "</body>", "</html>"});
    EXPECT_EQ(MaskDateTime(ReadCrlfLines("files_list.htm")), expected);
  }
}

}  // namespace
}  // namespace docbase
