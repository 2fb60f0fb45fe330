// The per-group views of the pairs: each group's pairs spooled in chunks,
// and each key's groups with their counts for the all-words index.
#include "index/group_lists.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "index/occurrence_fixture.h"
#include "test_util.h"

namespace docbase {
namespace {

using docbase_test::PairSpec;
using Counts = std::vector<std::pair<uint32_t, uint64_t>>;

std::string Text(const PairRecord& p) {
  return std::to_string(p.key) + "/" + std::to_string(p.page) + "/" + std::to_string(p.count) +
         "/" + std::to_string(p.number) + "/" + std::string(p.word);
}
std::string Text(const PairSpec& p) {
  return std::to_string(p.key) + "/" + std::to_string(p.page) + "/" + std::to_string(p.count) +
         "/" + std::to_string(p.number) + "/" + p.word;
}

// With thousands of groups each group's buffer is small, so the pairs of a
// busy group reach the spool in many chunks among those of other groups;
// its reader still gives them all in the pair file's order, and nothing of
// other groups or of pages without a group. One reader serves the groups
// in any order. So also when the buffers together may hold a few pairs
// only, or one, and every buffer goes to the spool that often.
TEST(GroupPairsTest, EachGroupsPairsInOrderAcrossChunks) {
  for (const char* budget : {"", "5000", "1"}) {
    SCOPED_TRACE(std::string("budget ") + budget);
    docbase_test::ScopedEnv env("DOCBASE_SPOOL_BYTES", budget);
    docbase_test::TempDir dir;
    const long groups = 5000;
    // Page p is in group p + 1; the last page has no group.
    std::vector<uint32_t> group_of_page(groups + 1, 0);
    for (uint32_t p = 0; p < groups; ++p) group_of_page[p] = p + 1;
    std::vector<PairSpec> pairs;
    for (uint32_t k = 0; k < 300; ++k) {
      std::string word = "w" + std::to_string(k) + std::string(60, 'x');
      for (uint32_t page : {0u, 1u, 4999u, 5000u, k % 7 + 10}) {
        pairs.push_back({k, page, k % 5 + 1, k + page, word});
      }
    }
    const std::string pair_file = dir.File("pairs.bin");
    docbase_test::WritePairFile(pair_file, pairs);
    GroupPairs group_pairs;
    ASSERT_TRUE(group_pairs.Build(pair_file, dir.File("spool.bin"), group_of_page, groups).ok());

    GroupPairs::Reader reader(group_pairs);
    for (long g : {2L, 1L, 5000L, 13L, 3L, 2L}) {
      std::vector<std::string> want, got;
      for (const PairSpec& p : pairs) {
        if (p.page < groups && group_of_page[p.page] == static_cast<uint32_t>(g)) {
          want.push_back(Text(p));
        }
      }
      reader.Open(g);
      PairRecord p;
      while (reader.Next(&p)) got.push_back(Text(p));
      EXPECT_TRUE(reader.status().ok());
      EXPECT_EQ(got, want) << "group " << g;
    }
  }
}

// Each key in key order with its first pair's word and its groups' counts.
// A line of another word that holds the key's text adds one to the key's
// count in its group when the key stands there, else counts for that group
// apart (named_only); lines on pages without a group, and lines naming
// keys that have no pair, count nowhere.
TEST(KeyGroupReaderTest, GroupsAndForeignLines) {
  docbase_test::TempDir dir;
  // Pages 0 to 4 in groups 1, 1, 2, 3 and none.
  const std::vector<uint32_t> group_of_page = {1, 1, 2, 3, 0};
  const std::string pair_file = dir.File("pairs.bin");
  docbase_test::WritePairFile(pair_file, {{0, 0, 2, 1, "Alpha"},
                                          {0, 1, 3, 3, "alpha"},
                                          {0, 2, 1, 6, "ALPHA"},
                                          {0, 4, 5, 7, "alpha"},
                                          {5, 3, 4, 1, "beta"},
                                          {9, 2, 1, 1, "gamma"}});
  const std::string foreign_file = dir.File("foreign.bin");
  docbase_test::WriteForeignFile(foreign_file, {{0, 0}, {0, 3}, {0, 3}, {0, 4},
                                                {3, 1}, {5, 2}, {5, 3}, {9, 1}});
  KeyGroupReader keys(pair_file, group_of_page, foreign_file);
  struct Want {
    uint32_t key;
    std::string word;
    Counts groups, named_only;
  } wants[] = {
      {0, "Alpha", {{1, 6}, {2, 1}}, {{3, 2}}},
      {5, "beta", {{3, 5}}, {{2, 1}}},
      {9, "gamma", {{2, 1}}, {{1, 1}}},
  };
  KeyGroups key;
  for (const Want& w : wants) {
    ASSERT_TRUE(keys.Next(&key));
    EXPECT_EQ(key.key, w.key);
    EXPECT_EQ(key.word, w.word);
    EXPECT_EQ(key.groups, w.groups) << w.word;
    EXPECT_EQ(key.named_only, w.named_only) << w.word;
  }
  EXPECT_FALSE(keys.Next(&key));
  EXPECT_TRUE(keys.status().ok());
}

// Many groups, foreign lines read from their file in word order (not group
// order): each counts in its group, once per line, whatever the number of
// groups the key has; counts worked out by hand.
TEST(KeyGroupReaderTest, ForeignLinesAmongManyGroups) {
  docbase_test::TempDir dir;
  // 1000 pages, two a group: page p is in group p / 2 + 1.
  std::vector<uint32_t> group_of_page(1000);
  for (uint32_t p = 0; p < 1000; ++p) group_of_page[p] = p / 2 + 1;
  std::vector<PairSpec> pairs;
  for (uint32_t p = 0; p < 1000; ++p) pairs.push_back({0, p, 1, p + 1, "every"});
  pairs.push_back({7, 10, 2, 1, "seven"});
  pairs.push_back({7, 11, 3, 3, "seven"});
  pairs.push_back({8, 3, 4, 1, "eight"});
  pairs.push_back({20, 0, 1, 1, "twenty"});
  const std::string pair_file = dir.File("pairs.bin");
  docbase_test::WritePairFile(pair_file, pairs);
  const std::string foreign_file = dir.File("foreign.bin");
  docbase_test::WriteForeignFile(foreign_file, {
      {0, 999}, {0, 0},  {0, 1},   {0, 500},  // groups 500, 1, 1, 251
      {7, 998}, {7, 20}, {7, 999}, {7, 10},   // 500, 11, 500 apart; 6 own
      {12, 5},                                // key 12 has no pair
      {20, 1}});                              // group 1, own
  Counts every;
  for (uint32_t g = 1; g <= 500; ++g) every.push_back({g, 2});
  every[0].second = 4;    // group 1: pages 0 and 1, and two lines
  every[250].second = 3;  // group 251: page 500's line
  every[499].second = 3;  // group 500: page 999's line
  struct Want {
    uint32_t key;
    Counts groups, named_only;
  } wants[] = {
      {0, every, {}},
      {7, {{6, 6}}, {{500, 2}, {11, 1}}},
      {8, {{2, 4}}, {}},
      {20, {{1, 2}}, {}},
  };
  KeyGroupReader keys(pair_file, group_of_page, foreign_file);
  KeyGroups key;
  for (const Want& w : wants) {
    ASSERT_TRUE(keys.Next(&key));
    EXPECT_EQ(key.key, w.key);
    EXPECT_EQ(key.groups, w.groups) << w.key;
    EXPECT_EQ(key.named_only, w.named_only) << w.key;
  }
  EXPECT_FALSE(keys.Next(&key));
  EXPECT_TRUE(keys.status().ok());
}

}  // namespace
}  // namespace docbase
