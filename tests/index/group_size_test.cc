#include "index/group_size.h"

#include <gtest/gtest.h>

#include <vector>

using namespace docbase;

namespace {

// Pages of the given key-word index bytes (search bytes 0), or search bytes.
std::vector<PageBytes> IndexBytes(const std::vector<uint64_t>& bytes) {
  std::vector<PageBytes> pages;
  for (uint64_t b : bytes) pages.push_back({b, 0});
  return pages;
}
std::vector<PageBytes> SearchBytes(const std::vector<uint64_t>& bytes) {
  std::vector<PageBytes> pages;
  for (uint64_t b : bytes) pages.push_back({0, b});
  return pages;
}

TEST(ChooseGroupSize, LargestSizeWhoseGroupsAllFit) {
  struct Case {
    std::vector<PageBytes> pages;
    uint64_t head;
    uint64_t budget;
    long want;
  };
  const Case cases[] = {
      // Groups of 2 hold 20 bytes, of 3 hold 30.
      {IndexBytes({10, 10, 10, 10}), 0, 25, 2},
      {IndexBytes({10, 10, 10, 10}), 0, 30, 3},
      // The head counts once per page: 10 + 2 * 10 fits 30, 10 + 3 * 10 not.
      {IndexBytes({10, 10, 10, 10}), 10, 30, 2},
      // Everything fits: one group beyond the last page holds them all.
      {IndexBytes({10, 10, 10, 10}), 0, 1000, 5},
      // Nothing fits: never below 2.
      {IndexBytes({10, 10, 10, 10}), 0, 5, 2},
      // The search pages decide as well.
      {SearchBytes({20, 20, 20, 20, 20}), 0, 45, 2},
      {SearchBytes({20, 20, 20, 20, 20}), 0, 60, 3},
      // One heavy page: groups of 2 put it beside a light one, groups of 3
      // beside two: {30, 1}, {1, 30} fit 31; {30, 1, 1} does not.
      {IndexBytes({30, 1, 1, 30}), 0, 31, 2},
      // Groups of 3 fit ({1, 1, 20}, {20, 1, 1}) though groups of 2 put the two
      // heavy pages together; 4 and more do not fit.
      {IndexBytes({1, 1, 20, 20, 1, 1}), 0, 30, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "budget " << c.budget << ", head " << c.head
                                    << ", pages " << c.pages.size());
    EXPECT_EQ(ChooseGroupSize(c.pages, c.head, c.budget), c.want);
  }
}

}  // namespace
