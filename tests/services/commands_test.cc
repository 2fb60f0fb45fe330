// The command layer on real temporary folders: listings, wildcards, the
// failing commands that must change nothing, links that must not be
// followed, and the lookup of lower-cased names.
#include "services/commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/ascii.h"
#include "common/io.h"
#include "test_util.h"

namespace docbase {
namespace {

namespace fs = std::filesystem;
using docbase_test::Exists;
using docbase_test::ListDir;
using docbase_test::ReadCrlfLines;
using docbase_test::ReadFile;
using docbase_test::ScopedCwd;
using docbase_test::TempDir;
using docbase_test::WriteFile;

// Windows gives symbolic links only to users with extra rights, and its file
// systems keep one of two names that differ only in letter case: the cases
// that need either run on POSIX systems only.
#ifdef _WIN32
constexpr bool kPosixFileSystem = false;
#else
// Fixed at compile time: when false, every test that needs a link or two names differing only in
// letter case skips through GTEST_SKIP, the fixture makes no link, and WithLink drops the link
// from expected lists.
constexpr bool kPosixFileSystem = true;
#endif
constexpr const char* kNeedsPosix =
    "needs symbolic links or names that differ only in letter case";

// `names` (or paths) without the fixture's link where the fixture has none.
std::vector<std::string> WithLink(std::vector<std::string> names) {
  // Only the tail of each entry is checked, so a full path such as Cwd() + "/f/link.txt" in the
  // recursive case is dropped too; on POSIX the list comes back unchanged.
  if (!kPosixFileSystem) {
    std::erase_if(names, [](const std::string& n) {
      return n.ends_with("link.txt");
    });
  }
  return names;
}

// The table shows that matching ignores letter case ("A.TXT"), that the extension must end the
// name ("a.txt.bak" fails), that "*." takes only names without a dot (".hidden" fails), and that
// "*.*" and "f_01.*" also take a name with no dot at all.
TEST(WildcardMatchTest, Table) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.txt", "a.txt", true},
      {"*.txt", "A.TXT", true},
      {"*.txt", "a.txt.bak", false},
      {"*.txt", "notes .txt", true},
      {"*.txt", ".txt", true},
      {"*.txt", "atxt", false},
      {"*.htm*", "a.html", true},
      {"*.htm*", "a.htm.txt", true},
      {"*.htm*", "ahtm", false},
      {"page_*.htm", "PAGE_01.HTM", true},
      {"page_*.htm", "page_01.html", false},
      {"page_*.htm", "xpage_01.htm", false},
      {"*.", "htm_in", true},
      {"*.", "a.txt", false},
      {"*.", ".hidden", false},
      {"*.*", "noext", true},
      {"*.*", "a.b", true},
      {"check_*.txt", "check_01.txt", true},
      {"check_*.txt", "check.txt", false},
      {"?.txt", "a.txt", true},
      {"?.txt", "ab.txt", false},
      {"*", "anything at all", true},
      {"f_01.*", "f_01", true},
  };
  // The pattern and name are streamed on failure so a failing row can be told apart from the
  // others in the table.
  for (const Case& c : cases) {
    EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match)
        << c.pattern << " vs " << c.name;
  }
}

// Names are first compared lower-cased; bytes decide only when that ties. For "A.txt" against
// "a.txt" the lower-cased forms are equal, and 'A' (65) is below 'a' (97), so "A.txt" comes first.
TEST(ListingLessTest, LettersWithoutCaseThenBytes) {
  struct Case {
    const char* a;
    const char* b;
    bool less;
  } cases[] = {
      {"a.txt", "B.txt", true},  // letters compare without case
      {"B.txt", "a.txt", false},
      {"A.txt", "a.txt", true},  // equal but for case: byte order decides
      {"a.txt", "A.txt", false},
      {"ab", "abc", true},  // a prefix comes first
      {"_x", "ax", true},   // '_' (95) before 'a' (97) once lower-cased
      {"Zx", "_x", false},  // 'z' (122) after '_'
      {"a", "a", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ListingLess(c.a, c.b), c.less) << c.a << " < " << c.b;
  }
}

// An empty folder yields the bare name; any other folder is joined with the platform's preferred
// separator, so the expectation is built from fs::path::preferred_separator rather than a literal
// '/'.
TEST(JoinPathTest, EmptyFolderIsTheProgramFolder) {
  EXPECT_EQ(JoinPath("", "a.txt"), "a.txt");
  EXPECT_EQ(
      JoinPath("htm_out", "a.txt"),
      "htm_out" + std::string(1, fs::path::preferred_separator) + "a.txt");
}

// A program folder with a folder "f" that holds names in both letter cases,
// a name with blanks, a name without a dot, a hidden name, a subfolder and a
// link to a file outside the program folder (POSIX only).
class CommandsTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so dir_ and outside_ exist before cwd_ is built from
  // dir_'s path; every relative path below ("f/...") then lies inside dir_, while the link's
  // target stays in outside_, so tests can check it survives.
  CommandsTest() : cwd_(dir_.path()) {
    fs::create_directory("f");
    WriteFile("f/B.txt", "bee");
    WriteFile("f/a.txt", "a");
    WriteFile("f/c d.txt", "cd");
    WriteFile("f/noext", "n");
    WriteFile("f/.hidden.txt", "h");
    fs::create_directory("f/Sub");
    WriteFile("f/Sub/Deep.txt", "deep");
    WriteFile(outside_.File("target.txt"), "precious");
    // The link is made only where kPosixFileSystem holds; on other systems "f" has one entry
    // fewer.
    if (kPosixFileSystem) {
      fs::create_symlink(outside_.File("target.txt"), "f/link.txt");
    }
  }

  // Expected absolute paths are built from this, and the full listing's header is checked not to
  // contain it.
  std::string Cwd() const { return fs::current_path().string(); }

  TempDir dir_;
  TempDir outside_;
  ScopedCwd cwd_;
};

// The expected order follows ListingLess: ".hidden.txt" first because '.' (46) is below every
// letter, "a.txt" before "B.txt" without regard to case, and the folder "Sub" listed among the
// files; "*." keeps only names without a dot, including "Sub".
TEST_F(CommandsTest, BareListingsInListingOrder) {
  struct Case {
    const char* pattern;
    std::vector<std::string> lines;
  } cases[] = {
      {"*.*",
       WithLink({".hidden.txt", "a.txt", "B.txt", "c d.txt", "link.txt",
                 "noext", "Sub"})},
      {"*.txt",
       WithLink({".hidden.txt", "a.txt", "B.txt", "c d.txt", "link.txt"})},
      {"*.", {"noext", "Sub"}},
      {"*.htm", {}},
  };
  for (const Case& c : cases) {
    // Each call without append rewrites out.txt, so it holds only this pattern's names, and
    // "*.htm" leaves it empty rather than missing.
    EXPECT_TRUE(ListBare("f", c.pattern, "out.txt").ok());
    EXPECT_EQ(ReadCrlfLines("out.txt"), c.lines) << c.pattern;
  }
}

TEST_F(CommandsTest, BareListingAppendsAndNamesItself) {
  // With folder "" the program folder is listed, and the output file exists by the time the names
  // are read, so "dir_01.txt" is the only ".txt" name it finds, itself.
  EXPECT_TRUE(ListBare("", "*.txt", "dir_01.txt").ok());
  EXPECT_EQ(ReadCrlfLines("dir_01.txt"),
            std::vector<std::string>{"dir_01.txt"});
  // With append set, the second listing's "a.txt" follows the line already in the file.
  EXPECT_TRUE(ListBare("f", "a.*", "dir_01.txt", /*append=*/true).ok());
  EXPECT_EQ(ReadCrlfLines("dir_01.txt"),
            (std::vector<std::string>{"dir_01.txt", "a.txt"}));
}

TEST_F(CommandsTest, MissingFolderGivesAnEmptyListing) {
  // The old content must go: a missing folder still counts as success, and it leaves out.txt
  // present but empty.
  WriteFile("out.txt", "old\r\n");
  EXPECT_TRUE(ListBare("nowhere", "*.txt", "out.txt").ok());
  EXPECT_TRUE(Exists("out.txt"));
  EXPECT_EQ(ReadFile("out.txt"), "");
}

// A redirection into a folder that does not exist is a failed command: one
// complaint naming the listing, no folder made, and no failed write of a
// file of the run.
TEST_F(CommandsTest, ListingIntoMissingFolderWritesNothing) {
  // The recorded write error is cleared first, so the last check sees only what this listing
  // recorded.
  ClearWriteError();
  std::string listing =
      "nowhere" + std::string(1, fs::path::preferred_separator) + "out.txt";
  testing::internal::CaptureStderr();
  EXPECT_EQ(ListBare("f", "*.*", listing).cause(), FailureCause::kMissing);
  std::string err = testing::internal::GetCapturedStderr();
  // One newline in the captured standard error means exactly one complaint line.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("Cannot write " + listing), std::string::npos) << err;
  EXPECT_FALSE(Exists("nowhere"));
  EXPECT_EQ(WriteError(), "");
}

TEST_F(CommandsTest, FullListingNamesTheProgramNotThePath) {
  // This name must appear somewhere in the header lines in place of the current path.
  SetListedProgramName("www.site.org.exe");
  EXPECT_TRUE(ListFull("f", "", "full.txt").ok());
  std::vector<std::string> lines = ReadCrlfLines("full.txt");
  std::vector<std::string> names = WithLink(
      {".hidden.txt", "a.txt", "B.txt", "c d.txt", "link.txt", "noext", "Sub"});
  ASSERT_GT(lines.size(), names.size());
  size_t header = lines.size() - names.size();
  bool names_program = false;
  for (size_t i = 0; i < header; ++i) {
    EXPECT_EQ(lines[i].find(Cwd()), std::string::npos) << lines[i];
    if (lines[i].find("www.site.org.exe") != std::string::npos) {
      names_program = true;
    }
  }
  EXPECT_TRUE(names_program);
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& line = lines[header + i];
    ASSERT_GE(line.size(), names[i].size());
    // Only the end of each entry line is compared, because the columns before the name hold dates
    // and sizes that vary between runs.
    EXPECT_EQ(line.substr(line.size() - names[i].size()), names[i]);
  }
  EXPECT_NE(lines.back().find("<DIR>"), std::string::npos);  // Sub
  // Index header + 2 is "B.txt", the third name in listing order, and its three bytes "bee" put "
  // 3 " just before the name.
  EXPECT_NE(lines[header + 2].find(" 3 B.txt"), std::string::npos);  // size
}

// The recursive listing gives absolute paths, and each folder's own entries, "Sub" among them,
// come before the entries inside its subfolders.
TEST_F(CommandsTest, RecursiveListingHasAbsolutePathsFolderByFolder) {
  EXPECT_TRUE(ListRecursive("f", "rec.txt").ok());
  const char sep = fs::path::preferred_separator;
  std::string f = Cwd() + sep + "f" + sep;
  EXPECT_EQ(
      ReadCrlfLines("rec.txt"),
      WithLink({f + ".hidden.txt", f + "a.txt", f + "B.txt", f + "c d.txt",
                f + "link.txt", f + "noext", f + "Sub",
                f + "Sub" + sep + "Deep.txt"}));
}

TEST_F(CommandsTest, MakeFolderOnExistingFolderChangesNothing) {
  testing::internal::CaptureStderr();
  // An existing folder gives kExists with one line of complaint, and its contents stay in place.
  Status made = MakeFolder("f");
  EXPECT_FALSE(made.ok());
  EXPECT_EQ(made.cause(), FailureCause::kExists);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_TRUE(Exists("f/a.txt"));
  EXPECT_TRUE(MakeFolder("new").ok());
  EXPECT_TRUE(IsFolder("new"));
}

TEST_F(CommandsTest, RemoveFolderKeepsAFolderThatIsNotEmpty) {
  testing::internal::CaptureStderr();
  EXPECT_FALSE(RemoveFolder("f").ok());
  EXPECT_NE(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(Exists("f/Sub/Deep.txt"));
  fs::create_directory("empty");
  // "EMPTY" finds "empty" even on a file system that keeps letter case apart, so the name is
  // looked up without regard to case.
  EXPECT_TRUE(RemoveFolder("EMPTY").ok());  // found without regard to letter case
  EXPECT_FALSE(Exists("empty"));
}

TEST_F(CommandsTest, DeleteRemovesLinksButNotTheirTargetsNorFolders) {
  // Every file matching "*.*" goes, the hidden one and the link included; the subfolder, its own
  // file and the link's outside target all stay.
  EXPECT_TRUE(DeleteFiles("f", "*.*").ok());
  EXPECT_EQ(ListDir("f"), std::vector<std::string>{"Sub"});
  EXPECT_TRUE(Exists("f/Sub/Deep.txt"));
  EXPECT_EQ(ReadFile(outside_.File("target.txt")), "precious");
}

TEST_F(CommandsTest, DeleteOfNothingComplainsOnce) {
  testing::internal::CaptureStderr();
  Status deleted = DeleteFiles("f", "*.htm");
  EXPECT_EQ(deleted.cause(), FailureCause::kNoMatch);
  // Ignoring turns a failure whose cause is in the given list into success, so a delete that
  // matched nothing can be passed over.
  EXPECT_TRUE(deleted.Ignoring({FailureCause::kNoMatch}).ok());
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  testing::internal::CaptureStderr();
  EXPECT_TRUE(DeleteEachFile("f", "*.htm").ok());  // the loop is silent when nothing matches
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(CommandsTest, LowerCasedListedNamesStillOpen) {
  if (!kPosixFileSystem) GTEST_SKIP() << kNeedsPosix;
  struct Case {
    const char* given;
    const char* real;
  } cases[] = {
      {"f/b.txt", "f/B.txt"},
      {"F/SUB/deep.TXT", "f/Sub/Deep.txt"},
      {"f/a.txt", "f/a.txt"},
      {"f/missing.txt", "f/missing.txt"},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolveName(c.given), c.real);
  // DeleteFile goes through the same lookup, so the lower-cased "f/b.txt" removes the real
  // "f/B.txt".
  EXPECT_TRUE(DeleteFile("f/b.txt").ok());
  EXPECT_FALSE(Exists("f/B.txt"));
}

TEST_F(CommandsTest, ExactNamePreferredOverOtherCase) {
  if (!kPosixFileSystem) GTEST_SKIP() << kNeedsPosix;
  WriteFile("f/A.txt", "upper");
  // With both "a.txt" and "A.txt" present, each name given exactly resolves to itself.
  EXPECT_EQ(ResolveName("f/a.txt"), "f/a.txt");
  EXPECT_EQ(ResolveName("f/A.txt"), "f/A.txt");
  EXPECT_TRUE(DeleteFile("f/a.txt").ok());
  EXPECT_EQ(ResolveName("f/a.txt"), "f/A.txt");  // the other case, once alone
}

TEST_F(CommandsTest, LookupSeesFilesMadeAfterAnEarlierLookup) {
  if (!kPosixFileSystem) GTEST_SKIP() << kNeedsPosix;
  // The first lookup finds nothing and returns the name as given; the second must still see the
  // file made after it.
  EXPECT_EQ(ResolveName("f/new.txt"), "f/new.txt");
  WriteFile("f/NEW.txt", "x");
  EXPECT_EQ(ResolveName("f/new.txt"), "f/NEW.txt");
}

TEST_F(CommandsTest, LookupFollowsTheLayersOwnChanges) {
  if (!kPosixFileSystem) GTEST_SKIP() << kNeedsPosix;
  // Each step changes the folder through the layer right after a lookup,
  // so a stale lookup table would give a wrong or vanished name.
  EXPECT_EQ(ResolveName("f/b.txt"), "f/B.txt");
  // After the move, the old name no longer resolves to anything and comes back as given, while the
  // new name is found in any case.
  EXPECT_TRUE(MoveFileTo("f/b.txt", "f/Renamed.txt").ok());
  EXPECT_EQ(ResolveName("f/b.txt"), "f/b.txt");
  EXPECT_EQ(ResolveName("f/renamed.txt"), "f/Renamed.txt");

  WriteFile("f/X.txt", "upper");
  WriteFile("f/x.TXT", "mixed");
  // With "X.txt" and "x.TXT" present and no exact "x.txt", the lookup picks "X.txt"; once that is
  // deleted, the same given name reaches "x.TXT", so the second delete removes the other file.
  EXPECT_EQ(ResolveName("f/x.txt"), "f/X.txt");
  EXPECT_TRUE(DeleteFile("f/x.txt").ok());
  EXPECT_EQ(ResolveName("f/x.txt"), "f/x.TXT");
  EXPECT_TRUE(DeleteFile("f/x.txt").ok());
  EXPECT_FALSE(Exists("f/X.txt") || Exists("f/x.TXT"));

  EXPECT_TRUE(MoveFileTo("f/renamed.txt", "f/Sub/Moved.txt").ok());
  EXPECT_EQ(ResolveName("f/sub/moved.txt"), "f/Sub/Moved.txt");
  EXPECT_TRUE(CopyFileTo("f/sub/moved.txt", "f/Copied.txt").ok());
  EXPECT_EQ(ResolveName("f/copied.txt"), "f/Copied.txt");
  EXPECT_TRUE(MakeFolder("f/NewDir").ok());
  EXPECT_EQ(ResolveName("f/newdir"), "f/NewDir");
}

// Copying to "dest/a.txt" overwrites the existing "A.TXT" in place instead of adding a second
// entry that differs only in case.
TEST_F(CommandsTest, CopyReplacesAnExistingName) {
  fs::create_directory("dest");
  WriteFile("dest/A.TXT", "old");
  EXPECT_TRUE(CopyFileTo("f/a.txt", "dest/a.txt").ok());
  EXPECT_EQ(ListDir("dest"), std::vector<std::string>{"A.TXT"});
  EXPECT_EQ(ReadFile("dest/A.TXT"), "a");

  WriteFile("copy.txt", "old");
  EXPECT_TRUE(CopyFileTo("f/c d.txt", "copy.txt").ok());
  EXPECT_EQ(ReadFile("copy.txt"), "cd");
}

// The destination is a link to the outside file; after the copy it reads "a" while the outside
// target still reads "precious".
TEST_F(CommandsTest, CopyNeverWritesThroughALink) {
  if (!kPosixFileSystem) GTEST_SKIP() << kNeedsPosix;
  fs::create_directory("dest");
  fs::create_symlink(outside_.File("target.txt"), "dest/a.txt");
  EXPECT_TRUE(CopyFileTo("f/a.txt", "dest/a.txt").ok());
  EXPECT_EQ(ReadFile(outside_.File("target.txt")), "precious");
  EXPECT_EQ(ReadFile("dest/a.txt"), "a");
}

// A copy that cannot be made would lose a file of the run: it is recorded
// as a failed write, which ends the run with the file's name.
TEST_F(CommandsTest, FailedCopyIsAFailedWrite) {
  ClearWriteError();
  EXPECT_EQ(CopyFileTo("f/a.txt", "missing/a.txt").cause(), FailureCause::kMissing);
  // rfind with position 0 tests that the message starts with this text; what follows is the
  // system's reason.
  EXPECT_EQ(WriteError().rfind("cannot write missing/a.txt: ", 0), 0u) << WriteError();
  ClearWriteError();
#ifdef __linux__
  // A disk that is full: the cause is named, not a vague I/O error.
  EXPECT_EQ(CopyFileTo("f/a.txt", "/dev/full").cause(), FailureCause::kNoRoom);
  EXPECT_EQ(WriteError(), "cannot write /dev/full: No space left on device");
  ClearWriteError();
#endif
  // A copy that succeeds records no write error.
  EXPECT_TRUE(CopyFileTo("f/a.txt", "copy.txt").ok());
  EXPECT_EQ(WriteError(), "");
}

TEST_F(CommandsTest, MoveReplacesTheTarget) {
  WriteFile("dst.txt", "old");
  EXPECT_TRUE(MoveFileTo("f/a.txt", "dst.txt").ok());
  EXPECT_FALSE(Exists("f/a.txt"));
  EXPECT_EQ(ReadFile("dst.txt"), "a");
}

TEST_F(CommandsTest, DeleteListedFileStaysInsideItsFolder) {
  const char sep = fs::path::preferred_separator;
  std::string f = AsciiLower(Cwd() + sep + "f" + sep);
  // The listed path is absolute and lower-cased; it is resolved case-insensitively inside "f", so
  // "b.txt" removes "f/B.txt".
  EXPECT_TRUE(DeleteListedFile("f", f + "b.txt").ok());
  EXPECT_FALSE(Exists("f/B.txt"));
  EXPECT_TRUE(DeleteListedFile("f", f + "sub").ok());  // a folder is left to rd
  EXPECT_TRUE(Exists("f/Sub"));
  Status link_deleted = DeleteListedFile("f", f + "link.txt");
  // Without the link (non-POSIX) the name matches nothing and the call fails; on POSIX only the
  // link is removed, not its target.
  EXPECT_EQ(link_deleted.ok(), kPosixFileSystem);  // the fixture's link, POSIX only
  EXPECT_FALSE(Exists("f/link.txt"));
  EXPECT_EQ(ReadFile(outside_.File("target.txt")), "precious");

  WriteFile("keep.txt", "k");
  // A file in the program folder, a ".." path leading out of "f", and the outside target are all
  // refused, and each file is left in place.
  EXPECT_FALSE(DeleteListedFile("f", AsciiLower(Cwd()) + sep + "keep.txt").ok());
  EXPECT_FALSE(DeleteListedFile("f", f + ".." + sep + "keep.txt").ok());
  EXPECT_FALSE(DeleteListedFile("f", outside_.File("target.txt")).ok());
  EXPECT_TRUE(Exists("keep.txt"));
  EXPECT_TRUE(Exists(outside_.File("target.txt")));
}

TEST_F(CommandsTest, FindAndFindstrKeepTheExeLines) {
  WriteFile("check_01.txt", "one.EXE\r\nnone\r\nx.exe y\r\n");
  // Lines containing ".exe" in any case are kept and "none" is dropped; with true, a line of
  // dashes and the upper-cased file name comes first, and with false only the lines themselves are
  // written.
  EXPECT_TRUE(FindExe("check_01.txt", "check_02.txt", true).ok());
  EXPECT_EQ(ReadCrlfLines("check_02.txt"),
            (std::vector<std::string>{"---------- CHECK_01.TXT", "one.EXE",
                                      "x.exe y"}));
  EXPECT_TRUE(FindExe("check_01.txt", "check_02.txt", false).ok());
  EXPECT_EQ(ReadCrlfLines("check_02.txt"),
            (std::vector<std::string>{"one.EXE", "x.exe y"}));
}

TEST_F(CommandsTest, SortWithAndWithoutCase) {
  WriteFile("in.txt", "b\nA\na\nB\n");
  // Without case folding the lines are in byte order, so capitals (65–90) come before small
  // letters (97–122).
  EXPECT_TRUE(SortFile("in.txt", "plain.txt", false).ok());
  EXPECT_EQ(ReadCrlfLines("plain.txt"),
            (std::vector<std::string>{"A", "B", "a", "b"}));
  // With folding, "b" came before "B" in the input yet follows it here, so lines that are equal
  // once folded are ordered by their bytes, not kept in input order.
  EXPECT_TRUE(SortFile("in.txt", "folded.txt", true).ok());
  EXPECT_EQ(ReadCrlfLines("folded.txt"),
            (std::vector<std::string>{"A", "a", "B", "b"}));
}

TEST_F(CommandsTest, CurrentDirectoryAsOneLine) {
  // The file holds the absolute current folder and one CRLF, nothing else.
  EXPECT_TRUE(WriteCurrentDir("key.select.txt").ok());
  EXPECT_EQ(ReadFile("key.select.txt"), Cwd() + "\r\n");
}

}  // namespace
}  // namespace docbase
