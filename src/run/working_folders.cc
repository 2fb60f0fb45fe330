// Tool checks and working folders. Every fact is learned by reading back a
// listing file, never from a command's result: the checks count the lines
// of their result files, and a folder is present when a listing line holds
// its name.
#include "run/working_folders.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "common/ascii.h"
#include "common/io.h"
#include "run/commands.h"
#include "run/console.h"
#include "run/key_prompt.h"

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

/// The lines of a listing file, lower-cased.
std::vector<std::string> LowerLines(const std::string& file) {
  std::vector<std::string> lines;
  LineReader in;
  if (!in.Open(file)) return lines;
  std::string_view line;
  while (in.Next(&line)) lines.push_back(AsciiLower(line));
  return lines;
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
/// the loop that deletes every check_*.txt, "dir > check_01.txt".
void ListForSearch() {
  ListFull("", "", "out_null.txt");
  DeleteEachFile("", "check_*.txt");
  ListFull("", "", "check_01.txt");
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
    {"cmd", [] { ListFull("", "*.", "check_01.txt"); }, 1,
     "Checking for cmd.exe!", kPathHint},
    {"find",
     [] {
       ListForSearch();
       FindExe("check_01.txt", "check_02.txt", true);
     },
     2, "Checking for find.exe!", kPathHint},
    {"findstr",
     [] {
       ListForSearch();
       FindExe("check_01.txt", "check_02.txt", false);
     },
     1, "Checking for findstr.exe!", kPathHint},
    {"sort",
     [] {
       ListFull("", "", "check_01.txt");
       DeleteFiles("", "check_*.txt");
       ListFull("", "*.", "check_01.txt");
       SortFile("check_01.txt", "check_02.txt", true);
     },
     2, "Checking for sort.exe",
     "It is probably necessary to set the system path to the program."},
};

/// Makes a working folder present and empty: "del /q F\*.*" when it is
/// listed, otherwise "md F". A link in its place goes first.
void PrepareWorkFolder(std::string_view folder) {
  RemoveFolderLink(folder);
  if (FolderPresent(folder, PresenceListing::kBareDirCur)) {
    DeleteFiles(folder, "*.*");
  } else {
    MakeFolder(folder);
  }
  Discard("out_null.list");
}

Flow FolderMissing(RunState& state, std::string_view rule,
                   std::string_view message) {
  Lines(*state.console, {rule, message, ""});
  return AnyKeyPrompt(state);
}

/// "dir /b folder\pattern > dir_01.txt", then every listed name, lower-cased,
/// is deleted from `folder`.
void DeleteListed(std::string_view folder, std::string_view pattern) {
  ListBare(folder, pattern, "dir_01.txt");
  // The names are read to the end before any is deleted: the listing may
  // name itself.
  for (const std::string& name : LowerLines("dir_01.txt")) {
    if (!name.empty()) DeleteFile(JoinPath(folder, name));
  }
}

}  // namespace

bool FolderPresent(std::string_view folder, PresenceListing listing) {
  const char* file =
      listing == PresenceListing::kBareDir01 ? "dir_01.txt" : "dir_cur.txt";
  if (listing == PresenceListing::kFullDirCur) {
    ListFull("", "*.", file);
  } else {
    ListBare("", "*.", file);
  }
  LineReader in;
  if (!in.Open(file)) return false;
  std::string lower;
  std::string_view line;
  while (in.Next(&line)) {
    lower.assign(line);
    AsciiLowerInPlace(&lower);
    if (Contains(lower, folder)) return true;
  }
  return false;
}

bool RemoveFolderLink(std::string_view folder) {
  std::error_code ec;
  if (!std::filesystem::is_symlink(
          std::filesystem::symlink_status(NativePath(ResolveName(folder)), ec))) {
    return false;
  }
  RemoveFolder(folder);  // "rd" removes a link as a link
  return true;
}

void EmptyFolder(std::string_view folder) {
  if (RemoveFolderLink(folder)) return;
  ListFull("", "", JoinPath(folder, "f_01.txt"));
  DeleteFiles(folder, "*.*");
}

long CountNonBlankLines(const std::string& file) {
  long n = 0;
  LineReader in;
  if (!in.Open(file)) return 0;
  std::string_view line;
  while (in.Next(&line)) {
    if (!TrimLeadingBlanks(line).empty()) ++n;
  }
  return n;
}

void RemoveFolderTree(std::string_view folder) {
  ListRecursive(folder, "dir_01.txt");
  LineReader in;
  if (in.Open("dir_01.txt")) {
    std::string lower;
    std::string_view line;
    while (in.Next(&line)) {
      lower.assign(line);
      AsciiLowerInPlace(&lower);
      if (!lower.empty()) DeleteListedFile(folder, lower);
    }
  }
  RemoveFolder(folder);
}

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

  EmptyFolder("htm_out");

  ListBare("txt_in", "*.txt", "txt_file.txt");
  if (CountLines("txt_file.txt", true) == 0) {
    Lines(console, {"", "----------------------------",
                    "Subfolder txt_in is empty", ""});
    return EndingPrompt(state);
  }

  if (FolderPresent("htm_in", PresenceListing::kBareDir01)) {
    EmptyFolder("htm_in");
    Discard("out_null.list");
    RemoveFolder("htm_in");
    Discard("out_null.list");
  }
  MakeFolder("htm_in");
  Discard("out_null.list");
  if (!FolderPresent("htm_in", PresenceListing::kFullDirCur)) {
    return FolderMissing(state, "--------------------------------",
                         "subfolder htm_in must be created");
  }

  console.Line("");

  ListBare("txt_in", "*.txt", "txt_file.list");
  state.input_files = CountLines("txt_file.list", false);
  if (state.input_files == 0) {
    return FolderMissing(state, "------------------",
                         "missing txt_in subfolder");
  }

  PrepareWorkFolder("txt_wrk");
  PrepareWorkFolder("htm_wrk");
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

void RemoveStaleFiles(RunState& /*state*/) {
  DeleteListed("", "*.htm*");
  DeleteListed("", "*.list");
  DeleteListed("", "*.txt");
  DeleteListed("htm_out", "*.*");
  // No discard file is made again here: afterwards the program folder holds
  // no *.list file.
  if (FolderPresent("htm_out", PresenceListing::kBareDir01)) {
    EmptyFolder("htm_out");
    RemoveFolder("htm_out");
  }
}

Flow CheckFinalFolders(RunState& state) {
  MakeFolder("htm_in");
  Discard("out_null.list");
  MakeFolder("htm_out");
  Discard("out_null.list");
  ListFull("", "*.", "dir_cur.txt");
  bool in = false, out = false;
  for (const std::string& line : LowerLines("dir_cur.txt")) {
    in = in || Contains(line, "htm_in");
    out = out || Contains(line, "htm_out");
  }
  if (!in || !out) {
    return FolderMissing(state, "------------------------------------------",
                         "subfolders htm_in, htm_out must be created");
  }
  return Flow::Go();
}

}  // namespace docbase
