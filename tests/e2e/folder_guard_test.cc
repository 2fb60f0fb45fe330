// The real executable and its program folder: one run at a time in a
// folder, a run killed at any point never blocks the next one, a folder that
// no run has used and that holds files a run would delete is left as it
// is, and a byte-order mark at the start of a text changes nothing of the
// document base.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "e2e_util.h"
#include "test_util.h"

namespace docbase_e2e {
namespace {

using docbase_test::Exists;
using docbase_test::ListDir;
using docbase_test::ReadFile;
using docbase_test::ScopedEnv;
using docbase_test::TempDir;
using docbase_test::WriteFile;

constexpr const char* kBusyLine =
    "Another docbase run is working in this folder; this one ends.\r\n";

// The address prompt, where a run with --yes waits for a line of input.
constexpr const char* kAddressPrompt = "web address for destination search";

void SmallCollection(const std::string& txt_in) { MakeTexts(txt_in, 4, 30, 100); }
void LargerCollection(const std::string& txt_in) { MakeTexts(txt_in, 120, 60, 3000); }

// The names that the refusal lists: the lines between its heading and the
// line that says what to do.
std::vector<std::string> ListedNames(const std::string& out) {
  const std::string head = "holds files that a run deletes:\r\n";
  std::vector<std::string> names;
  size_t at = out.find(head);
  if (at == std::string::npos) return names;
  at += head.size();
  for (size_t end; (end = out.find("\r\n", at)) != std::string::npos; at = end + 2) {
    std::string line = out.substr(at, end - at);
    if (line.rfind("... and ", 0) == 0 || line.rfind("Nothing was changed", 0) == 0) break;
    names.push_back(line);
  }
  return names;
}

// ---------------------------------------------------------------------------
// One run per folder.

TEST(OneRunPerFolder, ASecondStartChangesNothing) {
  TempDir dir;
  SmallCollection(dir.File("txt_in"));
  // The first run waits at the address prompt for a line that never comes;
  // meanwhile it leaves the folder alone.
  Running first({"-C", dir.path(), "--yes"}, "");
  ASSERT_TRUE(first.WaitForOutput(kAddressPrompt)) << first.Output();
  const auto before = Snapshot(dir.path());

  for (const auto& args :
       {Unattended(dir.path()), std::vector<std::string>{"-C", dir.path()}}) {
    RunResult second = RunToEnd(args);
    EXPECT_EQ(second.status, 1);
    EXPECT_EQ(second.out, kBusyLine);
    EXPECT_EQ(Snapshot(dir.path()), before);
  }
}

TEST(OneRunPerFolder, ASecondStartWhileTheFirstWorksLeavesItsWorkAlone) {
  TempDir dir;
  LargerCollection(dir.File("txt_in"));
  Running first(Unattended(dir.path()));
  ASSERT_TRUE(first.WaitForOutput("processed 10%\r\n")) << first.Output();
  RunResult second = RunToEnd(Unattended(dir.path()));
  EXPECT_EQ(second.status, 1);
  EXPECT_EQ(second.out, kBusyLine);

  RunResult r = first.Wait();
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(Differences(Undisturbed(LargerCollection),
                        MaskedDocumentBase(dir.File("htm_out"))),
            "");
}

TEST(OneRunPerFolder, RunsInTwoFoldersDoNotMeet) {
  TempDir a, b;
  SmallCollection(a.File("txt_in"));
  SmallCollection(b.File("txt_in"));
  Running first({"-C", a.path()}, "");
  ASSERT_TRUE(first.WaitForOutput("<2> no, end")) << first.Output();
  RunResult other = RunToEnd(Unattended(b.path()));
  EXPECT_EQ(other.status, 0) << other.out;
  EXPECT_TRUE(Exists(b.File("htm_out/index.htm")));
}

#ifndef _WIN32
// A run killed with SIGKILL leaves its lock to nobody: the next run goes on
// and gives the document base of an undisturbed run.
struct Kill {
  const char* name;
  std::vector<std::string> options;  // besides -C; with no --address the run
                                     // waits for an input that never comes
  const char* after;  // the output line after which the run is killed
  // Held after that "processed N%" line (DOCBASE_HOLD_AFTER), where what
  // is left of the run could end before the kill comes.
  const char* hold = "";
};

void PrintTo(const Kill& k, std::ostream* os) { *os << k.name; }

class KilledRunTest : public testing::TestWithParam<Kill> {};

TEST_P(KilledRunTest, NextRunGivesTheUndisturbedDocumentBase) {
  const Kill& at = GetParam();
  TempDir dir;
  LargerCollection(dir.File("txt_in"));
  const auto texts = Snapshot(dir.File("txt_in"));

  {
    std::vector<std::string> args = {"-C", dir.path()};
    args.insert(args.end(), at.options.begin(), at.options.end());
    std::optional<ScopedEnv> hold;
    if (*at.hold != '\0') hold.emplace("DOCBASE_HOLD_AFTER", at.hold);
    Running run(args, "");
    hold.reset();
    ASSERT_TRUE(run.WaitForOutput(at.after)) << run.Output();
    run.Signal(SIGKILL);
    RunResult r = run.Wait();
    ASSERT_EQ(r.status, 128 + SIGKILL) << "the run ended before it was killed:\n" << r.out;
  }

  RunResult next = RunToEnd(Unattended(dir.path()));
  EXPECT_EQ(next.status, 0) << next.out << next.err;
  EXPECT_EQ(Differences(Undisturbed(LargerCollection),
                        MaskedDocumentBase(dir.File("htm_out"))),
            "");
  EXPECT_EQ(Snapshot(dir.File("txt_in")), texts);
  EXPECT_EQ(ListDir(dir.path()),
            (std::vector<std::string>{kMarker, "dir_01.txt", "htm_out", "txt_in"}));
}

INSTANTIATE_TEST_SUITE_P(
    Points, KilledRunTest,
    testing::Values(Kill{"AtTheTermsScreen", {}, "<2> no, end"},
                    Kill{"AtTheAddressPrompt", {"--yes"}, kAddressPrompt},
                    Kill{"InTheToolChecks", {"--yes", "--address", ""}, "Checking the"},
                    Kill{"InTheKeyWordLists", {"--yes", "--address", ""}, "processed 40%\r\n"},
                    // Small sort runs stand on disk until the keying merges them.
                    Kill{"WithSortRunsOnDisk",
                         {"--yes", "--address", "", "--sort-chunk-lines", "1000"},
                         "processed 20%\r\n"},
                    Kill{"InPublishing", {"--yes", "--address", ""}, "processed 90%\r\n", "90"}),
    [](const testing::TestParamInfo<Kill>& info) { return std::string(info.param.name); });
#endif  // !_WIN32

// ---------------------------------------------------------------------------
// Files that no run of ours made.

TEST(ForeignFiles, ANewFolderHoldingThemIsLeftAsItIs) {
  for (bool yes : {false, true}) {
    TempDir dir;
    SmallCollection(dir.File("txt_in"));
    WriteFile(dir.File("notes.txt"), "my own notes\r\n");
    WriteFile(dir.File("Page.HTML"), "<p>my page</p>\n");
    WriteFile(dir.File("shop.list"), "milk\n");
    WriteFile(dir.File("keep.log"), "not a run's\n");
    fs::create_directories(dir.File("docs"));
    WriteFile(dir.File("docs/inside.txt"), "in a subfolder\n");
    const auto before = Snapshot(dir.path());

    RunResult r = RunToEnd(yes ? Unattended(dir.path())
                               : std::vector<std::string>{"-C", dir.path()});
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_EQ(ListedNames(r.out),
              (std::vector<std::string>{"notes.txt", "Page.HTML", "shop.list"}))
        << r.out;
    EXPECT_EQ(r.out.find("Active code page"), std::string::npos) << r.out;
    EXPECT_EQ(Snapshot(dir.path()), before) << yes;
    EXPECT_EQ(ReadFile(dir.File("notes.txt")), "my own notes\r\n");
  }
}

TEST(ForeignFiles, MoreThanTenAreNamedTenAndCounted) {
  TempDir dir;
  SmallCollection(dir.File("txt_in"));
  std::vector<std::string> all;
  for (int i = 1; i <= 13; ++i) {
    std::string name = "n" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".txt";
    WriteFile(dir.File(name), "x");
    all.push_back(name);
  }
  const auto before = Snapshot(dir.path());
  RunResult r = RunToEnd(Unattended(dir.path()));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(ListedNames(r.out), std::vector<std::string>(all.begin(), all.begin() + 10))
      << r.out;
  EXPECT_NE(r.out.find("\r\n... and 3 more\r\n"), std::string::npos) << r.out;
  EXPECT_EQ(Snapshot(dir.path()), before);
}

// With the marker of an earlier run, the folder's files are a run's
// leftovers: they go, and the document base is that of a fresh folder.
TEST(ForeignFiles, AFolderUsedBeforeRunsAsToday) {
  TempDir dir;
  SmallCollection(dir.File("txt_in"));
  MarkAsUsed(dir.path());
  for (const char* name : {"notes.txt", "old.htm", "x.list", "check_01.txt"}) {
    WriteFile(dir.File(name), "<br>stale words of an earlier run\r\n");
  }
  WriteFile(dir.File("keep.log"), "x");
  const auto texts = Snapshot(dir.File("txt_in"));

  RunResult r = RunToEnd(Unattended(dir.path()));
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out.rfind("Active code page: 65001\r\n", 0), 0u) << r.out;
  EXPECT_EQ(ListDir(dir.path()),
            (std::vector<std::string>{kMarker, "dir_01.txt", "htm_out", "keep.log",
                                      "txt_in"}));
  EXPECT_EQ(Snapshot(dir.File("txt_in")), texts);
  EXPECT_EQ(Differences(Undisturbed(SmallCollection), MaskedDocumentBase(dir.File("htm_out"))),
            "");
}

// ---------------------------------------------------------------------------
// A byte-order mark at the start of a text.

TEST(ByteOrderMark, GivesTheDocumentBaseOfTheTextWithoutIt) {
  const std::string bom = "\xEF\xBB\xBF";
  auto make = [](const std::string& txt_in, const std::string& mark) {
    fs::create_directories(txt_in);
    WriteFile(txt_in + "/first.txt", mark + "zebra crossing here\r\nzebra again\r\n");
    WriteFile(txt_in + "/second.txt", "crossing the zebra\n");
    WriteFile(txt_in + "/blank.txt", mark);
  };
  TempDir plain, marked;
  make(plain.File("txt_in"), "");
  make(marked.File("txt_in"), bom);
  const auto texts = Snapshot(marked.File("txt_in"));
  RunResult a = RunToEnd(Unattended(plain.path()));
  RunResult b = RunToEnd(Unattended(marked.path()));
  ASSERT_EQ(a.status, 0) << a.out;
  ASSERT_EQ(b.status, 0) << b.out;

  auto want = MaskedDocumentBase(plain.File("htm_out"));
  auto got = MaskedDocumentBase(marked.File("htm_out"));
  EXPECT_EQ(Differences(want, got), "");
  // The first word has one entry, the word's: no page holds the mark.
  for (const auto& [name, text] : got) {
    EXPECT_EQ(text.find(bom), std::string::npos) << name;
  }
  EXPECT_NE(got["index.htm"].find("zebra"), std::string::npos);
  EXPECT_EQ(Snapshot(marked.File("txt_in")), texts);
  EXPECT_EQ(ReadFile(marked.File("txt_in/first.txt")).rfind(bom, 0), 0u);
}

}  // namespace
}  // namespace docbase_e2e
