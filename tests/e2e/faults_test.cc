// The real executable under faults: a disk that fills up, texts that cannot
// be read, a read-only htm_out, the leftovers of an interrupted run,
// symbolic links that point out of the program folder, and SIGINT or SIGTERM
// in the middle of a run. A failure ends the run with a message naming the
// file and status 1; txt_in and everything outside the program folder stay
// as they were; and the next run gives the document base that an
// undisturbed run gives.
//
// The faults are made with POSIX means (a full disk mounted as tmpfs, file
// modes, symbolic links, signals, a pseudo-terminal): POSIX systems only.
#ifndef _WIN32
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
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

void SmallCollection(const std::string& txt_in) { MakeTexts(txt_in, 5, 40, 150); }
void LargerCollection(const std::string& txt_in) { MakeTexts(txt_in, 120, 60, 3000); }

// A run that must complete and give the reference document base.
void ExpectCompleteRun(const std::string& prog, void (*make)(const std::string&)) {
  RunResult r = RunToEnd(Unattended(prog));
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(Differences(Undisturbed(make), MaskedDocumentBase(prog + "/htm_out")), "");
}

// The file that the line "The run stopped: cannot <verb> <file>: <reason>"
// names; empty when there is no such line.
std::string StoppedAt(const RunResult& r, const std::string& reason) {
  const std::string start = "The run stopped: cannot ";
  size_t at = r.out.find(start);
  if (at == std::string::npos) return "";
  at += start.size();
  size_t end = r.out.find("\r\n", at);
  std::string line = r.out.substr(at, end == std::string::npos ? end : end - at);
  for (const std::string verb : {"create ", "write ", "copy "}) {
    std::string suffix = ": " + reason;
    if (line.rfind(verb, 0) == 0 && line.size() > verb.size() + suffix.size() &&
        line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0) {
      return line.substr(verb.size(), line.size() - verb.size() - suffix.size());
    }
  }
  return "";
}

// The line after "The run stopped: ...", or "" when there is none.
std::string AdviceLine(const RunResult& r) {
  size_t at = r.out.find("The run stopped: ");
  if (at == std::string::npos) return "";
  size_t from = r.out.find("\r\n", at);
  if (from == std::string::npos) return "";
  from += 2;
  size_t end = r.out.find("\r\n", from);
  return r.out.substr(from, end == std::string::npos ? end : end - from);
}

// A tmpfs mounted on `path` for the lifetime of the object.
class Tmpfs {
 public:
  Tmpfs(const std::string& path, const std::string& options, unsigned long flags = 0)
      : path_(path) {
    fs::create_directories(path);
    if (mount("tmpfs", path.c_str(), "tmpfs", flags, options.c_str()) == 0) {
      mounted_ = true;
    } else {
      error_ = std::strerror(errno);
    }
  }
  ~Tmpfs() { Unmount(); }
  bool mounted() const { return mounted_; }
  const std::string& error() const { return error_; }
  bool Remount(const std::string& options) {
    return mount("tmpfs", path_.c_str(), "tmpfs", MS_REMOUNT, options.c_str()) == 0;
  }
  void Unmount() {
    if (mounted_) umount2(path_.c_str(), MNT_DETACH);
    mounted_ = false;
  }

 private:
  std::string path_;
  bool mounted_ = false;
  std::string error_;
};

// Mounting a tmpfs needs root's rights: without them a test that needs one
// is skipped. Run as root, every fault must be made, so there a refused mount
// (a container without the right to mount, say) fails the test.
#define SKIP_OR_FAIL_WITHOUT(tmpfs)                                      \
  do {                                                                   \
    if ((tmpfs).mounted()) break;                                        \
    if (geteuid() == 0) {                                                \
      FAIL() << "root cannot mount a tmpfs here: " << (tmpfs).error();   \
    }                                                                    \
    GTEST_SKIP() << "cannot mount a tmpfs here: " << (tmpfs).error();    \
  } while (0)

// ---------------------------------------------------------------------------
// A disk that fills up.

struct DiskLimit {
  const char* name;
  const char* options;  // tmpfs options of the full disk
};

void PrintTo(const DiskLimit& limit, std::ostream* os) { *os << limit.name; }

class DiskFullTest : public testing::TestWithParam<DiskLimit> {};

// The small collection's run needs about 1.5 MB and 100 files at its peak;
// each limit lets it fail at another place (named after where it failed
// when the test was written).
TEST_P(DiskFullTest, StopsNamingTheFileAndTheNextRunCompletes) {
  TempDir dir;
  std::string prog = dir.File("prog");
  Tmpfs disk(prog, GetParam().options);
  SKIP_OR_FAIL_WITHOUT(disk);
  SmallCollection(prog + "/txt_in");
  const auto texts = Snapshot(prog + "/txt_in");

  RunResult full = RunToEnd(Unattended(prog));
  EXPECT_EQ(full.status, 1) << full.out << full.err;
  EXPECT_NE(StoppedAt(full, "No space left on device"), "") << full.out;
  EXPECT_EQ(AdviceLine(full), "Free some room on the disk, then start the program again.");
  EXPECT_FALSE(full.Says("processed 100%"));
  EXPECT_EQ(Snapshot(prog + "/txt_in"), texts);

  ASSERT_TRUE(disk.Remount("size=64m,nr_inodes=100000"));
  ExpectCompleteRun(prog, SmallCollection);
  EXPECT_EQ(Snapshot(prog + "/txt_in"), texts);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, DiskFullTest,
    testing::Values(DiskLimit{"FullAtTheToolChecks", "size=20k"},
                    DiskLimit{"FullWhilePagesAreMade", "size=80k"},
                    DiskLimit{"FullWhileWordsAreCut", "size=200k"},
                    DiskLimit{"FullWhileWordsAreSorted", "size=1m"},
                    DiskLimit{"FullWhileIndexPagesAreWritten", "size=300k"},
                    DiskLimit{"FullWhileSearchPagesAreWritten", "size=700k"},
                    DiskLimit{"FullWhilePagesAreRendered", "size=900k"},
                    DiskLimit{"OutOfFileEntries", "size=64m,nr_inodes=25"}),
    [](const testing::TestParamInfo<DiskLimit>& info) {
      return std::string(info.param.name);
    });

// A document base that does not fit into htm_out: the run stops naming the
// page it could not write there, deletes nothing of its working files (the
// numbered pages stay in the page store), and the next run completes.
TEST(FullHtmOutTest, KeepsThePagesItCouldNotPublish) {
  TempDir dir;
  SmallCollection(dir.File("txt_in"));
  Tmpfs htm_out(dir.File("htm_out"), "size=64k");
  SKIP_OR_FAIL_WITHOUT(htm_out);
  const auto texts = Snapshot(dir.File("txt_in"));

  RunResult r = RunToEnd(Unattended(dir.path()));
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  std::string file = StoppedAt(r, "No space left on device");
  EXPECT_EQ(file.rfind("htm_out/", 0), 0u) << r.out;
  EXPECT_FALSE(r.Says("processed 100%"));
  EXPECT_EQ(Snapshot(dir.File("txt_in")), texts);
  EXPECT_TRUE(fs::is_regular_file(dir.File("wrd_24/pages.bin")));
  EXPECT_TRUE(fs::is_regular_file(dir.File("wrd_24/occurrences.bin")));

  htm_out.Unmount();
  ExpectCompleteRun(dir.path(), SmallCollection);
}

// ---------------------------------------------------------------------------
// Texts that cannot be read, even by root: a link to nothing, a named pipe
// (opening it would wait for a writer forever), a link to a file whose
// reading fails with an I/O error and a link to a write-only kernel
// attribute, which not even root may open for reading. Each still gets its
// page, empty, and a console line that names it. A folder named like a text
// is no text.

// A write-only attribute of the running kernel that cannot be opened for
// reading here, or "".
std::string WriteOnlyKernelFile() {
  for (const char* path : {"/sys/bus/pci/rescan", "/sys/class/zram-control/hot_remove"}) {
    int fd = open(path, O_RDONLY);
    if (fd >= 0) {
      close(fd);
    } else if (errno == EACCES || errno == EPERM) {
      return path;
    }
  }
  return "";
}

TEST(UnreadableTextTest, GetsAnEmptyPageAndALineNamingIt) {
  TempDir dir;
  std::string txt_in = dir.File("txt_in");
  fs::create_directories(txt_in);
  WriteFile(txt_in + "/good.txt", "readable words here\n");
  fs::create_symlink("gone/nowhere.txt", txt_in + "/dangling.txt");
  ASSERT_EQ(mkfifo((txt_in + "/pipe.txt").c_str(), 0644), 0);
  std::vector<std::string> unreadable = {"dangling.txt", "pipe.txt"};
  // Reading /proc/self/mem from its start fails with EIO.
  if (Exists("/proc/self/mem")) {
    fs::create_symlink("/proc/self/mem", txt_in + "/memory.txt");
    unreadable.push_back("memory.txt");
  }
  std::string write_only = WriteOnlyKernelFile();
  if (!write_only.empty()) {
    fs::create_symlink(write_only, txt_in + "/write_only.txt");
    unreadable.push_back("write_only.txt");
  }
  fs::create_directory(txt_in + "/folder.txt");
  const auto before = Snapshot(txt_in);

  RunResult r = RunToEnd(Unattended(dir.path()));

  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(NumberedPages(dir.File("htm_out")), 2 + unreadable.size());
  for (const std::string& name : unreadable) {
    EXPECT_TRUE(r.Says("\r\ncannot read txt_in/" + name + ": ")) << name << "\n" << r.out;
  }
  EXPECT_FALSE(r.Says("good.txt:"));
  EXPECT_EQ(Snapshot(txt_in), before);
}

// ---------------------------------------------------------------------------
// A read-only htm_out: a read-only file system, which root cannot write
// either.

TEST(ReadOnlyHtmOutTest, StopsNamingTheFileAndTheNextRunCompletes) {
  TempDir dir;
  SmallCollection(dir.File("txt_in"));
  Tmpfs htm_out(dir.File("htm_out"), "size=1m", MS_RDONLY);
  SKIP_OR_FAIL_WITHOUT(htm_out);
  const auto texts = Snapshot(dir.File("txt_in"));

  RunResult r = RunToEnd(Unattended(dir.path()));
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_EQ(StoppedAt(r, "Read-only file system").rfind("htm_out/", 0), 0u) << r.out;
  EXPECT_EQ(AdviceLine(r), "Fix the folder's rights so that the program may write there, "
                           "then start the program again.");
  EXPECT_EQ(Snapshot(dir.File("txt_in")), texts);

  htm_out.Unmount();
  ExpectCompleteRun(dir.path(), SmallCollection);
}

// ---------------------------------------------------------------------------
// Failures that once went unnoticed: each ends the run with 1, a line that
// names the file and the cause, and advice that fits the cause; no page of
// the run is deleted, and txt_in stays as it was.

// The file `path` with its date and time lines masked, as a document base's.
std::string MaskedPage(const std::string& path) {
  TempDir copy;
  fs::copy_file(path, copy.File("page"));
  auto masked = MaskedDocumentBase(copy.path());
  return masked.count("page") ? masked["page"] : "";
}

// A folder in htm_out named like a page of the document base: emptying
// htm_out keeps subfolders, so the page cannot be moved there. The run used
// to say it was done with no all-words index in the document base, and to
// delete the page with the working files.
TEST(UnnoticedFailureTest, FolderNamedLikeAPageInHtmOut) {
  TempDir dir;
  SmallCollection(dir.File("txt_in"));
  ASSERT_EQ(RunToEnd(Unattended(dir.path())).status, 0);  // a folder runs have used
  fs::remove(dir.File("htm_out/index.htm"));
  fs::create_directories(dir.File("htm_out/index.htm/notes"));
  const auto texts = Snapshot(dir.File("txt_in"));

  RunResult r = RunToEnd(Unattended(dir.path()));
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_TRUE(r.Says("\r\nThe run stopped: cannot move index.htm to " +
                     std::string("htm_out") + static_cast<char>(fs::path::preferred_separator) +
                     "index.htm: a folder has that name\r\n"))
      << r.out;
  EXPECT_EQ(AdviceLine(r), "A folder has the name of a file the run needs: move the "
                           "folder away, then start the program again.");
  EXPECT_FALSE(r.Says("Indexing is done."));
  // The page is kept whole where it was made.
  ASSERT_TRUE(fs::is_regular_file(dir.File("index.htm")));
  EXPECT_EQ(MaskedPage(dir.File("index.htm")), Undisturbed(SmallCollection).at("index.htm"));
  EXPECT_EQ(Snapshot(dir.File("txt_in")), texts);

  fs::remove_all(dir.File("htm_out/index.htm"));
  ExpectCompleteRun(dir.path(), SmallCollection);
}

// The numbered pages live in the run's page store, not in the program
// folder: a folder named like a numbered page there is no page. It is
// named once as a file the run could not delete, and the run completes with
// the undisturbed document base.
TEST(UnnoticedFailureTest, AFolderNamedLikeANumberedPageIsNoPage) {
  TempDir dir;
  SmallCollection(dir.File("txt_in"));
  ASSERT_EQ(RunToEnd(Unattended(dir.path())).status, 0);
  fs::create_directory(dir.File("page_5.htm"));
  const auto texts = Snapshot(dir.File("txt_in"));

  RunResult r = RunToEnd(Unattended(dir.path()));
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.err.find("Cannot delete page_5.htm: it is a folder."), std::string::npos) << r.err;
  EXPECT_EQ(Differences(Undisturbed(SmallCollection), MaskedDocumentBase(dir.File("htm_out"))),
            "");
  EXPECT_EQ(Snapshot(dir.File("txt_in")), texts);
}

// A text whose name has the most bytes a name may have: no working copy of
// its page needs a longer name, so it gets its page like any other.
TEST(UnnoticedFailureTest, TheLongestTextNameGetsItsPage) {
  TempDir dir;
  std::string stem(251, 'n');
  SmallCollection(dir.File("txt_in"));
  WriteFile(dir.File("txt_in/" + stem + ".txt"), "words of a long name\n");
  const auto texts = Snapshot(dir.File("txt_in"));

  RunResult r = RunToEnd(Unattended(dir.path()));
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(r.Says("processed 100%"));
  // The text's own page: its title names the page, its words are spans.
  int found = 0;
  for (const std::string& name : ListDir(dir.File("htm_out"))) {
    if (name.rfind("page_", 0) != 0) continue;
    std::string page = ReadFile(dir.File("htm_out/" + name));
    found += page.find(stem + ".htm") != std::string::npos &&
             page.find(">words</span>") != std::string::npos;
  }
  EXPECT_EQ(found, 1);
  EXPECT_EQ(Snapshot(dir.File("txt_in")), texts);
}

// ---------------------------------------------------------------------------
// What an interrupted run leaves: every working file and folder of a run,
// plus stale files of an earlier, larger collection in each of them.

TEST(LeftoversTest, NextRunGivesTheSameDocumentBase) {
  TempDir dir;
  std::string prog = dir.path();
  SmallCollection(prog + "/txt_in");
  RunResult kept = RunToEnd({"-C", prog, "--yes", "--address", "", "--keep-work"});
  ASSERT_EQ(kept.status, 0) << kept.out;
  ASSERT_TRUE(fs::is_directory(prog + "/wrd_24"));
  for (const char* stale :
       {"txt_wrk/zz old.txt", "htm_wrk/zz_old.htm", "htm_in/zz_old.htm",
        "htm_ndx/htm_in/zz_old.htm", "wrd_24/wrd_24_9.txt", "page_999.htm",
        "page_999_02.htm", "i_9.htm", "s_9.htm", "file_s_77.txt", "sort_output.txt",
        "wide_columns.txt", "htm_out/page_999.htm", "htm_out/i_9.htm", "htm_out/s_9.htm",
        "htm_out/notes.txt"}) {
    WriteFile(prog + "/" + stale, "<br>stale words of an earlier run\r\n");
  }
  fs::create_directories(prog + "/txt_wrk/sub");
  WriteFile(prog + "/txt_wrk/sub/inner.txt", "inner words\r\n");
  const auto texts = Snapshot(prog + "/txt_in");

  ExpectCompleteRun(prog, SmallCollection);
  EXPECT_EQ(Snapshot(prog + "/txt_in"), texts);
}

// ---------------------------------------------------------------------------
// Symbolic links that point out of the program folder: the run removes the
// links it meets as links and never writes, deletes or reads through them.

// A folder beside the program folder, with files and a subfolder.
void MakeOutside(const std::string& outside) {
  fs::create_directories(outside + "/dir/sub");
  WriteFile(outside + "/file.txt", "outside text words\r\n");
  WriteFile(outside + "/file.htm", "<br>outside page words\r\n");
  WriteFile(outside + "/dir/a.htm", "<br>outside a\r\n");
  WriteFile(outside + "/dir/b.txt", "outside b\r\n");
  WriteFile(outside + "/dir/c.list", "outside c\r\n");
  WriteFile(outside + "/dir/sub/d.txt", "outside d\r\n");
}

TEST(LinksTest, LinksInsideTheWorkingFoldersAndHtmOut) {
  TempDir dir;
  std::string prog = dir.File("prog");
  std::string outside = dir.File("outside");
  MakeOutside(outside);
  SmallCollection(prog + "/txt_in");
  for (const char* folder :
       {"htm_out", "txt_wrk", "htm_wrk", "htm_in", "htm_ndx/htm_in", "wrd_24"}) {
    std::string f = prog + "/" + folder;
    fs::create_directories(f);
    fs::create_symlink(outside + "/file.txt", f + "/text 0.txt");
    fs::create_symlink(outside + "/file.htm", f + "/text_0.htm");
    fs::create_symlink(outside + "/file.htm", f + "/page_01.htm");
    fs::create_symlink(outside + "/file.txt", f + "/wrd_24_1.txt");
    fs::create_symlink(outside + "/dir", f + "/linked_dir");
    fs::create_symlink(outside + "/dir", f + "/linked_dir.txt");
  }
  // Links in the program folder named like the files a run writes, left
  // there by an earlier run (its marker with them).
  MarkAsUsed(prog);
  for (const char* name : {"check_01.txt", "dir_01.txt", "dir_cur.txt", "txt_file.txt",
                           "txt_file.list", "out_null.list", "txt_wrk.list",
                           "key.select.txt", "page_01.htm", "wrd_01.txt", "wrd_11_1.txt",
                           "wrd_13_1.txt", "wrd_15.txt", "sort_output.txt", "file_s_1.txt",
                           "f_promote.htm", "page_01_02.htm", "index.htm"}) {
    fs::create_symlink(outside + "/file.txt", prog + "/" + name);
  }
  const auto before = Snapshot(outside);

  ExpectCompleteRun(prog, SmallCollection);
  EXPECT_EQ(Snapshot(outside), before);
}

TEST(LinksTest, WorkingFoldersThatAreLinks) {
  TempDir dir;
  std::string prog = dir.File("prog");
  std::string outside = dir.File("outside");
  MakeOutside(outside);
  SmallCollection(prog + "/txt_in");
  for (const char* folder : {"htm_out", "txt_wrk", "htm_wrk", "htm_in", "htm_ndx", "wrd_24"}) {
    std::string target = outside + "/" + folder;
    fs::create_directories(target + "/htm_in");
    WriteFile(target + "/keep.txt", "keep words\r\n");
    WriteFile(target + "/keep.htm", "<br>keep words\r\n");
    WriteFile(target + "/htm_in/keep.htm", "<br>keep words\r\n");
    fs::create_symlink(target, prog + "/" + folder);
  }
  const auto before = Snapshot(outside);

  ExpectCompleteRun(prog, SmallCollection);
  EXPECT_EQ(Snapshot(outside), before);
  for (const char* folder : {"htm_out", "htm_in", "htm_wrk", "txt_wrk", "htm_ndx", "wrd_24"}) {
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(prog + "/" + folder))) << folder;
  }
}

// ---------------------------------------------------------------------------
// Interruption: SIGINT or SIGTERM at several places of the run ends it with
// 130 or 143; the next run completes and gives the undisturbed document
// base.

struct Interruption {
  const char* name;
  const char* after;  // the output line after which the signal is sent
  int signal;
  // Held after that "processed N%" line (DOCBASE_HOLD_AFTER), where what
  // is left of the run could end before the signal comes.
  const char* hold = "";
};

void PrintTo(const Interruption& i, std::ostream* os) { *os << i.name; }

class InterruptionTest : public testing::TestWithParam<Interruption> {};

TEST_P(InterruptionTest, NextRunGivesTheUndisturbedDocumentBase) {
  const Interruption& at = GetParam();
  TempDir dir;
  LargerCollection(dir.File("txt_in"));
  const auto texts = Snapshot(dir.File("txt_in"));
  Undisturbed(LargerCollection);

  std::optional<ScopedEnv> hold;
  if (*at.hold != '\0') hold.emplace("DOCBASE_HOLD_AFTER", at.hold);
  Running run(Unattended(dir.path()));
  hold.reset();
  ASSERT_TRUE(run.WaitForOutput(at.after)) << run.Output();
  run.Signal(at.signal);
  RunResult r = run.Wait();
  ASSERT_EQ(r.status, 128 + at.signal) << "the run ended before the signal came:\n"
                                       << r.out;
  EXPECT_FALSE(r.Says("processed 100%"));
  EXPECT_EQ(Snapshot(dir.File("txt_in")), texts);

  ExpectCompleteRun(dir.path(), LargerCollection);
  EXPECT_EQ(Snapshot(dir.File("txt_in")), texts);
  // Nothing of the interrupted run is left behind.
  EXPECT_EQ(ListDir(dir.path()),
            (std::vector<std::string>{".docbase", "dir_01.txt", "htm_out", "txt_in"}));
}

INSTANTIATE_TEST_SUITE_P(
    Phases, InterruptionTest,
    testing::Values(
        Interruption{"ToolChecks", "Checking the accessibility", SIGINT},
        Interruption{"PageSet", "number of files = ", SIGTERM},
        Interruption{"WordExtraction", "processed 1%\r\n", SIGINT},
        Interruption{"WordLists", "processed 10%\r\n", SIGTERM},
        Interruption{"KeyWordLists", "processed 40%\r\n", SIGINT},
        Interruption{"Rendering", "processed 50%\r\n", SIGTERM},
        Interruption{"AllWordsIndex", "processed 60%\r\n", SIGINT},
        Interruption{"Publishing", "processed 90%\r\n", SIGTERM, "90"}),
    [](const testing::TestParamInfo<Interruption>& info) {
      return std::string(info.param.name);
    });

// A key prompt puts the terminal into raw mode; a signal while it waits
// must give the terminal back as it was.
TEST(TerminalTest, SignalAtAPromptRestoresTheTerminal) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) GTEST_SKIP() << "no pseudo-terminal here";
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  std::string slave_name = ptsname(master);
  int slave = open(slave_name.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  termios before{};
  ASSERT_EQ(tcgetattr(slave, &before), 0);
  ASSERT_TRUE(before.c_lflag & ICANON);
  ASSERT_TRUE(before.c_lflag & ECHO);

  for (int sig : {SIGINT, SIGTERM}) {
    TempDir dir;
    SmallCollection(dir.File("txt_in"));
    Running run({"-C", dir.path()}, slave_name);
    ASSERT_TRUE(run.WaitForOutput("<2> no, end")) << run.Output();
    // The prompt polls with the terminal in raw mode.
    termios raw{};
    for (int i = 0; i < 2000; ++i) {
      ASSERT_EQ(tcgetattr(slave, &raw), 0);
      if (!(raw.c_lflag & ICANON)) break;
      usleep(1000);
    }
    ASSERT_FALSE(raw.c_lflag & ICANON) << "the prompt did not take the terminal";
    run.Signal(sig);
    RunResult r = run.Wait();
    EXPECT_EQ(r.status, sig == SIGINT ? 130 : 143);
    termios after{};
    ASSERT_EQ(tcgetattr(slave, &after), 0);
    EXPECT_EQ(after.c_lflag & (ICANON | ECHO), before.c_lflag & (ICANON | ECHO)) << sig;
  }
  close(slave);
  close(master);
}

}  // namespace
}  // namespace docbase_e2e
#endif  // !_WIN32
