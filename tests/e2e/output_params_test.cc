// The output parameters chosen on the command line (--highlight-color,
// --highlight-size, --find-word), run through the real executable: the
// overview marks the chosen rows, the pages carry the chosen values, and a
// value the overview does not list is a bad command line.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "e2e_util.h"
#include "test_util.h"

namespace docbase_e2e {
namespace {

using docbase_test::Exists;
using docbase_test::TempDir;
using docbase_test::WriteFile;

// Three texts in one group; "mango" stands on two pages, three times.
void Texts(const std::string& dir) {
  fs::create_directories(dir + "/txt_in");
  WriteFile(dir + "/txt_in/a.txt", "mango mango kiwi\n  plum\n");
  WriteFile(dir + "/txt_in/b.txt", "mango plum\n");
  WriteFile(dir + "/txt_in/c.txt", "kiwi\n");
}

size_t CountOf(const std::string& text, const std::string& piece) {
  size_t n = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

bool IsRenderedOrSearchPage(const std::string& name) {
  return name.rfind("page_", 0) == 0 || name.rfind("s_", 0) == 0;
}

TEST(OutputParameters, ChosenValuesReachThePagesAndNothingElse) {
  TempDir plain_dir;
  TempDir chosen_dir;
  Texts(plain_dir.path());
  Texts(chosen_dir.path());
  RunResult plain = RunWith(plain_dir.path(), {});
  RunResult chosen = RunWith(chosen_dir.path(), {"--highlight-color", "blue", "--highlight-size",
                                                 "60%", "--find-word", "no"});
  ASSERT_EQ(0, plain.status) << plain.err;
  ASSERT_EQ(0, chosen.status) << chosen.err;

  // The overview: the chosen rows carry the marker in their third column.
  EXPECT_EQ(0u, CountOf(plain.out, "--->"));
  EXPECT_EQ(3u, CountOf(chosen.out, "--->"));
  for (const char* row : {"\r\n 15           blue", "\r\n 24           60%",
                          "\r\n 34           no"}) {
    size_t at = chosen.out.find(row);
    ASSERT_NE(std::string::npos, at) << row;
    size_t end = chosen.out.find("\r\n", at + 2);
    EXPECT_EQ("--->", chosen.out.substr(end - 4, 4)) << row;
  }

  std::map<std::string, std::string> want = MaskedDocumentBase(plain_dir.path() + "/htm_out");
  std::map<std::string, std::string> got = MaskedDocumentBase(chosen_dir.path() + "/htm_out");
  ASSERT_EQ(want.size(), got.size());
  int rendered = 0;
  for (const auto& [name, text] : got) {
    ASSERT_EQ(1u, want.count(name)) << name;
    const std::string& before = want.at(name);
    if (!IsRenderedOrSearchPage(name)) {
      // The key-word index, the all-words index and the contents page do not
      // carry the values.
      EXPECT_EQ(before, text) << name;
      continue;
    }
    EXPECT_EQ(0u, CountOf(text, "{ color: red }")) << name;
    EXPECT_EQ(1u, CountOf(text, "{ color: blue }")) << name;
    EXPECT_EQ(1u, CountOf(text, "{ font-size: 60% }")) << name;
    EXPECT_EQ(0u, CountOf(text, "display: inline")) << name;
    EXPECT_EQ(1u, CountOf(before, "display: inline")) << name;
    if (name.rfind("page_", 0) != 0) continue;
    // Every word keeps its span; its occurrence block and the anchor behind
    // it are gone.
    ++rendered;
    EXPECT_EQ(CountOf(before, "ondblclick"), CountOf(text, "ondblclick")) << name;
    EXPECT_EQ(0u, CountOf(text, "<span hidden")) << name;
    EXPECT_EQ(0u, CountOf(text, "_1\"></span>")) << name;
  }
  EXPECT_EQ(4, rendered);
  EXPECT_GT(CountOf(want.at("page_02.htm"), "<span hidden"), 2u);
}

TEST(OutputParameters, ChosenDefaultsGiveTheSameDocumentBase) {
  TempDir plain_dir;
  TempDir chosen_dir;
  Texts(plain_dir.path());
  Texts(chosen_dir.path());
  RunResult plain = RunWith(plain_dir.path(), {});
  RunResult chosen = RunWith(chosen_dir.path(), {"--highlight-color=RED",
                                                 "--highlight-size=140%", "--find-word=yes"});
  ASSERT_EQ(0, chosen.status) << chosen.err;
  EXPECT_EQ(MaskedDocumentBase(plain_dir.path() + "/htm_out"),
            MaskedDocumentBase(chosen_dir.path() + "/htm_out"));
  EXPECT_EQ(3u, CountOf(chosen.out, "--->"));
}

TEST(OutputParameters, UnlistedValueIsABadCommandLine) {
  struct Case {
    std::vector<std::string> args;
    const char* problem;
  } cases[] = {
      {{"--highlight-color", "purple"},
       "docbase: --highlight-color needs one of black, blue, brown, chartreuse, coral, "
       "forestgreen, green, coralyellow, red\r\n"},
      {{"--highlight-size", "150%"},
       "docbase: --highlight-size needs one of 60%, 80%, 100%, 120%, 140%, 160%, 180%, "
       "200%\r\n"},
      {{"--find-word", "off"}, "docbase: --find-word needs one of yes, no\r\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    Texts(dir.path());
    RunResult run = RunWith(dir.path(), c.args);
    EXPECT_EQ(2, run.status) << c.args[0];
    EXPECT_EQ("", run.out) << c.args[0];
    EXPECT_EQ(0u, run.err.rfind(c.problem, 0)) << run.err;
    EXPECT_FALSE(Exists(dir.path() + "/htm_out")) << c.args[0];
  }
}

}  // namespace
}  // namespace docbase_e2e
