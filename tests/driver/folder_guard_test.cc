// Tests of the program folder's guard: which files count as files a run
// deletes, the lock on the marker, and the refusal of a folder that holds
// files no run of ours made.
#include "driver/folder_guard.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/console.h"
#include "test_util.h"

namespace docbase {
namespace {

namespace fs = std::filesystem;

using docbase_test::Exists;
using docbase_test::ListDir;
using docbase_test::ReadFile;
using docbase_test::ScopedCwd;
using docbase_test::TempDir;
using docbase_test::WriteFile;

// Only files directly in the working folder count. The cases show names ending in .txt or .list,
// or whose last extension starts with .htm, matched without regard to letter case. Names without a
// dot such as list and txt, zz.txt.bak, keep.log, a folder named folder.txt, and files inside
// subfolders are all left out.
TEST(FilesARunDeletes, OnlyTheProgramFoldersOwnFilesThatThePatternsMatch) {
  TempDir dir;
  for (const char* name :
       {"notes.txt", "Old.TXT", "page.HTML", "a.htm", "x.htmlish", "b.list",
        "a.htm.txt", "keep.log", "list", "txt", "readme", "zz.txt.bak"}) {
    WriteFile(dir.File(name), "x");
  }
  fs::create_directories(dir.File("folder.txt"));  // a folder is never deleted
  fs::create_directories(dir.File("sub"));
  WriteFile(dir.File("sub/inner.txt"), "x");
  // FilesARunDeletes lists the working folder, so the test changes into the temporary folder only
  // after filling it.
  ScopedCwd cwd(dir.path());
  // Letter case ignored, each name once, in listing order.
  EXPECT_EQ(FilesARunDeletes(),
            (std::vector<std::string>{"a.htm", "a.htm.txt", "b.list", "notes.txt",
                                      "Old.TXT", "page.HTML", "x.htmlish"}));
}

// The marker file is left out of the list even though it sits in the folder.
TEST(FilesARunDeletes, TheMarkerIsNoneOfThem) {
  TempDir dir;
  WriteFile(dir.File(std::string(kFolderMarker)), "x");
  ScopedCwd cwd(dir.path());
  EXPECT_EQ(FilesARunDeletes(), std::vector<std::string>{});
}

// The lock lasts as long as its FolderLock: while first lives, a second Take reports busy, and
// after that scope ends a new lock can be taken.
TEST(FolderLock, HeldUntilReleasedThenFreeAgain) {
  TempDir dir;
  ScopedCwd cwd(dir.path());
  std::string err;
  {
    FolderLock first;
    ASSERT_EQ(first.Take(&err), FolderLock::Outcome::kTaken) << err;
    FolderLock second;
    EXPECT_EQ(second.Take(&err), FolderLock::Outcome::kBusy);
  }
  FolderLock again;
  EXPECT_EQ(again.Take(&err), FolderLock::Outcome::kTaken) << err;
  // The marker holds its one line, written once.
  FolderLock busy;
  EXPECT_EQ(busy.Take(&err), FolderLock::Outcome::kBusy);
  std::string line = ReadFile(dir.File(std::string(kFolderMarker)));
  EXPECT_EQ(line.find("\r\n"), line.size() - 2) << line;
}

// The guard with a scripted console in a program folder of its own.
class GuardTest : public ::testing::Test {
 protected:
  // Each call makes a fresh scripted console fed with keys, so output from earlier calls is
  // dropped. The guard runs inside the program folder, and the working folder comes back when cwd
  // leaves scope after the call returns.
  Flow Guard(FolderLock* lock, bool yes = false, const std::string& keys = "") {
    console_ = std::make_unique<ScriptedConsole>(keys);
    state_.console = console_.get();
    state_.options.yes = yes;
    ScopedCwd cwd(dir_.path());
    return GuardProgramFolder(state_, lock);
  }

  // Splits the console output at each CR LF; a last piece without CR LF is still kept, and output
  // that ends in CR LF adds no empty line.
  std::vector<std::string> OutputLines() const {
    std::vector<std::string> lines;
    const std::string& out = console_->output();
    for (size_t at = 0; at < out.size();) {
      size_t end = out.find("\r\n", at);
      if (end == std::string::npos) end = out.size();
      lines.push_back(out.substr(at, end - at));
      at = end + 2;
    }
    return lines;
  }

  TempDir dir_;
  RunState state_;
  std::unique_ptr<ScriptedConsole> console_;
};

// A folder with no deletable files (keep.log and a subfolder do not count) is taken without a
// word: the .docbase marker appears, and lock holds the folder until it is destroyed at the end of
// the test.
TEST_F(GuardTest, ANewFolderWithoutSuchFilesIsMarkedAndLocked) {
  fs::create_directories(dir_.File("txt_in"));
  WriteFile(dir_.File("txt_in/a.txt"), "words\n");
  WriteFile(dir_.File("keep.log"), "x");
  FolderLock lock;
  Flow flow = Guard(&lock);
  EXPECT_FALSE(flow.ended);
  EXPECT_EQ(console_->output(), "");
  EXPECT_EQ(ListDir(dir_.path()),
            (std::vector<std::string>{".docbase", "keep.log", "txt_in"}));
  // A second guard while the first holds the lock: one line, exit 1.
  FolderLock second;
  // lock is still alive here, so this guard finds the folder busy.
  flow = Guard(&second);
  EXPECT_TRUE(flow.ended);
  EXPECT_EQ(flow.exit_code, kExitFailure);
  EXPECT_EQ(OutputLines(), std::vector<std::string>{
                               "Another docbase run is working in this folder; "
                               "this one ends."});
}

// When an unmarked folder holds files a run would delete, the guard lists them from the third
// output line in listing order and offers continue-and-end. Whether key 1 is pressed, no key comes
// or yes is given, the run ends with failure and the folder is left without a marker and with its
// files unchanged.
TEST_F(GuardTest, ANewFolderWithSuchFilesIsRefusedUnchanged) {
  for (const char* name : {"notes.txt", "b.list"}) WriteFile(dir_.File(name), "mine");
  struct Case {
    bool yes;
    const char* keys;
  } cases[] = {{false, "1"}, {false, ""}, {true, ""}};
  for (const Case& c : cases) {
    FolderLock lock;
    Flow flow = Guard(&lock, c.yes, c.keys);
    EXPECT_TRUE(flow.ended);
    EXPECT_EQ(flow.exit_code, kExitFailure);
    std::vector<std::string> lines = OutputLines();
    ASSERT_GE(lines.size(), 4u) << console_->output();
    EXPECT_EQ(lines[2], "b.list");
    EXPECT_EQ(lines[3], "notes.txt");
    EXPECT_NE(console_->output().find("<1> = continue and end\r\n"), std::string::npos);
    EXPECT_EQ(ListDir(dir_.path()), (std::vector<std::string>{"b.list", "notes.txt"}));
    EXPECT_EQ(ReadFile(dir_.File("notes.txt")), "mine");
  }
}

// A marker, even an empty one, lets the guard go on silently with files that would make it refuse
// an unmarked folder.
TEST_F(GuardTest, AFolderWithTheMarkerGoesOnWhateverItHolds) {
  WriteFile(dir_.File(".docbase"), "");
  for (const char* name : {"notes.txt", "old.htm", "x.list"}) WriteFile(dir_.File(name), "x");
  FolderLock lock;
  EXPECT_FALSE(Guard(&lock).ended);
  EXPECT_EQ(console_->output(), "");
}

}  // namespace
}  // namespace docbase
