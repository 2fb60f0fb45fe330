// Tool checks and working folders. Every fact is learned by reading back a
// listing file: the checks count the lines of their result files, and a
// folder is present when a listing line holds its name. A command's result
// only decides whether the run can go on (a stale file that stays would
// join the document base).
#include "driver/working_folders.h"

#include <utility>
#include <vector>

#include "common/ascii.h"
#include "common/io.h"
#include "services/commands.h"
#include "services/console.h"
#include "services/folders.h"
#include "services/key_prompt.h"

namespace docbase {
namespace {

void Lines(Console& console, std::initializer_list<std::string_view> lines) {
  for (std::string_view line : lines) console.Line(line);
}

Flow EndingPrompt(RunState& state) {
  return KeyPrompt(state, PromptForm::kEnding, {"<1> = continue and end"},
                   kExitFailure);
}

Flow AnyKeyPrompt(RunState& state) {
  return KeyPrompt(state, PromptForm::kAnyKey,
                   {"<...> any key to continue and end"}, kExitFailure);
}

long CountLines(const std::string& file, bool only_txt) {
  long n = 0;
  LineReader in;
  if (!in.Open(file)) return 0;
  std::string_view line;
  while (in.Next(&line)) {
    if (!only_txt || ContainsIgnoreCase(line, ".txt")) ++n;
  }
  return n;
}

/// The commands shared by the find and findstr checks: "dir > out_null.txt",
/// the loop that deletes every check_*.txt, "dir > check_01.txt". The checks
/// judge by their result files, whatever the commands said.
void ListForSearch() {
  ListFull("", "", "out_null.txt").IgnoreError();
  DeleteEachFile("", "check_*.txt").IgnoreError();
  ListFull("", "", "check_01.txt").IgnoreError();
}

struct ToolCheck {
  std::string_view name;
  void (*run)();
  long threshold;
  std::string_view message1;
  std::string_view message2;
};

constexpr std::string_view kPathHint =
    "The system path to the program is most likely to be configured.";

const ToolCheck kToolChecks[] = {
    {"cmd", [] { ListFull("", "*.", "check_01.txt").IgnoreError(); }, 1,
     "Checking for cmd.exe!", kPathHint},
    {"find",
     [] {
       ListForSearch();
       FindExe("check_01.txt", "check_02.txt", true).IgnoreError();
     },
     2, "Checking for find.exe!", kPathHint},
    {"findstr",
     [] {
       ListForSearch();
       FindExe("check_01.txt", "check_02.txt", false).IgnoreError();
     },
     1, "Checking for findstr.exe!", kPathHint},
    {"sort",
     [] {
       ListFull("", "", "check_01.txt").IgnoreError();
       DeleteFiles("", "check_*.txt").IgnoreError();
       ListFull("", "*.", "check_01.txt").IgnoreError();
       SortFile("check_01.txt", "check_02.txt", true).IgnoreError();
     },
     2, "Checking for sort.exe",
     "It is probably necessary to set the system path to the program."},
};

/// Makes a working folder present and empty: "del /q F\*.*" when it is
/// listed, otherwise "md F". A link in its place goes first. A file that
/// stays would become a page of its own, so that ends the run; a folder that
/// cannot be made is left to the presence test.
Status PrepareWorkFolder(std::string_view folder) {
  Status s = RemoveFolderLink(folder);
  if (!s.ok()) return s;
  if (FolderPresent(folder, PresenceListing::kBareDirCur)) {
    s = DeleteFiles(folder, "*.*").Ignoring({FailureCause::kNoMatch, FailureCause::kMissing});
    if (!s.ok()) return s;
  } else {
    MakeFolder(folder).IgnoreError();
  }
  Discard("out_null.list").IgnoreError();
  return Status();
}

Flow FolderMissing(RunState& state, std::string_view rule,
                   std::string_view message) {
  Lines(*state.console, {rule, message, ""});
  return AnyKeyPrompt(state);
}

}  // namespace

Flow RunToolChecksAndFolders(RunState& state) {
  Console& console = *state.console;
  Lines(console,
        {"---------------------------",
         "Checking the accessibility of some urgently needed programs:",
         "cmd.exe, find.exe, findstr.exe, sort.exe"});

  for (const ToolCheck& check : kToolChecks) {
    console.Line(check.name);
    console.Flush();
    check.run();
    const char* result = check.name == "cmd" ? "check_01.txt" : "check_02.txt";
    if (CountNonBlankLines(result) < check.threshold) {
      Lines(console, {"---------------------", check.message1, check.message2});
      return EndingPrompt(state);
    }
  }

  // An old page that cannot be deleted now could not be replaced later.
  Status emptied = EmptyFolder("htm_out");
  if (!emptied.ok()) return EndRun(emptied);

  ListBare("txt_in", "*.txt", "txt_file.txt").IgnoreError();
  if (CountLines("txt_file.txt", true) == 0) {
    Lines(console, {"", "----------------------------",
                    "Subfolder txt_in is empty", ""});
    return EndingPrompt(state);
  }

  // htm_in is made anew; what stays of the old one (a subfolder) is passed
  // over, and the page set empties it again before it is filled.
  if (FolderPresent("htm_in", PresenceListing::kBareDir01)) {
    EmptyFolder("htm_in").IgnoreError();
    Discard("out_null.list").IgnoreError();
    RemoveFolder("htm_in").IgnoreError();
    Discard("out_null.list").IgnoreError();
  }
  MakeFolder("htm_in").IgnoreError();
  Discard("out_null.list").IgnoreError();
  if (!FolderPresent("htm_in", PresenceListing::kFullDirCur)) {
    return FolderMissing(state, "--------------------------------",
                         "subfolder htm_in must be created");
  }

  console.Line("");

  ListBare("txt_in", "*.txt", "txt_file.list").IgnoreError();
  state.input_files = CountLines("txt_file.list", false);
  if (state.input_files == 0) {
    return FolderMissing(state, "------------------",
                         "missing txt_in subfolder");
  }

  for (std::string_view folder : {"txt_wrk", "htm_wrk"}) {
    Status prepared = PrepareWorkFolder(folder);
    if (!prepared.ok()) return EndRun(prepared);
  }
  if (!FolderPresent("txt_wrk", PresenceListing::kBareDirCur)) {
    return FolderMissing(state, "----------------------------",
                         "Subfolder txt_wrk must be created.");
  }
  // Without htm_wrk the conversion could not write its pages.
  if (!FolderPresent("htm_wrk", PresenceListing::kBareDirCur)) {
    return FolderMissing(state, "----------------------------",
                         "Subfolder htm_wrk must be created.");
  }
  return Flow::Go();
}

Flow RemoveStaleFiles(RunState& /*state*/) {
  for (auto [folder, pattern] : {std::pair<std::string_view, std::string_view>{"", "*.htm*"},
                                 {"", "*.list"},
                                 {"", "*.txt"},
                                 {"htm_out", "*.*"}}) {
    // A file that stays ends the run; one gone or a folder does not.
    Status s = ListBare(folder, pattern, "dir_01.txt");
    if (s.ok()) s = DeleteListedFiles(folder, "dir_01.txt", ListedAs::kName, true);
    if (!s.ok()) return EndRun(s);
  }
  // No discard file is made again here: afterwards the program folder holds
  // no *.list file. An htm_out that keeps a subfolder stays.
  if (FolderPresent("htm_out", PresenceListing::kBareDir01)) {
    Status s = EmptyFolder("htm_out");
    if (!s.ok()) return EndRun(s);
    RemoveFolder("htm_out").IgnoreError();
  }
  return Flow::Go();
}

Flow CheckFinalFolders(RunState& state) {
  // Folders that exist already are the rule; the listing decides.
  MakeFolder("htm_in").IgnoreError();
  Discard("out_null.list").IgnoreError();
  MakeFolder("htm_out").IgnoreError();
  Discard("out_null.list").IgnoreError();
  ListFull("", "*.", "dir_cur.txt").IgnoreError();
  bool in = false, out = false;
  std::vector<std::string> lines;
  ReadLines("dir_cur.txt", &lines).IgnoreError();  // a failed read is the run's
  for (const std::string& line : lines) {
    in = in || ContainsIgnoreCase(line, "htm_in");
    out = out || ContainsIgnoreCase(line, "htm_out");
  }
  if (!in || !out) {
    return FolderMissing(state, "------------------------------------------",
                         "subfolders htm_in, htm_out must be created");
  }
  return Flow::Go();
}

}  // namespace docbase
