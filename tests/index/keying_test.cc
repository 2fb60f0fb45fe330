// Keying: small numbered pages run through the word extraction, the word
// sort and the keying; the keys, occurrence numbers, next pages and
// occurrence-block counts read back from the store, and the pairs.
#include "index/keying.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "index/group_lists.h"
#include "index/occurrence_fixture.h"
#include "test_util.h"

namespace docbase {
namespace {

using docbase_test::ReadLines;
using docbase_test::ReadPairs;
using docbase_test::ScopedCwd;
using docbase_test::TempDir;
using docbase_test::WriteFile;
using Lines = std::vector<std::string>;

struct Page {
  std::string name;
  std::string text;
};

// Writes `pages` into a fresh program folder and keys them; the store's
// occurrences come back line by line (see ReadLines).
class Keyed {
 public:
  explicit Keyed(std::initializer_list<Page> pages, size_t bucket_records = 1 << 20)
      : cwd_(dir_.path()), run_(bucket_records) {
    for (const Page& p : pages) WriteFile(p.name, p.text);
    ok_ = run_.Run();
  }
  bool ok() const { return ok_; }
  Lines lines() const { return ReadLines(run_.store); }
  Lines pairs() const { return ReadPairs(run_.store, run_.pair_file); }
  const docbase_test::Indexed& run() const { return run_; }

 private:
  TempDir dir_;
  ScopedCwd cwd_;
  docbase_test::Indexed run_;
  bool ok_ = false;
};

// The key of a word is "id" and the place of its first record in word order
// (case ignored, then page, line, exact bytes, column); the occurrence
// number counts the key's records in that order.
TEST(KeyingTest, KeysAndOccurrenceNumbers) {
  struct Case {
    const char* name;
    std::string text;  // page_01.htm
    Lines lines;
  } cases[] = {
      {"a word's key is the place of its first record",
       "<br>alpha alpha beta\r\n",
       {"page_01.htm 1:5 alpha id00000000 #1 [2] | page_01.htm 1:11 alpha id00000000 #2 [2] | "
        "page_01.htm 1:17 beta id00000002 #1 [1]"}},
      {"cases share a key; on a line the exact bytes number before the column",
       "<br>Apple apple APPLE zed\r\n<br>APPLE\r\n",
       {"page_01.htm 1:5 Apple id00000000 #2 [4] | page_01.htm 1:11 apple id00000000 #3 [4] | "
        "page_01.htm 1:17 APPLE id00000000 #1 [4] | page_01.htm 1:23 zed id00000004 #1 [1]",
        "page_01.htm 2:5 APPLE id00000000 #4 [4]"}},
      {"a longer word whose next byte sorts below the field's end comes first",
       "<br>hello hello!\r\n",
       {"page_01.htm 1:5 hello id00000001 #1 [1] | page_01.htm 1:11 hello! id00000000 #1 [1]"}},
      {"words holding the blank's entity in any case are dropped",
       "<br>a&nbsp;b x&NBSP;y &Nbsp;z kept\r\n",
       {"page_01.htm 1:31 kept id00000000 #1 [1]"}},
      {"letters beyond ASCII keep their case",
       "<br>\xC3\xA4pfel \xC3\x84pfel\r\n",
       {"page_01.htm 1:5 \xC3\xA4pfel id00000001 #1 [1] | "
        "page_01.htm 1:12 \xC3\x84pfel id00000000 #1 [1]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Keyed keyed({{"page_01.htm", c.text}});
    ASSERT_TRUE(keyed.ok());
    EXPECT_EQ(keyed.lines(), c.lines);
  }
}

// A word on pages 1, 3 and 4 (twice on 3): each page links to the next page
// holding it, the last to none; the block count of a page is the number of
// the key's lines up to its last one there. The same whether the values are
// held in memory or go through bucket files.
TEST(KeyingTest, NextPagesAndBlockCounts) {
  for (size_t bucket_records : {size_t{1} << 20, size_t{3}, size_t{1}}) {
    SCOPED_TRACE(bucket_records);
    Keyed keyed({{"page_01.htm", "<br>kiwi\r\n"},
                 {"page_02.htm", "<br>other\r\n"},
                 {"page_03.htm", "<br>kiwi kiwi\r\n"},
                 {"page_04.htm", "<br>kiwi\r\n"}},
                bucket_records);
    ASSERT_TRUE(keyed.ok());
    EXPECT_EQ(keyed.lines(),
              (Lines{"page_01.htm 1:5 kiwi id00000000 #1 >page_03.htm [1]",
                     "page_02.htm 1:5 other id00000004 #1 [1]",
                     "page_03.htm 1:5 kiwi id00000000 #2 >page_04.htm [3] | "
                     "page_03.htm 1:10 kiwi id00000000 #3 >page_04.htm [3]",
                     "page_04.htm 1:5 kiwi id00000000 #4 [4]"}));
    // One pair per key and page: the count, and the first occurrence's
    // number and word.
    EXPECT_EQ(keyed.pairs(), (Lines{"id00000000 page_01.htm 1 #1 kiwi",
                                    "id00000000 page_03.htm 2 #2 kiwi",
                                    "id00000000 page_04.htm 1 #4 kiwi",
                                    "id00000004 page_02.htm 1 #1 other"}));
    EXPECT_TRUE(keyed.run().foreign.empty());
  }
}

// The pair of a page names its first occurrence in page position order,
// which need not be the first in word order.
TEST(KeyingTest, PairNamesTheFirstOccurrenceOnThePage) {
  Keyed keyed({{"page_01.htm", "<br>Apple apple APPLE\r\n<br>APPLE\r\n"}});
  ASSERT_TRUE(keyed.ok());
  EXPECT_EQ(keyed.pairs(), (Lines{"id00000000 page_01.htm 4 #2 Apple"}));
}

// A word whose text holds another key's text brings its line into that
// key's occurrence lines, at its own place in word order: alpha's lines are
// its own on page_01 and page_02, then those of "see:id00000000" (page_02)
// and "zid00000000" (page_03). So alpha's block count on page_02 is 3 (its
// occurrence there links to a later one) and its next page from page_02 is
// page_03, which does not hold it. The lines count for alpha in the
// all-words index too: in its own group, and as a group of their own.
TEST(KeyingTest, AWordHoldingAKeyTextJoinsThatKeysLines) {
  Keyed keyed({{"page_01.htm", "<br>alpha beta\r\n"},
               {"page_02.htm", "<br>alpha see:id00000000\r\n"},
               {"page_03.htm", "<br>zid00000000\r\n"}});
  ASSERT_TRUE(keyed.ok());
  // Word order: alpha (page_01, page_02), beta, see:..., zid...
  EXPECT_EQ(keyed.lines(),
            (Lines{"page_01.htm 1:5 alpha id00000000 #1 >page_02.htm [1] | "
                   "page_01.htm 1:11 beta id00000002 #1 [1]",
                   "page_02.htm 1:5 alpha id00000000 #2 >page_03.htm [3] | "
                   "page_02.htm 1:11 see:id00000000 id00000003 #1 [1]",
                   "page_03.htm 1:5 zid00000000 id00000004 #1 [1]"}));
  const auto& foreign = keyed.run().foreign;
  const auto& pages = keyed.run().store.pages();
  Lines named;
  for (const ForeignLine& f : foreign) named.push_back(docbase_test::Key(f.key) + " " + pages[f.page].name);
  EXPECT_EQ(named, (Lines{"id00000000 page_02.htm", "id00000000 page_03.htm"}));

  // Groups: page_01 and page_02 in 1, page_03 in 2.
  std::vector<uint32_t> group_of_page = {1, 1, 2};
  KeyGroupReader keys(keyed.run().pair_file, group_of_page, keyed.run().foreign_file);
  KeyGroups key;
  ASSERT_TRUE(keys.Next(&key));
  EXPECT_EQ(key.key, 0u);
  EXPECT_EQ(key.word, "alpha");
  EXPECT_EQ(key.groups, (std::vector<std::pair<uint32_t, uint64_t>>{{1, 3}}));
  EXPECT_EQ(key.named_only, (std::vector<std::pair<uint32_t, uint64_t>>{{2, 1}}));
  ASSERT_TRUE(keys.Next(&key));
  EXPECT_EQ(key.word, "beta");
  EXPECT_EQ(key.groups, (std::vector<std::pair<uint32_t, uint64_t>>{{1, 1}}));
  EXPECT_TRUE(key.named_only.empty());
}

// Key texts in a word: "id" and eight digits, or more digits when the first
// is not 0 (each length from eight on that fits 32 bits).
TEST(KeyingTest, KeyTextsInAWord) {
  struct Case {
    const char* text;
    std::vector<uint32_t> keys;
  } cases[] = {
      {"id00000012", {12}},
      {"xid00000012y", {12}},
      {"id0000001", {}},
      {"ID00000012", {}},
      {"id000000123", {12}},
      {"id123456789", {12345678, 123456789}},
      {"id4294967295", {42949672, 429496729, 4294967295u}},
      {"id4294967296", {42949672, 429496729}},
      {"id00000001id00000002", {1, 2}},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> keys;
    ForEachKeyPosition(c.text, [&](uint32_t k) { keys.push_back(k); });
    EXPECT_EQ(keys, c.keys) << c.text;
  }
}

// A pair file cut inside a record, in its fixed part or in its word, ends
// the reading with a failure; the pairs before the cut still come.
TEST(PairReaderTest, ACutShortFileIsAFailureNotAnEnd) {
  TempDir dir;
  const std::string path = dir.File("pairs.bin");
  docbase_test::WritePairFile(path, {{1, 0, 2, 1, "alpha"}});
  const size_t second = docbase_test::ReadFile(path).size();  // where the second record starts
  docbase_test::WritePairFile(path, {{1, 0, 2, 1, "alpha"}, {2, 0, 1, 3, "beta"}});
  const std::string whole = docbase_test::ReadFile(path);
  for (size_t cut : {second + 3, whole.size() - 2}) {
    SCOPED_TRACE(cut);
    WriteFile(path, whole.substr(0, cut));
    PairReader in;
    ASSERT_TRUE(in.Open(path));
    PairRecord pair;
    ASSERT_TRUE(in.Next(&pair));
    EXPECT_EQ(pair.word, "alpha");
    EXPECT_FALSE(in.Next(&pair));
    EXPECT_FALSE(in.status().ok());
  }
}

}  // namespace
}  // namespace docbase
