/*
 * Checks how a run's state maps search keys to numbered index part files, when a hint about an
 * oversized page is given, and which block line count the options put in force. Each test builds a
 * RunState or RunOptions directly and reads the result through the free functions, with no files
 * on disk.
 */
#include "services/page_layout.h"

#include <gtest/gtest.h>

#include <string>

using namespace docbase;

namespace {

TEST(PageLayout, IndexLinksLeadToThePartHoldingTheKey) {
  RunState state;
  // With no part keys there is one part, and every key lands in "index.htm".
  EXPECT_EQ(IndexPartCount(state), 1u);
  EXPECT_EQ(IndexPartFileNameOf(state, "id00000500"), "index.htm");
  // Parts start at id00000100 and id00000250.
  state.index_part_keys = {"id00000100", "id00000250"};
  // Two boundary keys make three parts; a key equal to a boundary starts that part, so
  // "id00000100" is in "index_2.htm" and "id00000099" is still in "index.htm".
  EXPECT_EQ(IndexPartCount(state), 3u);
  const struct {
    const char* key;
    const char* part;
  } cases[] = {
      {"id00000000", "index.htm"},   {"id00000099", "index.htm"},
      {"id00000100", "index_2.htm"}, {"id00000249", "index_2.htm"},
      {"id00000250", "index_3.htm"}, {"id99999999", "index_3.htm"},
  };
  for (const auto& c : cases) EXPECT_EQ(IndexPartFileNameOf(state, c.key), c.part) << c.key;
  // The number in the name is one more than the argument: 9 gives "index_10.htm".
  EXPECT_EQ(IndexPartFileName(9), "index_10.htm");
  // Past eight digits the keys go on in number order, not byte order.
  state.index_part_keys = {"id00000100", "id99999990", "id100000005"};
  const struct {
    const char* key;
    const char* part;
  } long_keys[] = {
      {"id99999989", "index_2.htm"},  {"id99999999", "index_3.htm"},
      {"id100000000", "index_3.htm"}, {"id100000005", "index_4.htm"},
      {"id1000000000", "index_4.htm"},
  };
  for (const auto& c : long_keys) EXPECT_EQ(IndexPartFileNameOf(state, c.key), c.part) << c.key;
}

TEST(PageLayout, LargePageHintOnlyAboveEightMillionBytesWithoutOptions) {
  RunState state;
  // Exactly 8,000,000 bytes gives no hint; only a larger page does.
  state.NotePageSize("s_1.htm", 8000000);
  state.NotePageSize("page_02.htm", 100);
  EXPECT_EQ(LargePageHint(state), "");
  state.NotePageSize("i_1.htm", 142410321);
  state.NotePageSize("s_1.htm", 88039382);
  // The hint names the largest page, i_1.htm, and gives its size in millions of bytes to one
  // decimal: 142410321 becomes 142.4 MB.
  EXPECT_EQ(LargePageHint(state),
            "docbase: the largest page, i_1.htm, has 142410321 bytes (142.4 MB) and may "
            "load slowly in a browser; --group-size auto keeps every index and search "
            "page small.");
  for (int option = 0; option < 3; ++option) {
    // Each option is set on a copy, so every round starts from the same page sizes, and any one of
    // the three options is enough to silence the hint.
    RunState given = state;
    if (option == 0) given.options.group_size = 25;
    if (option == 1) given.options.group_size_auto = true;
    if (option == 2) given.options.block_lines = 0;
    EXPECT_EQ(LargePageHint(given), "") << option;
  }
}

TEST(PageLayout, BlockLinesInForce) {
  RunOptions options;
  EXPECT_EQ(BlockLinesInForce(options), 0);
  options.group_size_auto = true;
  // group_size_auto alone puts kAutoBlockLines in force, but a block_lines of 0 given with it wins
  // and gives 0.
  EXPECT_EQ(BlockLinesInForce(options), kAutoBlockLines);
  options.block_lines = 0;
  EXPECT_EQ(BlockLinesInForce(options), 0);
  options.group_size_auto = false;
  options.block_lines = 40;
  // Without auto, a block_lines of 40 is returned as it stands.
  EXPECT_EQ(BlockLinesInForce(options), 40);
}

}  // namespace
