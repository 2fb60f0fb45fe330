// The occurrence store: pages and words in, values set by extraction
// number, each page read back a line at a time in page position order,
// with the values held in memory or in bucket files.
#include "index/occurrences.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "index/occurrence_fixture.h"
#include "test_util.h"

namespace docbase {
namespace {

using docbase_test::MakeStore;
using docbase_test::Occ;
using docbase_test::ReadLines;
using Lines = std::vector<std::string>;

TEST(OccurrenceTest, KeyTexts) {
  struct Case {
    uint32_t position;
    const char* key;
  } cases[] = {{0, "id00000000"}, {123, "id00000123"}, {99999999, "id99999999"},
               {100000000, "id100000000"}, {4294967295u, "id4294967295"}};
  for (const Case& c : cases) {
    std::string key = "x";
    AppendKey(&key, c.position);
    EXPECT_EQ(key, std::string("x") + c.key);
  }
}

// Page names compare as quoted fields: a name's end sorts after "!" and
// " " but before every other byte.
TEST(OccurrenceTest, PageNameOrder) {
  struct Case {
    const char* a;
    const char* b;
    bool less;
  } cases[] = {{"page_01.htm", "page_02.htm", true},  {"page_02.htm", "page_01.htm", false},
               {"page_1.htm", "page_10.htm", true},   {"page_1.htm!.htm", "page_1.htm", true},
               {"page_1.htm", "page_1.htm!.htm", false}, {"page_1.htm", "page_1.htm#.htm", true},
               {"page_1.htm", "page_1.htm", false}};
  for (const Case& c : cases) EXPECT_EQ(PageNameLess(c.a, c.b), c.less) << c.a << " " << c.b;
}

// Columns sort as their six-wide field text: by number below 1000000, as
// text beyond, where a wider field sorts by its leading digits.
TEST(OccurrenceTest, ColumnFieldOrder) {
  struct Case {
    uint32_t a, b;
    bool less;
  } cases[] = {{3, 20, true},           {20, 3, false},           {999999, 999998, false},
               {1000000, 999999, true}, {999999, 1000000, false}, {10000000, 2000000, true},
               {1000000, 10000000, true}, {5, 1000000, true},     {7, 7, false}};
  for (const Case& c : cases) EXPECT_EQ(ColumnFieldLess(c.a, c.b), c.less) << c.a << " " << c.b;
}

// Each page comes back a line at a time, its occurrences ordered by the
// column field, then word and key, whatever order they were added in, and
// with the values set for them; a page without words gives no line, and
// only pages with words are listed in page order. The same with the values
// in memory and in bucket files (more records than a bucket holds).
TEST(OccurrenceTest, PagesReadBackInPositionOrder) {
  const std::vector<Occ> occs = {
      {"page_2.htm", 1, 20, "Apple", 4, 2, "page_1.htm", 3},
      {"page_2.htm", 1, 3, "apple", 4, 1, "page_1.htm", 3},
      {"page_2.htm", 1, 1000000, "wide", 6, 1},
      {"page_2.htm", 1, 999999, "narrow", 5, 1},
      {"page_2.htm", 3, 7, "last", 1, 1, "", 1},
      {"page_1.htm", 2, 9, "apple", 4, 3, "", 4},
      {"page_1.htm", 2, 9, "Apple", 4, 4, "", 4},
  };
  const Lines expected = {
      "page_2.htm 1:3 apple id00000004 #1 >page_1.htm [3] | "
      "page_2.htm 1:20 Apple id00000004 #2 >page_1.htm [3] | "
      "page_2.htm 1:1000000 wide id00000006 #1 [0] | "
      "page_2.htm 1:999999 narrow id00000005 #1 [0]",
      "page_2.htm 3:7 last id00000001 #1 [1]",
      "page_1.htm 2:9 Apple id00000004 #4 [4] | page_1.htm 2:9 apple id00000004 #3 [4]",
  };
  for (size_t bucket_records : {size_t{1} << 20, size_t{3}, size_t{1}}) {
    SCOPED_TRACE(bucket_records);
    docbase_test::TempDir dir;
    auto store = MakeStore(dir.File("work"), {"page_2.htm", "page_0.htm", "page_1.htm"}, occs,
                           bucket_records);
    EXPECT_EQ(store->records(), 7u);
    EXPECT_EQ(store->ordered_pages(), (std::vector<uint32_t>{2, 0}));
    EXPECT_EQ(store->pages()[1].count, 0u);
    EXPECT_EQ(ReadLines(*store), expected);
    // The values' files exist only when the values did not fit.
    EXPECT_EQ(docbase_test::Exists(dir.File("work/values.bin")), bucket_records < 7);
    // Two readers at once, each reading its own page.
    OccurrenceStore::PageReader a(*store), b(*store);
    a.Open(2);
    b.Open(0);
    std::vector<Occurrence> la, lb;
    ASSERT_TRUE(a.NextLine(&la));
    ASSERT_TRUE(b.NextLine(&lb));
    EXPECT_EQ(la.size(), 2u);
    EXPECT_EQ(lb.size(), 4u);
    EXPECT_FALSE(a.NextLine(&la));
    ASSERT_TRUE(b.NextLine(&lb));
    EXPECT_EQ(std::string(lb[0].word), "last");
    EXPECT_FALSE(b.NextLine(&lb));
  }
}

}  // namespace
}  // namespace docbase
