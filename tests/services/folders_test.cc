// The folder helpers on real temporary program folders.
#include "services/folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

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

class FoldersTest : public ::testing::Test {
 protected:
  FoldersTest() : cwd_(dir_.path()) {}

  TempDir dir_;
  ScopedCwd cwd_;
};

TEST_F(FoldersTest, NonBlankLineCount) {
  struct Case {
    const char* bytes;
    long count;
  } cases[] = {
      {"", 0},
      {"   \r\n", 0},       // blanks only do not count
      {"\t\r\n", 1},        // a tab does
      {"a\r\n\r\n  b", 2},  // a last line without terminator counts
      {"x\ry\nz\r\n", 3},
  };
  for (const Case& c : cases) {
    WriteFile("count.txt", c.bytes);
    EXPECT_EQ(CountNonBlankLines("count.txt"), c.count) << c.bytes;
  }
  EXPECT_EQ(CountNonBlankLines("missing.txt"), 0);
}

TEST_F(FoldersTest, PresenceIsASubstringOfAListedName) {
  fs::create_directory("htm_out_2024");
  WriteFile("htm_in.txt", "a file with a dot is not listed by *.");
  for (PresenceListing l :
       {PresenceListing::kBareDir01, PresenceListing::kBareDirCur,
        PresenceListing::kFullDirCur}) {
    EXPECT_TRUE(FolderPresent("htm_out", l));
    EXPECT_FALSE(FolderPresent("htm_in", l));
  }
  EXPECT_TRUE(Exists("dir_01.txt"));
  EXPECT_TRUE(Exists("dir_cur.txt"));
}

TEST_F(FoldersTest, PathOfTheProgramFolderIsNoPresence) {
  fs::path prog = fs::path(dir_.path()) / "htm_in_htm_out" / "prog";
  fs::create_directories(prog);
  ScopedCwd in(prog.string());
  EXPECT_FALSE(FolderPresent("htm_in", PresenceListing::kFullDirCur));
  EXPECT_FALSE(FolderPresent("htm_out", PresenceListing::kFullDirCur));
}

TEST_F(FoldersTest, EmptyingKeepsSubfoldersAndLinkTargets) {
  TempDir outside;
  WriteFile(outside.File("t.txt"), "keep");
  fs::create_directories("w/sub");
  WriteFile("w/a.htm", "a");
  WriteFile("w/noext", "n");
#ifndef _WIN32  // links need extra rights on Windows
  fs::create_symlink(outside.File("t.txt"), "w/link.txt");
#endif
  EXPECT_TRUE(EmptyFolder("w").ok());
  EXPECT_EQ(ListDir("w"), std::vector<std::string>{"sub"});
  // Emptying a folder that is gone or empty is the interpreter's complaint
  // only, no failure.
  EXPECT_TRUE(EmptyFolder("w/sub").ok());
  EXPECT_TRUE(EmptyFolder("gone").ok());
  EXPECT_EQ(ReadFile(outside.File("t.txt")), "keep");
}

// A bare listing's names are deleted, lower-cased, whatever their letter
// case on disk; a name that is gone or a folder is passed over in both
// modes, and a listing that names itself is read whole first.
TEST_F(FoldersTest, ListedFileDeletion) {
  for (bool stop : {true, false}) {
    fs::create_directories("w/sub");
    WriteFile("w/A.txt", "a");
    WriteFile("w/b.htm", "b");
    WriteFile("w/keep.txt", "k");
    WriteFile("w/list.txt", "A.TXT\r\ngone.txt\r\n\r\nsub\r\nList.txt\r\nb.htm\r\n");
    EXPECT_TRUE(DeleteListedFiles("w", "w/list.txt", ListedAs::kName, stop).ok()) << stop;
    EXPECT_EQ(ListDir("w"), (std::vector<std::string>{"keep.txt", "sub"})) << stop;
    fs::remove_all("w");
  }
  // No listing, nothing deleted.
  WriteFile("c.txt", "c");
  EXPECT_TRUE(DeleteListedFiles("", "missing.txt", ListedAs::kName, true).ok());
  EXPECT_TRUE(Exists("c.txt"));
}

TEST_F(FoldersTest, FolderRemoval) {
  TempDir outside;
  WriteFile(outside.File("t.txt"), "keep");
  fs::create_directories(outside.File("d"));
  WriteFile(outside.File("d/inner.txt"), "keep too");

  fs::create_directories("gone");
  WriteFile("gone/Upper.HTM", "u");  // listed lower-cased, deleted all the same
#ifndef _WIN32  // links need extra rights on Windows
  fs::create_symlink(outside.File("t.txt"), "gone/link.txt");
  fs::create_directory_symlink(outside.File("d"), "gone/dirlink");
#endif
  RemoveFolderTree("gone");
  EXPECT_FALSE(Exists("gone"));

  fs::create_directories("stays/sub");
  WriteFile("stays/A.txt", "a");
  WriteFile("stays/sub/B.txt", "b");
  RemoveFolderTree("stays");
  // Every listed file is deleted; the subfolder keeps its parent.
  EXPECT_EQ(ListDir("stays"), std::vector<std::string>{"sub"});
  EXPECT_EQ(ListDir("stays/sub"), std::vector<std::string>{});

  EXPECT_EQ(ReadFile(outside.File("t.txt")), "keep");
  EXPECT_EQ(ReadFile(outside.File("d/inner.txt")), "keep too");
}

}  // namespace
}  // namespace docbase
