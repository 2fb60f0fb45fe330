// Page groups: the pages that hold words, in page-name order, cut into
// groups of the input file count or of --group-size.
#include "index/page_groups.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "index/occurrence_fixture.h"
#include "test_util.h"

namespace docbase {
namespace {

using Groups = std::vector<std::vector<std::string>>;

// The groups as page names.
Groups Named(const OccurrenceStore& store, const PageGroups& groups) {
  Groups out;
  for (const auto& pages : groups.pages) {
    out.emplace_back();
    for (uint32_t page : pages) out.back().push_back(store.pages()[page].name);
  }
  return out;
}

// The first page is counted without a size check: a group closes when a
// further page brings its count to the group size, so one input file puts
// every page into one group, and pages that fill the groups exactly leave an
// empty last group. --group-size stands before the input file count.
TEST(PageGroupsTest, CutsThePagesInPageOrder) {
  struct Case {
    int pages;
    long input_files;
    long group_size;  // 0: not given
    Groups groups;
  } cases[] = {
      {5, 2, 0, {{"page_1.htm", "page_2.htm"}, {"page_3.htm", "page_4.htm"}, {"page_5.htm"}}},
      {4, 2, 0, {{"page_1.htm", "page_2.htm"}, {"page_3.htm", "page_4.htm"}, {}}},
      {5, 2, 3, {{"page_1.htm", "page_2.htm", "page_3.htm"}, {"page_4.htm", "page_5.htm"}}},
      {6, 9, 3,
       {{"page_1.htm", "page_2.htm", "page_3.htm"}, {"page_4.htm", "page_5.htm", "page_6.htm"}, {}}},
      {3, 1, 0, {{"page_1.htm", "page_2.htm", "page_3.htm"}}},
      {1, 1, 0, {{"page_1.htm"}}},
      {2, 3, 0, {{"page_1.htm", "page_2.htm"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.pages) + " pages, " + std::to_string(c.input_files) +
                 " files, size " + std::to_string(c.group_size));
    docbase_test::TempDir dir;
    // Listed from the last page to the first, and a page without words.
    std::vector<std::string> listed = {"page_0.htm"};
    std::vector<docbase_test::Occ> occs;
    for (int p = c.pages; p >= 1; --p) {
      std::string name = "page_" + std::to_string(p) + ".htm";
      listed.push_back(name);
      occs.push_back({name, 1, 1, "word", 0, static_cast<uint32_t>(p)});
    }
    auto store = docbase_test::MakeStore(dir.File("work"), listed, occs);
    ScriptedConsole console;
    RunState state;
    state.console = &console;
    state.input_files = c.input_files;
    state.options.group_size = c.group_size;
    PageGroups groups;
    EXPECT_FALSE(RunPageGroups(state, *store, dir.File("work/pairs.bin"), &groups).ended);
    EXPECT_EQ(Named(*store, groups), c.groups);
    EXPECT_EQ(state.page_groups, static_cast<long>(c.groups.size()));
    EXPECT_EQ(console.output(), "processed 40%\r\n");
    // Each grouped page knows its group; the page without words has none.
    EXPECT_EQ(groups.group_of_page[0], 0u);
    for (size_t g = 0; g < groups.pages.size(); ++g) {
      for (uint32_t page : groups.pages[g]) EXPECT_EQ(groups.group_of_page[page], g + 1);
    }
    std::vector<std::string> names(listed.begin() + 1, listed.end());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(groups.sorted_names, names);
  }
}

// A run without words has one group, and its contents page one page
// without a name.
TEST(PageGroupsTest, NoWordsGiveOneGroupWithAnEmptyName) {
  docbase_test::TempDir dir;
  auto store = docbase_test::MakeStore(dir.File("work"), {"page_1.htm"}, {});
  ScriptedConsole console;
  RunState state;
  state.console = &console;
  state.input_files = 1;
  PageGroups groups;
  EXPECT_FALSE(RunPageGroups(state, *store, dir.File("work/pairs.bin"), &groups).ended);
  EXPECT_EQ(groups.pages, (std::vector<std::vector<uint32_t>>{{}}));
  EXPECT_EQ(groups.group_of_page, (std::vector<uint32_t>{0}));
  EXPECT_EQ(groups.sorted_names, (std::vector<std::string>{""}));
  EXPECT_EQ(state.page_groups, 1);
}

}  // namespace
}  // namespace docbase
