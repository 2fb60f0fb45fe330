// The real executable in temporary program folders: the start-up screens,
// the unattended marker, the rename instructions, the end of standard input,
// the command line, the tool checks and working folders, and the exit
// statuses of every way out.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "e2e_util.h"
#include "test_util.h"

#ifndef _WIN32
#include <termios.h>
#endif

namespace {

namespace fs = std::filesystem;
using docbase_test::Exists;
using docbase_test::ListDir;
using docbase_test::ReadCrlfLines;
using docbase_test::ReadFile;
using docbase_test::TempDir;
using docbase_test::WriteFile;

// One run's outcome as the tests read it; status stays -1 until a run fills it, and lines is what
// the assertions compare screen by screen, without the CR LF endings.
struct Result {
  int status = -1;  // exit status, or 128 + signal
  std::string out;
  std::string err;
  std::vector<std::string> lines;  // standard output split at CR LF
};

// Runs `exe` with `args`, standard input read from `input`; kills it and
// fails the test when it does not end (a prompt that never gives up).
Result RunDocbaseExe(const std::vector<std::string>& args,
                     const std::string& input,
                     const std::string& exe = DOCBASE_EXE) {
  // The input goes through a real file that ends, so a run that asks for more than the test gave
  // reaches the end of standard input instead of waiting on an open pipe.
  TempDir io;
  WriteFile(io.File("in"), input);
  docbase_e2e::Running run(args, io.File("in"), exe);
  docbase_e2e::RunResult ended = run.Wait(60);
  Result r;
  r.status = ended.status;
  r.out = std::move(ended.out);
  r.err = std::move(ended.err);
  // The output is written to a file and read back so console text is split with the same CR LF
  // rule the tests use for files.
  WriteFile(io.File("out"), r.out);
  r.lines = ReadCrlfLines(io.File("out"));
  return r;
}

// Compares whole lines only, so "processed 100%" does not also match a longer or shorter line that
// starts the same way.
bool HasLine(const Result& r, const std::string& line) {
  for (const std::string& l : r.lines) {
    if (l == line) return true;
  }
  return false;
}

// A program folder with a few texts in txt_in.
class ProgramFolder {
 public:
  // The sub path may hold several levels, such as the marker folders, and create_directories makes
  // each one; the two texts differ in line ending, in the case of the extension and by a space in
  // the name, and the tests expect both to count as files.
  explicit ProgramFolder(const std::string& sub = "prog") {
    path_ = (fs::path(dir_.path()) / sub).string();
    fs::create_directories(path_ + "/txt_in");
    WriteFile(File("txt_in/alpha.txt"), "Alpha beta gamma.\r\n");
    WriteFile(File("txt_in/Beta Notes.TXT"), "One <two> & three\n");
  }
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  // Declared before path_, so the temporary folder exists when the constructor body asks for its
  // path.
  TempDir dir_;
  std::string path_;
};

// Builds the screen up to the terms prompt: shown is the name with .exe, site the name without it;
// the program prints its own resolved path, so the expected path goes through fs::canonical, whose
// error_code form returns an empty path instead of throwing.
std::vector<std::string> StartLines(const std::string& shown,
                                    const std::string& site) {
  std::error_code ec;
  std::string exe = fs::canonical(DOCBASE_EXE, ec).string();
  return {
      "Active code page: 65001",
      shown,
      "",
      exe,
      site,
      "",
      "====================================",
      "",
      "THE PROGRAM INDEXES A GROUP OF TXT FILES ON EACH WORD AND CREATES A "
      "DOCUMENT BASE",
      "",
      "Program name:" + shown,
      "(c) 2026 docbase contributors",
      "Terms of use:",
      "The author of the program is not responsible for any direct or "
      "indirect damages resulting from any errors in the program.",
      "Users accept this risk and use the program at their own risk.",
      "",
      "Users may use the program only for their own personal or non-profit "
      "purposes.",
      "All rights in the program are reserved and in particular not allowed:",
      "- change program;",
      "- integration of the program into other software products.",
      "",
      "Info: http://www.example.com",
      "",
      "====================================",
      "Do you accept the terms of use?",
      "",
      "<1> yes, continue",
      "<2> no, end"};
}

// The two screens that follow a "1" at the terms prompt, each closing with its own two-choice
// prompt.
const std::vector<std::string> kFontAndFolderScreens = {
    "",
    "----------------------------",
    "FONT CONSOLAS OR LUCIDA CONSOLE MUST BE SELECTED IN THE PROGRAM EXECUTION "
    "WINDOW.",
    "Setting procedure (necessary for correct printing):",
    "- move the mouse to the center of the upper bold edge of the execution "
    "window;",
    "- right mouse click;",
    "- select Properties from the drop-down menu;",
    "- select the Font tab;",
    "- this tab includes the Consolas or Lucida Console font.",
    "",
    "In the Layout tab, select the size of the execution window.",
    "Selected settings work when the program is restarted.",
    "----------------------------",
    "",
    "<1> continue",
    "<2> end",
    "",
    "----------------------------",
    "THE PROGRAM MUST BE INSTALLED IN YOUR OWN DIRECTORY.",
    "During execution, the program creates and also deletes most *.txt and "
    "other files.",
    "",
    "The TXT files you want to index must be written in UTF-8 format and "
    "copied to the TXT_IN subfolder.",
    "The TXT file names must not contain spaces or special characters (ASCII "
    "only).",
    "----------------------------",
    "",
    "<1> continue",
    "<2> end"};

// A "2" at the very first prompt: status 0, nothing shown beyond the terms screen, txt_in left as
// it was and no working folder made.
TEST(StartupE2E, TwoAtTheTermsScreenEndsCleanly) {
  ProgramFolder prog;
  Result r = RunDocbaseExe({"-C", prog.path()}, "2");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.lines, StartLines("www.example.com.exe", "www.example.com"));
  EXPECT_TRUE(r.out.ends_with("<2> no, end\r\n"));
  EXPECT_EQ(ListDir(prog.File("txt_in")),
            (std::vector<std::string>{"Beta Notes.TXT", "alpha.txt"}));
  EXPECT_EQ(ReadFile(prog.File("txt_in/alpha.txt")), "Alpha beta gamma.\r\n");
  for (const char* f : {"txt_wrk", "htm_wrk", "htm_in", "htm_out"}) {
    EXPECT_FALSE(Exists(prog.File(f))) << f;
  }
}

// The three 1s answer the terms, font and folder prompts in turn; the x, the escape sequence for
// an arrow key and the y in between are expected to change nothing on the screens.
TEST(StartupE2E, ScreensInOrderUpToTheChecks) {
  ProgramFolder prog;
  Result r =
      RunDocbaseExe({"-C", prog.path()}, "x1\x1b[A1y1");  // then input ends
  std::vector<std::string> expected =
      StartLines("www.example.com.exe", "www.example.com");
  expected.insert(expected.end(), kFontAndFolderScreens.begin(),
                  kFontAndFolderScreens.end());
  for (const char* line :
       {"---------------------------",
        "Checking the accessibility of some urgently needed programs:",
        "cmd.exe, find.exe, findstr.exe, sort.exe", "cmd", "find", "findstr",
        "sort", ""}) {
    expected.push_back(line);
  }
  // Only a prefix is compared, since the run goes on past the checks to the file count and its
  // prompt.
  ASSERT_GE(r.lines.size(), expected.size()) << r.out;
  EXPECT_EQ(std::vector<std::string>(r.lines.begin(),
                                     r.lines.begin() + expected.size()),
            expected);
  // The input ends at the "number of files" prompt.
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.out.ends_with("No more input: the program ends here.\r\n"));
  EXPECT_TRUE(HasLine(r, "number of files = 2"));
}

TEST(StartupE2E, RenamedProgramNamesItsSite) {
  TempDir bin;
  std::string renamed = bin.File("www.mysite.org");
  fs::copy_file(DOCBASE_EXE, renamed);
  fs::permissions(renamed, fs::perms::owner_all);
  ProgramFolder prog;
  Result r = RunDocbaseExe({"-C", prog.path()}, "2", renamed);
  EXPECT_EQ(r.status, 0) << r.err;
  // The indices follow the layout of StartLines: 1 the shown name, 3 the resolved path, 4 the
  // site, 10 the program name line.
  ASSERT_GE(r.lines.size(), 11u);
  EXPECT_EQ(r.lines[1], "www.mysite.org.exe");
  EXPECT_EQ(r.lines[3], fs::canonical(renamed).string());
  EXPECT_EQ(r.lines[4], "www.mysite.org");
  EXPECT_EQ(r.lines[10], "Program name:www.mysite.org.exe");
}

// With both marker folders in the path, a "2" at each two-choice prompt does not end the run; the
// final line of input is read as the address, and the run reaches 100% and writes index.htm.
TEST(StartupE2E, MarkerFolderPassesEveryTwoChoicePrompt) {
  ProgramFolder prog("Tarvok_Delovni/txt_tarvok_1");
  // "2" at every two-choice prompt; the address is read from the input too.
  Result r = RunDocbaseExe({"-C", prog.path()}, "2222\n");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(HasLine(r, "processed 100%"));
  EXPECT_TRUE(Exists(prog.File("htm_out/index.htm")));
}

// Neither path has the marker folders as the passing test spells them, so a "2" at the terms
// prompt ends the run as usual.
TEST(StartupE2E, OneMarkerWordIsNotEnough) {
  for (const char* sub : {"tarvok_delovni/prog", "txt_tarvok_/prog"}) {
    ProgramFolder prog(sub);
    Result r = RunDocbaseExe({"-C", prog.path()}, "2");
    EXPECT_EQ(r.status, 0) << sub;
    EXPECT_TRUE(r.out.ends_with("<2> no, end\r\n")) << sub;
    EXPECT_FALSE(Exists(prog.File("txt_wrk"))) << sub;
  }
}

// A name not starting with www, http or https gets the rename screen right after the path, with no
// site line, and only a "1" leaves it; either way the status is 1. With "2x1" the 1 answers it;
// with "22" the input runs out first, which adds the end-of-input line.
TEST(StartupE2E, ProgramNameWithoutMarkerShowsRenameInstructions) {
  struct Case {
    const char* input;
    bool says_ended;
  } cases[] = {{"2x1", false}, {"22", true}};
  for (const Case& c : cases) {
    ProgramFolder prog;
    Result r =
        RunDocbaseExe({"-C", prog.path(), "--program-name", "mysite"}, c.input);
    EXPECT_EQ(r.status, 1) << c.input;
    std::vector<std::string> tail = {
        "",
        "----------------------------",
        "The program creates Google search queries that point to (your) "
        "website, which is summarized in the program name.",
        "Therefore, you must rename the program according to the name of "
        "(your) website, but the condition is that the",
        "new program name begins with www...(like www.example.com), "
        "http...(like http.example.com, or https...(like https.example.com)",
        "BE CAREFUL AND COPY AND RENAME THE PROGRAM ACCORDING TO THE "
        "INSTRUCTIONS!",
        "----------------------------",
        "",
        "<1> = continue and end"};
    if (c.says_ended) tail.push_back("No more input: the program ends here.");
    // Four lines come before the screen: the code page, the shown name, an empty line and the
    // executable path.
    ASSERT_EQ(r.lines.size(), 4 + tail.size()) << r.out;
    EXPECT_EQ(r.lines[1], "mysite.exe");
    EXPECT_EQ(std::vector<std::string>(r.lines.begin() + 4, r.lines.end()),
              tail);
    EXPECT_FALSE(Exists(prog.File("txt_wrk")));
  }
}

// Empty input ends at the first prompt with status 1, after the terms options are shown.
TEST(StartupE2E, EndOfInputAtAPromptEndsWithOne) {
  ProgramFolder prog;
  Result r = RunDocbaseExe({"-C", prog.path()}, "");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(
      r.out.ends_with("<1> yes, continue\r\n<2> no, end\r\n"
                      "No more input: the program ends here.\r\n"));
}

// --help and --version end with 0. Each bad command line (an unknown option, an option without its
// value, zero chunk lines, a merge width of 1, a count with trailing letters, a folder that does
// not exist) ends with 2, prints nothing to standard output and puts the usage on standard error.
TEST(CommandLineE2E, HelpVersionAndBadOptions) {
  Result help = RunDocbaseExe({"--help"}, "");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: docbase", 0), 0u);
  EXPECT_NE(help.out.find("--program-name"), std::string::npos);

  Result version = RunDocbaseExe({"--version"}, "");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "docbase " DOCBASE_VERSION "\r\n");

  for (std::vector<std::string> args : {std::vector<std::string>{"--bogus"},
                                        {"--address"},
                                        {"-C"},
                                        {"--sort-chunk-lines", "0"},
                                        {"--sort-merge-width", "1"},
                                        {"--sort-chunk-lines", "12x"},
                                        {"-C", "/nonexistent/folder"}}) {
    Result r = RunDocbaseExe(args, "");
    EXPECT_EQ(r.status, 2) << args[0];
    EXPECT_EQ(r.out, "") << args[0];
    EXPECT_NE(r.err.find("usage: docbase"), std::string::npos) << args[0];
  }
}

#ifndef _WIN32
// A pseudo-terminal whose slave side the started program reads as its
// standard input, as it would read a user's terminal.
class PseudoTerminal {
 public:
  // Any failing step leaves slave_ at -1, so ok() is false and the test stops with errno's text;
  // O_NOCTTY keeps the test process from taking the terminal as its controlling terminal.
  PseudoTerminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    name_ = ptsname(master_);
    slave_ = open(name_.c_str(), O_RDWR | O_NOCTTY);
  }
  ~PseudoTerminal() {
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  bool ok() const { return slave_ >= 0; }
  const std::string& name() const { return name_; }
  // Reads the slave side, whose settings the started program changes when it reads the same
  // terminal; on failure the expectation is recorded and a zeroed struct comes back.
  termios Settings() const {
    termios t{};
    EXPECT_EQ(tcgetattr(slave_, &t), 0);
    return t;
  }

 private:
  // -1 marks an end that is not open, which the destructor then leaves alone.
  int master_ = -1;
  int slave_ = -1;
  std::string name_;
};

// SIGINT and SIGTERM at the terms prompt end the run with 130 and 143, on a
// silent pipe and on a terminal; the prompt had the terminal in raw mode
// (no line editing, no echo), and the run gives back the settings it found.
TEST(CommandLineE2E, SignalsRestoreAndExitWithTheirStatus) {
  PseudoTerminal tty;
  ASSERT_TRUE(tty.ok()) << "no pseudo-terminal: " << std::strerror(errno);
  // The terminal must start canonical and echoing, or seeing both cleared later would prove
  // nothing about the prompt.
  const termios before = tty.Settings();
  ASSERT_TRUE(before.c_lflag & ICANON);
  ASSERT_TRUE(before.c_lflag & ECHO);
  // The expected statuses follow the 128 + signal rule: 128 + 2 for SIGINT gives 130, 128 + 15 for
  // SIGTERM gives 143.
  struct Case {
    int sig;
    bool on_terminal;
    int status;
  } cases[] = {
      {SIGINT, false, 130},
      {SIGTERM, false, 143},
      {SIGINT, true, 130},
      {SIGTERM, true, 143},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sig == SIGINT ? "SIGINT" : "SIGTERM") +
                 (c.on_terminal ? " on a terminal" : " on a pipe"));
    ProgramFolder prog;
    // An empty path is a pipe that stays open and silent: the prompt waits.
    docbase_e2e::Running run({"-C", prog.path()},
                             c.on_terminal ? tty.name() : "");
    // Waiting for the last option line makes the signal arrive while the terms prompt waits.
    ASSERT_TRUE(run.WaitForOutput("<2> no, end")) << run.Output();
    if (c.on_terminal) {
      // The prompt switches to raw mode just after showing its options.
      termios raw = tty.Settings();
      // Polling every 2 ms for up to 60 seconds closes the gap between the options showing and the
      // terminal being switched.
      auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while ((raw.c_lflag & ICANON) &&
             std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        raw = tty.Settings();
      }
      ASSERT_FALSE(raw.c_lflag & ICANON) << "the prompt did not take the terminal";
      EXPECT_FALSE(raw.c_lflag & ECHO);
    }
    run.Signal(c.sig);
    docbase_e2e::RunResult r = run.Wait();
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    // Only the fields raw mode touches are compared: the local, input and output flags and the
    // VMIN and VTIME read settings.
    if (c.on_terminal) {
      const termios after = tty.Settings();
      EXPECT_EQ(after.c_lflag, before.c_lflag);
      EXPECT_EQ(after.c_iflag, before.c_iflag);
      EXPECT_EQ(after.c_oflag, before.c_oflag);
      EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]);
      EXPECT_EQ(after.c_cc[VTIME], before.c_cc[VTIME]);
    }
  }
}
#endif  // !_WIN32

// A missing and an empty txt_in end the same way: after the three screens the "Subfolder txt_in is
// empty" screen waits for a "1" and the run ends with 1; --yes with no input reaches the same
// screen and status.
TEST(WorkingFoldersE2E, MissingOrEmptyTxtIn) {
  for (bool make_empty : {false, true}) {
    ProgramFolder prog;
    fs::remove_all(prog.File("txt_in"));
    if (make_empty) fs::create_directory(prog.File("txt_in"));
    Result r = RunDocbaseExe({"-C", prog.path()}, "1112x1");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.ends_with(
        "\r\n----------------------------\r\nSubfolder txt_in is empty\r\n\r\n"
        "<1> = continue and end\r\n"))
        << r.out;
    Result yes = RunDocbaseExe({"-C", prog.path(), "--yes"}, "");
    EXPECT_EQ(yes.status, 1);
    EXPECT_TRUE(yes.out.ends_with("<1> = continue and end\r\n"));
  }
}

// The "2" at the file count prompt ends with 0 after the working folders are set up, so what is
// left shows how leftovers were handled.
TEST(WorkingFoldersE2E, LeftoverFoldersBeforeTheConversion) {
  ProgramFolder prog;
  fs::create_directories(prog.File("htm_in/keep_sub"));
  WriteFile(prog.File("htm_in/old.htm"), "old");
  fs::create_directories(prog.File("htm_wrk_old"));
  WriteFile(prog.File("htm_wrk_old/x.htm"), "x");
  // Ends with "2" at the "number of files" prompt.
  Result r = RunDocbaseExe({"-C", prog.path()}, "1112");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(HasLine(r, "number of files = 2"));
  // htm_in could not be removed, stays, passes and is emptied.
  EXPECT_EQ(ListDir(prog.File("htm_in")), std::vector<std::string>{"keep_sub"});
  // A folder whose name holds "htm_wrk" counts as htm_wrk: none is made.
  EXPECT_FALSE(Exists(prog.File("htm_wrk")));
  EXPECT_EQ(ListDir(prog.File("htm_wrk_old")),
            std::vector<std::string>{"x.htm"});
  EXPECT_TRUE(fs::is_directory(prog.File("txt_wrk")));
}

// An htm_in holding only a file is emptied and left as an empty folder, ready for the conversion.
TEST(WorkingFoldersE2E, LeftoverHtmInIsEmptiedAndMadeAgain) {
  ProgramFolder prog;
  fs::create_directories(prog.File("htm_in"));
  WriteFile(prog.File("htm_in/old.htm"), "old");
  Result r = RunDocbaseExe({"-C", prog.path()}, "1112");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(fs::is_directory(prog.File("htm_in")));
  EXPECT_EQ(ListDir(prog.File("htm_in")), std::vector<std::string>{});
}

// Unattended run with --yes and an empty address on the sample texts, after files left by a marked
// earlier run: the .htm, .list and .TXT leftovers and every working folder are gone afterwards,
// keep.log stays, and txt_in keeps its names and contents.
TEST(WorkingFoldersE2E, UnattendedRunOnTheSampleFolder) {
  ProgramFolder prog;
  fs::remove_all(prog.File("txt_in"));
  fs::copy(std::string(DOCBASE_SOURCE_DIR) + "/examples/sample/txt_in",
           prog.File("txt_in"));
  std::vector<std::string> texts = ListDir(prog.File("txt_in"));
  ASSERT_FALSE(texts.empty());
  std::string first = ReadFile(prog.File("txt_in/" + texts[0]));
  // Files an earlier run left, with its marker.
  docbase_e2e::MarkAsUsed(prog.path());
  for (const char* f : {"stale.htm", "old.list", "Old.TXT", "keep.log"}) {
    WriteFile(prog.File(f), "x");
  }
  Result r = RunDocbaseExe({"-C", prog.path(), "--yes", "--address", ""}, "");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  // Progress lines ascending, none twice.
  std::vector<std::string> progress;
  for (const std::string& l : r.lines) {
    if (l.rfind("processed ", 0) == 0) progress.push_back(l);
  }
  ASSERT_GE(progress.size(), 10u);
  EXPECT_EQ(progress.front(), "processed 1%");
  EXPECT_EQ(progress.back(), "processed 100%");
  // substr(10) drops "processed " and stoi stops at the percent sign; each value must exceed the
  // one before, so "processed 5%" then "processed 5%" fails.
  for (size_t i = 1; i < progress.size(); ++i) {
    EXPECT_LT(std::stoi(progress[i - 1].substr(10)),
              std::stoi(progress[i].substr(10)));
  }
  EXPECT_TRUE(Exists(prog.File("htm_out/index.htm")));
  EXPECT_EQ(ListDir(prog.File("txt_in")), texts);
  EXPECT_EQ(ReadFile(prog.File("txt_in/" + texts[0])), first);
  for (const char* f :
       {"stale.htm", "old.list", "Old.TXT", "txt_wrk", "htm_wrk", "htm_in"}) {
    EXPECT_FALSE(Exists(prog.File(f))) << f;
  }
  EXPECT_TRUE(Exists(prog.File("keep.log")));
}

}  // namespace
