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
// in any order.
TEST(GroupPairsTest, EachGroupsPairsInOrderAcrossChunks) {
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
  const std::vector<ForeignLine> foreign = {{0, 0}, {0, 3}, {0, 3}, {0, 4}, {3, 1},
                                            {5, 2}, {5, 3}, {9, 1}};
  KeyGroupReader keys(pair_file, group_of_page, foreign);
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

}  // namespace
}  // namespace docbase
