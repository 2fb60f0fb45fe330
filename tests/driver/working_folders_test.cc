// Tool checks and working folders on real temporary program folders.
#include "driver/working_folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "services/console.h"
#include "services/folders.h"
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

class WorkingFoldersTest : public ::testing::Test {
 protected:
  // Entering the temporary folder makes every relative name below, such as "txt_in", resolve
  // inside it.
  WorkingFoldersTest() : cwd_(dir_.path()) {}

  Flow RunChecks(const std::string& keys) {
    console_ = std::make_unique<ScriptedConsole>(keys);
    state_ = RunState();
    state_.console = console_.get();
    return RunToolChecksAndFolders(state_);
  }
  bool Shown(const std::string& line) const {
    // Unlike LineCount in the startup tests, this needs a line break on both sides, so a line at
    // the very start of the output is not found.
    return console_->output().find("\r\n" + line + "\r\n") != std::string::npos;
  }

  TempDir dir_;
  ScopedCwd cwd_;
  std::unique_ptr<ScriptedConsole> console_;
  RunState state_;
};

#ifndef _WIN32  // links need extra rights on Windows
// A working folder that is a symbolic link is removed as a link and made
// anew; what it pointed to is never emptied, written or read.
TEST_F(WorkingFoldersTest, WorkingFoldersThatAreLinksAreRemovedAsLinks) {
  // Each of the four working folders is a link to a folder outside that holds "keep.txt" and
  // "sub", so any write through a link would show up there.
  TempDir outside;
  fs::create_directory("txt_in");
  WriteFile("txt_in/a.txt", "a");
  for (const char* folder : {"htm_out", "htm_in", "txt_wrk", "htm_wrk"}) {
    fs::create_directories(outside.File(folder) + "/sub");
    WriteFile(outside.File(folder) + "/keep.txt", "keep");
    fs::create_symlink(outside.File(folder), folder);
  }
  EXPECT_FALSE(RunChecks("").ended) << console_->output();
  for (const char* folder : {"htm_in", "txt_wrk", "htm_wrk"}) {
    // symlink_status reports a plain folder, so the link was replaced by a new, empty real folder.
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(folder))) << folder;
    EXPECT_EQ(ListDir(folder), std::vector<std::string>{}) << folder;
  }
  EXPECT_FALSE(Exists("htm_out"));  // emptied: the link is gone
  for (const char* folder : {"htm_out", "htm_in", "txt_wrk", "htm_wrk"}) {
    EXPECT_EQ(ListDir(outside.File(folder)), (std::vector<std::string>{"keep.txt", "sub"}))
        << folder;
  }
  // was_link starts as true, so the false seen afterwards must have been written by the call,
  // which here meets a real folder.
  bool was_link = true;
  EXPECT_TRUE(RemoveFolderLink("txt_wrk", &was_link).ok());
  EXPECT_FALSE(was_link);
}
#endif

// The "txt_in" folder holds two texts whose ".txt" ending differs in letter case, plus a ".md"
// file. Only the two texts are counted, and all three are left in place. The stale files go from
// "htm_out", "htm_in" and "txt_wrk", but the subfolder of "htm_out" stays, and "htm_wrk" is made
// though it did not exist.
TEST_F(WorkingFoldersTest, ChecksPassAndPrepareTheFolders) {
  fs::create_directories("txt_in");
  WriteFile("txt_in/A.TXT", "a");
  WriteFile("txt_in/B.Txt", "b");
  WriteFile("txt_in/readme.md", "not a text");
  fs::create_directories("htm_out/keep_sub");
  WriteFile("htm_out/old.htm", "old");
  fs::create_directories("txt_wrk");
  WriteFile("txt_wrk/old.txt", "old");
  fs::create_directories("htm_in");
  WriteFile("htm_in/old.htm", "old");

  Flow flow = RunChecks("");
  EXPECT_FALSE(flow.ended) << console_->output();
  EXPECT_EQ(state_.input_files, 2);
  EXPECT_EQ(
      console_->output().rfind(
          "---------------------------\r\n"
          "Checking the accessibility of some urgently needed programs:\r\n"
          "cmd.exe, find.exe, findstr.exe, sort.exe\r\n"
          "cmd\r\nfind\r\nfindstr\r\nsort\r\n\r\n",
          0),
      0u);
  EXPECT_EQ(ListDir("htm_out"), std::vector<std::string>{"keep_sub"});
  EXPECT_EQ(ListDir("htm_in"), std::vector<std::string>{});
  EXPECT_EQ(ListDir("txt_wrk"), std::vector<std::string>{});
  EXPECT_EQ(ListDir("htm_wrk"), std::vector<std::string>{});
  EXPECT_EQ(ListDir("txt_in").size(), 3u);
}

// The old file in "htm_in" is removed, but a subfolder there neither blocks the run nor gets
// removed.
TEST_F(WorkingFoldersTest, HtmInHoldingASubfolderStaysAndPasses) {
  fs::create_directories("txt_in");
  WriteFile("txt_in/a.txt", "a");
  fs::create_directories("htm_in/sub");
  WriteFile("htm_in/old.htm", "old");
  Flow flow = RunChecks("");
  EXPECT_FALSE(flow.ended) << console_->output();
  EXPECT_EQ(ListDir("htm_in"), std::vector<std::string>{"sub"});
}

TEST_F(WorkingFoldersTest, NoTextToIndex) {
  struct Case {
    const char* name;
    std::vector<std::string> files;
  } cases[] = {
      {"missing txt_in", {}},
      {"txt_in without texts", {"txt_in/a.md"}},
  };
  for (const Case& c : cases) {
    // Removing "txt_in" first gives each case its own start, whatever the earlier case wrote.
    fs::remove_all("txt_in");
    if (!c.files.empty()) fs::create_directory("txt_in");
    for (const std::string& f : c.files) WriteFile(f, "x");
    // Both keys are read, two polls, before the run ends with code 1 at the "continue and end"
    // prompt. "txt_wrk" is never made, so this path stops before any working folder is prepared.
    Flow flow = RunChecks("21");
    EXPECT_TRUE(flow.ended) << c.name;
    EXPECT_EQ(flow.exit_code, 1) << c.name;
    EXPECT_TRUE(
        Shown("----------------------------\r\nSubfolder txt_in is empty"
              "\r\n\r\n<1> = continue and end"))
        << c.name;
    EXPECT_EQ(console_->polls(), 2u) << c.name;
    EXPECT_FALSE(Exists("txt_wrk")) << c.name;
  }
}

TEST_F(WorkingFoldersTest, StaleFileRemoval) {
  for (const char* f :
       {"a.htm", "b.HTML", "c.list", "d.txt", "E.TXT", "keep.log", "noext",
        "txt_in/x.txt", "htm_out/p.htm", "htm_out/Q.HTM"}) {
    // Top-level names have an empty parent path, so "." is passed instead; creating a folder that
    // already exists is no error.
    fs::create_directories(fs::path(f).parent_path().empty()
                               ? fs::path(".")
                               : fs::path(f).parent_path());
    WriteFile(f, "x");
  }
  RunState state;
  EXPECT_FALSE(RemoveStaleFiles(state).ended);
  std::vector<std::string> left = ListDir(".");
  // The files ending in .htm, .html, .list or .txt, in any letter case, are gone from the program
  // folder, together with "htm_out". "txt_in" keeps its text, and "dir_01.txt" is present
  // afterwards though nothing here wrote it.
  EXPECT_EQ(left, (std::vector<std::string>{"dir_01.txt", "keep.log", "noext",
                                            "txt_in"}));
  EXPECT_EQ(ListDir("txt_in"), std::vector<std::string>{"x.txt"});
}

TEST_F(WorkingFoldersTest, FinalFolderCheckMakesBothFolders) {
  // Only the console is set on the default state, and neither folder exists beforehand; the check
  // makes both and lets the run go on.
  console_ = std::make_unique<ScriptedConsole>("");
  state_.console = console_.get();
  EXPECT_FALSE(CheckFinalFolders(state_).ended);
  EXPECT_TRUE(fs::is_directory("htm_in"));
  EXPECT_TRUE(fs::is_directory("htm_out"));
}

}  // namespace
}  // namespace docbase
