// Page groups of a chosen size (--group-size N and auto), the block
// structure of the large pages (--block-lines) and the all-words index in
// parts, on small collections run through the real executable. The expected
// groups, counts and links are worked out by hand from the fixture texts;
// the promotional page is always page_01.htm and the texts follow it in
// name order.

// GCC 12 warns inside its own <regex> when built with the sanitizers (a
// false "may be used uninitialized" in std::function's move).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "e2e_util.h"
#include "test_util.h"

namespace docbase_e2e {
namespace {

using docbase_test::Exists;
using docbase_test::ReadCrlfLines;
using docbase_test::ReadFile;
using docbase_test::TempDir;
using docbase_test::WriteFile;

// Five texts, pages page_02.htm to page_06.htm. "mango" stands twice on
// page_02, once on page_03 and three times on page_05; "kiwi" on pages 02,
// 04 and 06; "plum" on pages 03, 04 and 06.
void FruitTexts(const std::string& dir) {
  fs::create_directories(dir + "/txt_in");
  WriteFile(dir + "/txt_in/a.txt", "mango mango kiwi\n");
  WriteFile(dir + "/txt_in/b.txt", "mango plum\n");
  WriteFile(dir + "/txt_in/c.txt", "kiwi plum\n");
  WriteFile(dir + "/txt_in/d.txt", "mango mango mango\n");
  WriteFile(dir + "/txt_in/e.txt", "plum kiwi\n");
}

// `texts` texts of `words` words each, no word shared between texts and
// every word once: every text gives `words` entries on its group's page.
void DistinctWordTexts(const std::string& dir, int texts, int words) {
  fs::create_directories(dir + "/txt_in");
  for (int t = 0; t < texts; ++t) {
    std::string text;
    for (int w = 0; w < words; ++w) {
      text += std::string(1, static_cast<char>('a' + t)) + "x" + std::to_string(1000 + w);
      text += (w % 8 == 7) ? "\n" : " ";
    }
    WriteFile(dir + "/txt_in/t" + std::to_string(t) + ".txt", text + "\n");
  }
}

std::string Out(const std::string& dir, const std::string& name) {
  return dir + "/htm_out/" + name;
}

// The pages that the entries of a key-word index page name, in order met.
std::vector<std::string> EntryPages(const std::string& path) {
  static const std::regex pair(R"(^<a href="(page_\d+\.htm)#id\d+" id="id\d+">)");
  std::vector<std::string> pages;
  for (const std::string& line : ReadCrlfLines(path)) {
    std::smatch m;
    if (std::regex_search(line, m, pair) &&
        std::find(pages.begin(), pages.end(), m[1].str()) == pages.end()) {
      pages.push_back(m[1]);
    }
  }
  std::sort(pages.begin(), pages.end());
  return pages;
}

// The pages that the Content links of a search page name.
std::vector<std::string> SearchPages(const std::string& path) {
  static const std::regex content(R"(files_list\.htm#(page_\d+\.htm)\"> Content)");
  std::set<std::string> pages;
  for (const std::string& line : ReadCrlfLines(path)) {
    std::smatch m;
    if (std::regex_search(line, m, content)) pages.insert(m[1]);
  }
  return {pages.begin(), pages.end()};
}

// The lines after the word line `word` of an all-words index, up to its <br>.
std::vector<std::string> CrossLinks(const std::string& path, const std::string& word) {
  std::vector<std::string> lines = ReadCrlfLines(path);
  std::vector<std::string> links;
  auto it = std::find(lines.begin(), lines.end(), word);
  if (it == lines.end()) return links;
  for (++it; it != lines.end() && *it != "<br>"; ++it) links.push_back(*it);
  return links;
}

// The key of `word` on a key-word index page: the id of its first entry.
std::string KeyOf(const std::string& index_page, const std::string& word) {
  std::regex pair("id=\"(id\\d+)\">" + word + "</a>");
  for (const std::string& line : ReadCrlfLines(index_page)) {
    std::smatch m;
    if (std::regex_search(line, m, pair)) return m[1];
  }
  return "";
}

std::vector<std::string> Names(const std::string& dir, const std::string& prefix) {
  std::vector<std::string> names;
  for (const std::string& name : docbase_test::ListDir(dir + "/htm_out")) {
    if (name.rfind(prefix, 0) == 0) names.push_back(name);
  }
  return names;
}

TEST(GroupSize, PagesFallIntoGroupsOfTheSizeGiven) {
  // Six pages: in groups of 2 the last page fills group 3, so an empty
  // group 4 follows; in groups of 4 the second group holds two pages; in
  // groups of 6 or more every page is in group 1 (and 6 fills it exactly).
  struct Case {
    const char* size;
    std::vector<std::vector<std::string>> groups;
  };
  const std::vector<Case> cases = {
      {"2", {{"page_01.htm", "page_02.htm"}, {"page_03.htm", "page_04.htm"},
             {"page_05.htm", "page_06.htm"}, {}}},
      {"4", {{"page_01.htm", "page_02.htm", "page_03.htm", "page_04.htm"},
             {"page_05.htm", "page_06.htm"}}},
      {"6", {{"page_01.htm", "page_02.htm", "page_03.htm", "page_04.htm", "page_05.htm",
              "page_06.htm"},
             {}}},
      {"7", {{"page_01.htm", "page_02.htm", "page_03.htm", "page_04.htm", "page_05.htm",
              "page_06.htm"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("--group-size ") + c.size);
    TempDir dir;
    FruitTexts(dir.path());
    RunResult run = RunWith(dir.path(), {"--group-size", c.size});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const size_t groups = c.groups.size();
    EXPECT_EQ(Names(dir.path(), "i_").size(), groups);
    EXPECT_EQ(Names(dir.path(), "s_").size(), groups);
    for (size_t g = 1; g <= groups; ++g) {
      const std::string n = std::to_string(g);
      EXPECT_EQ(EntryPages(Out(dir.path(), "i_" + n + ".htm")), c.groups[g - 1]) << "i_" << n;
      EXPECT_EQ(SearchPages(Out(dir.path(), "s_" + n + ".htm")), c.groups[g - 1]) << "s_" << n;
    }
    // The contents page lists every page whatever the groups.
    std::string contents = ReadFile(Out(dir.path(), "files_list.htm"));
    for (int p = 1; p <= 6; ++p) {
      EXPECT_NE(contents.find("<span id = \"page_0" + std::to_string(p) + ".htm\" >"),
                std::string::npos);
    }
  }
}

TEST(GroupSize, EmptyLastGroupHasPagesWithoutEntries) {
  TempDir dir;
  FruitTexts(dir.path());
  RunResult run = RunWith(dir.path(), {"--group-size", "2"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  std::string index = ReadFile(Out(dir.path(), "i_4.htm"));
  std::string search = ReadFile(Out(dir.path(), "s_4.htm"));
  EXPECT_EQ(index.find("page_"), std::string::npos);
  EXPECT_EQ(search.find("<span id="), std::string::npos);
  EXPECT_NE(search.find("</body> <br>\r\n</html> <br>\r\n"), std::string::npos);
  // No cross-link leads into the empty group.
  EXPECT_EQ(ReadFile(Out(dir.path(), "index.htm")).find("i_4.htm"), std::string::npos);
}

TEST(GroupSize, AllWordsIndexCountsEachWordPerGroup) {
  TempDir dir;
  FruitTexts(dir.path());
  RunResult run = RunWith(dir.path(), {"--group-size", "2"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const std::string index = Out(dir.path(), "index.htm");
  // Groups: {01, 02}, {03, 04}, {05, 06}.
  const std::map<std::string, std::vector<std::pair<int, int>>> want = {
      {"mango", {{1, 2}, {2, 1}, {3, 3}}},
      {"kiwi", {{1, 1}, {2, 1}, {3, 1}}},
      {"plum", {{2, 2}, {3, 1}}},
  };
  for (const auto& [word, groups] : want) {
    SCOPED_TRACE(word);
    std::string key = KeyOf(Out(dir.path(), "i_" + std::to_string(groups[0].first) + ".htm"), word);
    ASSERT_FALSE(key.empty());
    std::vector<std::string> expected;
    for (auto [g, count] : groups) {
      std::string n = std::to_string(g);
      expected.push_back("&nbsp;&nbsp;<a href=\"i_" + n + ".htm#" + key + "\" id=\"" + key +
                         "\">(i_" + n + ",&nbsp;&nbsp;" + std::to_string(count) + ")</a>");
      // The cross-link lands on an entry of the word on that group's page.
      EXPECT_EQ(KeyOf(Out(dir.path(), "i_" + n + ".htm"), word), key) << "i_" << n;
    }
    EXPECT_EQ(CrossLinks(index, word), expected);
  }
}

TEST(GroupSize, OccurrenceBlocksLinkAcrossGroups) {
  TempDir dir;
  FruitTexts(dir.path());
  RunResult run = RunWith(dir.path(), {"--group-size", "2"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const std::string key = KeyOf(Out(dir.path(), "i_1.htm"), "mango");
  ASSERT_FALSE(key.empty());
  // mango's occurrences are numbered page by page: 1 and 2 on page_02,
  // 3 on page_03, 4 to 6 on page_05.
  struct Case {
    const char* page;
    int group;
    int first_occurrence;
    const char* next_page;  // "" for none
  };
  for (const Case& c : {Case{"page_02.htm", 1, 1, "page_03.htm"},
                        Case{"page_03.htm", 2, 3, "page_05.htm"},
                        Case{"page_05.htm", 3, 4, ""}}) {
    SCOPED_TRACE(c.page);
    std::string page = ReadFile(Out(dir.path(), c.page));
    std::string g = std::to_string(c.group);
    std::string r = std::to_string(c.first_occurrence);
    EXPECT_NE(page.find("<a href=\"i_" + g + ".htm#" + key + "\">i</a>,"), std::string::npos);
    EXPECT_NE(page.find("<a href=\"s_" + g + ".htm#" + key + "_" + r + "\">s</a>,"),
              std::string::npos);
    // The anchor that link leads to is on the group's search page.
    EXPECT_NE(ReadFile(Out(dir.path(), "s_" + g + ".htm")).find("<span id=\"" + key + "_" + r + "\">"),
              std::string::npos);
    if (*c.next_page != '\0') {
      EXPECT_NE(page.find("<a href=\"" + std::string(c.next_page) + "#" + key +
                          "\">&gt;&gt;)</a></span>"),
                std::string::npos);
    } else {
      EXPECT_EQ(page.find("#" + key + "\">&gt;&gt;"), std::string::npos);
    }
  }
  // Before and Next run through all pages, across the groups.
  std::string page_03 = ReadFile(Out(dir.path(), "page_03.htm"));
  EXPECT_NE(page_03.find("<a href=\"page_02.htm\"> Before </a> \r\n<a href=\"page_04.htm\"> Next </a> "),
            std::string::npos);
}

TEST(GroupSize, AdvertisingBlockFollowsEvery101stEntryAcrossGroups) {
  // Four texts of 70 words: groups {01, t0}, {t1, t2}, {t3}.
  TempDir dir;
  DistinctWordTexts(dir.path(), 4, 70);
  RunResult run = RunWith(dir.path(), {"--group-size", "2"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  ASSERT_EQ(Names(dir.path(), "i_").size(), 3u);
  const std::string kAd = "<br> <b> PROMOTE YOUR BRAND WITH OUR PROGRAMS </b>";
  const std::regex pair(R"(^<a href="page_\d+\.htm#id\d+" id=)");
  long long total = 0;  // full entries over all pages so far
  std::vector<long long> ads_after;
  std::vector<long long> entries_on_page_before_first_ad;
  for (int g = 1; g <= 3; ++g) {
    std::vector<std::string> lines = ReadCrlfLines(Out(dir.path(), "i_" + std::to_string(g) + ".htm"));
    bool body = false;  // past the page's own head and its advertising block
    long long on_page = 0;
    bool first_ad = true;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i] == "<a href=\"files_list.htm\"> Content </a><br>") body = true;
      if (!body) continue;
      if (i > 0 && lines[i - 1] == "<br>" && std::regex_search(lines[i], pair)) {
        ++total;
        ++on_page;
      }
      if (lines[i] == kAd) {
        ads_after.push_back(total);
        if (first_ad) entries_on_page_before_first_ad.push_back(on_page);
        first_ad = false;
      }
    }
  }
  // 70 entries per text page (less the closing one of each key-word index
  // page), plus those of the promotional page.
  ASSERT_GT(total, 202);
  std::vector<long long> want;
  for (long long n = 101; n <= total; n += 101) want.push_back(n);
  EXPECT_EQ(ads_after, want);
  // The counter is not reset per page: a later page's first block comes
  // after fewer than 101 entries of its own.
  ASSERT_GE(entries_on_page_before_first_ad.size(), 2u);
  EXPECT_LT(entries_on_page_before_first_ad[1], 101);
}

// The queries of the web_search links of s_1.htm, s_2.htm ... in order.
std::vector<std::string> SearchQueries(const std::string& dir) {
  std::vector<std::string> queries;
  for (size_t g = 1; Exists(Out(dir, "s_" + std::to_string(g) + ".htm")); ++g) {
    for (const std::string& line : ReadCrlfLines(Out(dir, "s_" + std::to_string(g) + ".htm"))) {
      if (line.find("\"> web_search </a>") != std::string::npos) queries.push_back(line);
    }
  }
  return queries;
}

TEST(GroupSize, RandomQueriesContinueAcrossGroups) {
  // Lines of 40 and 50 words draw their queries from the one pseudo-random
  // sequence of the run: cut into groups, the search pages together hold
  // the same queries as one group does.
  std::vector<std::string> queries[2];
  const char* sizes[2] = {"2", "50"};
  for (int run = 0; run < 2; ++run) {
    TempDir dir;
    fs::create_directories(dir.File("txt_in"));
    for (int t = 0; t < 5; ++t) {
      std::string text = "title " + std::to_string(t) + "\n";
      for (int l = 0; l < 3; ++l) {
        for (int w = 0; w < 40 + 10 * (l % 2); ++w) {
          text += "w" + std::to_string((t * 7 + l * 3 + w * 11) % 97) + " ";
        }
        text += "\n";
      }
      WriteFile(dir.File("txt_in/t" + std::to_string(t) + ".txt"), text);
    }
    RunResult r = RunWith(dir.path(), {"--group-size", sizes[run]});
    ASSERT_EQ(r.status, 0) << r.err;
    queries[run] = SearchQueries(dir.path());
  }
  ASSERT_EQ(queries[0].size(), queries[1].size());
  ASSERT_GT(queries[0].size(), 15u);
  EXPECT_EQ(queries[0], queries[1]);
  // The long lines' queries are drawn: they begin with a blank.
  EXPECT_GE(std::count_if(queries[0].begin(), queries[0].end(),
                          [](const std::string& q) { return q.find("?q= w") != std::string::npos; }),
            15);
}

// The lines of the block markup.
bool IsBlockLine(const std::string& line) {
  return line == "<div>" || line == "</div><div>" || line == "</div>";
}

// A file's lines without the block markup, joined again with CR LF, with
// the date and time lines cut after their labels.
std::string Unblocked(const std::string& path) {
  std::string out;
  for (const std::string& line : ReadCrlfLines(path)) {
    if (IsBlockLine(line)) continue;
    if (line.rfind("Date (mm-dd-yy) = ", 0) == 0 || line.rfind("Time (h:m:s)    = ", 0) == 0) {
      out += line.substr(0, 18) + "\r\n";
    } else {
      out += line + "\r\n";
    }
  }
  return out;
}

TEST(BlockLines, MarkupRemovedGivesTheUnblockedPagesAndKeepsEntriesWhole) {
  for (const char* size : {"2", "3"}) {
    SCOPED_TRACE(std::string("--group-size ") + size);
    TempDir plain, blocked;
    DistinctWordTexts(plain.path(), 4, 70);
    DistinctWordTexts(blocked.path(), 4, 70);
    FruitTexts(plain.path());
    FruitTexts(blocked.path());
    ASSERT_EQ(RunWith(plain.path(), {"--group-size", size}).status, 0);
    ASSERT_EQ(RunWith(blocked.path(), {"--group-size", size, "--block-lines", "7"}).status, 0);

    auto names = docbase_test::ListDir(plain.path() + "/htm_out");
    ASSERT_EQ(names, docbase_test::ListDir(blocked.path() + "/htm_out"));
    size_t edges = 0;
    for (const std::string& name : names) {
      SCOPED_TRACE(name);
      const std::string p = Out(plain.path(), name), b = Out(blocked.path(), name);
      EXPECT_EQ(Unblocked(b), Unblocked(p));
      const bool index = name.rfind("i_", 0) == 0, search = name.rfind("s_", 0) == 0,
                 all = name == "index.htm";
      std::vector<std::string> lines = ReadCrlfLines(b);
      if (!index && !search && !all) {
        // The numbered pages and the contents page keep their bytes.
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(), IsBlockLine), 0);
        continue;
      }
      // Blocks open once, follow one another and close once; each edge stands
      // after a line that ends a row and before the first line of an entry:
      // a word's pair line, a search line, a word of the all-words index.
      int depth = 0;
      long held = 0;
      std::vector<long> sizes;
      for (size_t i = 0; i < lines.size(); ++i) {
        if (!IsBlockLine(lines[i])) {
          ++held;
          continue;
        }
        if (lines[i] == "<div>") {
          EXPECT_EQ(depth++, 0);
        } else if (lines[i] == "</div>") {
          EXPECT_EQ(depth--, 1);
        } else {
          EXPECT_EQ(depth, 1);
          ++edges;
        }
        if (lines[i] != "<div>") sizes.push_back(held);
        held = 0;
        if (lines[i] == "</div>") continue;
        ASSERT_GT(i, 0u);
        ASSERT_LT(i + 1, lines.size());
        const std::string& before = lines[i - 1];
        const std::string& after = lines[i + 1];
        if (index) {
          EXPECT_EQ(before, "<br>");
          EXPECT_TRUE(std::regex_search(after, std::regex(R"(^<a href="page_\d+\.htm#id\d+" id=)")))
              << after;
        } else if (search) {
          EXPECT_TRUE(before == "<br><br>" || before == "</script>") << before;
          EXPECT_EQ(after.find("<span id=\"id") == 0 || after.find(" <span id=\"id") == 0, true)
              << after;
        } else {
          EXPECT_TRUE(before == "<br>" || before == "<br><br>") << before;
          EXPECT_NE(after.rfind("&nbsp;&nbsp;<a href=", 0), 0u) << after;
        }
      }
      EXPECT_EQ(depth, 0);
      // Every block but the last holds at least the lines asked for.
      for (size_t s = 0; s + 1 < sizes.size(); ++s) EXPECT_GE(sizes[s], 7) << s;
    }
    EXPECT_GT(edges, 50u);
  }
}

TEST(GroupSizeAuto, GroupsStayWithinTheBudgetAndTheIndexIsCutIntoLinkedParts) {
  // 12 texts of 70 distinct words: each text page gives a key-word index
  // page about 22 000 bytes and a search page about 11 000.
  TempDir dir;
  DistinctWordTexts(dir.path(), 12, 70);
  const long budget = 60000;
  RunResult run = RunWith(dir.path(), {"--group-size", "auto", "--page-bytes", std::to_string(budget),
                                   "--block-lines", "0"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  std::vector<std::string> index_pages = Names(dir.path(), "i_");
  const size_t groups = index_pages.size();
  ASSERT_GE(groups, 3u);
  // Groups of equal size (the last may hold fewer), of at least 2 pages.
  const size_t size = EntryPages(Out(dir.path(), "i_1.htm")).size();
  EXPECT_GE(size, 2u);
  size_t pages = 0;
  for (size_t g = 1; g <= groups; ++g) {
    std::string n = std::to_string(g);
    size_t held = EntryPages(Out(dir.path(), "i_" + n + ".htm")).size();
    if (g < groups) {
      EXPECT_EQ(held, size) << n;
    }
    pages += held;
    EXPECT_LE(fs::file_size(Out(dir.path(), "i_" + n + ".htm")), static_cast<uintmax_t>(budget)) << n;
    EXPECT_LE(fs::file_size(Out(dir.path(), "s_" + n + ".htm")), static_cast<uintmax_t>(budget)) << n;
  }
  EXPECT_EQ(pages, 13u);

  // The all-words index in parts, each within the budget, linked in a row.
  std::vector<std::string> parts = {"index.htm"};
  while (Exists(Out(dir.path(), "index_" + std::to_string(parts.size() + 1) + ".htm"))) {
    parts.push_back("index_" + std::to_string(parts.size() + 1) + ".htm");
  }
  ASSERT_GE(parts.size(), 2u);
  std::map<std::string, std::string> part_of_key;
  std::vector<std::string> words;  // the word lines of all parts, in order
  const std::regex cross(R"re(^&nbsp;&nbsp;<a href="i_\d+\.htm#(id\d+)")re");
  for (size_t p = 0; p < parts.size(); ++p) {
    SCOPED_TRACE(parts[p]);
    EXPECT_LE(fs::file_size(Out(dir.path(), parts[p])), static_cast<uintmax_t>(budget));
    std::string text = ReadFile(Out(dir.path(), parts[p]));
    if (p > 0) {
      EXPECT_NE(text.find("<a href=\"" + parts[p - 1] + "\"> Before </a>"), std::string::npos);
    }
    if (p + 1 < parts.size()) {
      EXPECT_NE(text.find("<a href=\"" + parts[p + 1] + "\"> Next </a>"), std::string::npos);
    }
    std::vector<std::string> lines = ReadCrlfLines(Out(dir.path(), parts[p]));
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
      std::smatch m;
      if (std::regex_search(lines[i + 1], m, cross) && !std::regex_search(lines[i], cross)) {
        words.push_back(lines[i]);
        part_of_key[m[1]] = parts[p];
      }
    }
  }
  // Every word once, in key order over the parts: the same words, in the same
  // order, as one index of the same groups.
  TempDir whole;
  DistinctWordTexts(whole.path(), 12, 70);
  ASSERT_EQ(RunWith(whole.path(), {"--group-size", std::to_string(size)}).status, 0);
  std::vector<std::string> whole_words;
  std::vector<std::string> lines = ReadCrlfLines(Out(whole.path(), "index.htm"));
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    if (std::regex_search(lines[i + 1], cross) && !std::regex_search(lines[i], cross)) {
      whole_words.push_back(lines[i]);
    }
  }
  EXPECT_EQ(words, whole_words);

  // The size is the largest that fits: one page more per group gives a
  // key-word index or search page at the budget or above (the estimate may
  // miss by a little).
  TempDir larger;
  DistinctWordTexts(larger.path(), 12, 70);
  ASSERT_EQ(RunWith(larger.path(), {"--group-size", std::to_string(size + 1)}).status, 0);
  uintmax_t largest = 0;
  for (const std::string& name : docbase_test::ListDir(larger.path() + "/htm_out")) {
    if (name.rfind("i_", 0) == 0 || name.rfind("s_", 0) == 0) {
      largest = std::max(largest, fs::file_size(Out(larger.path(), name)));
    }
  }
  EXPECT_GT(largest, static_cast<uintmax_t>(budget) * 95 / 100);

  // Every index link of the key-word index and search pages leads to the
  // part that holds its key.
  const std::regex link(R"lit(href="(index(?:_\d+)?\.htm)#(id\d+)")lit");
  size_t checked = 0;
  for (size_t g = 1; g <= groups; ++g) {
    for (const char* kind : {"i_", "s_"}) {
      std::string text = ReadFile(Out(dir.path(), kind + std::to_string(g) + ".htm"));
      for (std::sregex_iterator it(text.begin(), text.end(), link), end; it != end; ++it) {
        EXPECT_EQ((*it)[1].str(), part_of_key[(*it)[2].str()]) << (*it)[2].str();
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 1000u);
}

TEST(GroupSizeAuto, SmallCollectionMakesOneGroupWithBlocks) {
  TempDir dir;
  FruitTexts(dir.path());
  RunResult run = RunWith(dir.path(), {"--group-size", "auto", "--block-lines", "10"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(Names(dir.path(), "i_"), std::vector<std::string>{"i_1.htm"});
  EXPECT_EQ(Names(dir.path(), "index"), std::vector<std::string>{"index.htm"});
  EXPECT_NE(ReadFile(Out(dir.path(), "i_1.htm")).find("\r\n</div><div>\r\n"), std::string::npos);
}

TEST(GroupSize, BadValuesEndWithStatus2AndTouchNothing) {
  const std::vector<std::vector<std::string>> cases = {
      {"--group-size", "1"},   {"--group-size", "0"},    {"--group-size", "x"},
      {"--group-size", "-2"},  {"--group-size", ""},     {"--group-size=1"},
      {"--group-size", "2x"},  {"--group-size"},         {"--block-lines", "-1"},
      {"--block-lines", "x"},  {"--block-lines"},        {"--page-bytes", "0"},
  };
  for (const auto& extra : cases) {
    SCOPED_TRACE(extra[0] + (extra.size() > 1 ? " " + extra[1] : ""));
    TempDir dir;
    FruitTexts(dir.path());
    auto before = Snapshot(dir.path());
    std::vector<std::string> args = {"-C", dir.path(), "--yes"};
    args.insert(args.end(), extra.begin(), extra.end());
    RunResult run = RunToEnd(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(extra[0].substr(0, extra[0].find('='))), std::string::npos) << run.err;
    EXPECT_EQ(Snapshot(dir.path()), before);
  }
}

TEST(GroupSize, LargePageHintOnlyWithoutTheOptions) {
  // A text of 3000 lines of 30 words makes a search page above 8 MB.
  TempDir plain, sized;
  for (const std::string& dir : {plain.path(), sized.path()}) {
    fs::create_directories(dir + "/txt_in");
    std::string text;
    for (int l = 0; l < 3000; ++l) {
      for (int w = 0; w < 30; ++w) text += "w" + std::to_string((l * 30 + w) % 3000) + " ";
      text += "\n";
    }
    WriteFile(dir + "/txt_in/big.txt", text);
  }
  RunResult run = RunWith(plain.path(), {});
  ASSERT_EQ(run.status, 0) << run.err;
  uintmax_t largest = 0;
  std::string largest_name;
  for (const std::string& name : docbase_test::ListDir(plain.path() + "/htm_out")) {
    uintmax_t bytes = fs::file_size(Out(plain.path(), name));
    if (bytes > largest) {
      largest = bytes;
      largest_name = name;
    }
  }
  ASSERT_GT(largest, 8000000u);
  // The hint is one line, the last that the run writes on standard error
  // (the lines before it are the commands' own messages).
  const std::string hint = "docbase: the largest page, " + largest_name + ", has " +
                           std::to_string(largest) + " bytes";
  size_t at = run.err.find(hint);
  ASSERT_NE(at, std::string::npos) << run.err;
  EXPECT_EQ(run.err.find(hint, at + 1), std::string::npos);
  EXPECT_TRUE(at == 0 || run.err.compare(at - 2, 2, "\r\n") == 0);
  size_t end = run.err.find("\r\n", at);
  ASSERT_NE(end, std::string::npos);
  EXPECT_EQ(end + 2, run.err.size());
  EXPECT_NE(run.err.substr(at, end - at).find("--group-size auto"), std::string::npos);
  EXPECT_EQ(run.out.find("--group-size"), std::string::npos);

  RunResult quiet = RunWith(sized.path(), {"--block-lines", "500"});
  ASSERT_EQ(quiet.status, 0) << quiet.err;
  EXPECT_EQ(quiet.err.find("largest page"), std::string::npos) << quiet.err;
}

}  // namespace
}  // namespace docbase_e2e
