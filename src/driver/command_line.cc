// The command line: the options in their order, the help text, and the run
// started from them in the folder they name.
#include "driver/command_line.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

#include "common/numbers.h"
#include "driver/driver.h"
#include "pages/text_encoding.h"
#include "params/output_params.h"
#include "services/commands.h"
#include "services/console.h"
#include "services/page_layout.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace docbase {
namespace {

namespace fs = std::filesystem;

// Printed at the head of the help and under every usage error.
constexpr std::string_view kUsage =
    "usage: docbase [-C DIR] [-y] [--address TEXT] [--program-name NAME] "
    "[--sort-chunk-lines N] [--sort-merge-width F] [--group-size N|auto] "
    "[--block-lines N] [--page-bytes N] [--word-finder] [--no-word-finder] "
    "[--highlight-color NAME] [--highlight-size N%] [--find-word yes|no] "
    "[--input-encoding NAME] [--stats] [--keep-work] [-h] [--version]";

// Each line is written with CR LF by RunFromCommandLine. The empty entry makes a blank line.
constexpr std::string_view kHelp[] = {
    "Indexes the UTF-8 texts in the subfolder txt_in of the program folder",
    "and writes a linked document base of HTML pages into its subfolder",
    "htm_out. A run deletes the *.txt, *.htm* and *.list files of the",
    "program folder; it refuses a folder that docbase has not used before",
    "and that holds such files, and one run works in a folder at a time.",
    "",
    "options:",
    "  -C DIR, --dir DIR      the program folder (default: the current one)",
    "  -y, --yes              answer every yes/no question with \"1\"",
    "  --address TEXT         the target address, without its prompt",
    "  --program-name NAME    the built-in program name",
    "  --sort-chunk-lines N   occurrences sorted in memory at once (default 250000)",
    "  --sort-merge-width F   sorted runs merged at once by the sort (default 64)",
    "  --group-size N         pages in one page group, at least 2 (default: as",
    "                         many as there are input files); each group has",
    "                         its own key-word index page i_N and search page",
    "                         s_N",
    "  --group-size auto      groups of the largest size (at least 2) whose",
    "                         i_N and s_N pages stay within the byte budget,",
    "                         as estimated from the occurrences of each page;",
    "                         the all-words index is cut into linked parts",
    "                         (index.htm, index_2.htm ...) within the budget,",
    "                         and --block-lines is 1000 unless given",
    "  --block-lines N        cut the index, search and all-words pages into",
    "                         <div> blocks of about N lines, between whole",
    "                         entries, so that browsers load large pages",
    "                         quickly (default 0: no blocks)",
    "  --page-bytes N         the byte budget of a page under --group-size auto",
    "                         (default 1500000)",
    "  --word-finder          add a \"Find a word\" field to the all-words index",
    "                         and the contents page: typing shows the words",
    "                         that begin with the text, each linked to its",
    "                         entry (script files words*.js and finder.js in",
    "                         htm_out); on under --group-size auto, which also",
    "                         begins each index part with links to every part",
    "  --no-word-finder       no such field, also under --group-size auto",
    "  --highlight-color NAME the colour of a word reached through an index",
    "                         link, one of those the parameter overview lists:",
    "                         black, blue, brown, chartreuse, coral,",
    "                         forestgreen, green, coralyellow, red (default red)",
    "  --highlight-size N%    its size, one of 60%, 80%, 100%, 120%, 140%, 160%,",
    "                         180%, 200% (default 140%)",
    "  --find-word yes|no     no: the pages carry no occurrence blocks behind",
    "                         their words (default yes)",
    "  --input-encoding NAME  convert each text that is not valid UTF-8 from the",
    "                         Windows code page NAME: windows-1250 ... windows-1258",
    "                         or windows-54936 (also cp1252 and the like); without",
    "                         it such a text keeps its bytes and a line on standard",
    "                         error names it; a text that begins with a UTF-16",
    "                         byte-order mark is always converted from UTF-16",
    "  --stats                print the time, bytes, working files and files",
    "                         opened and deleted of each phase",
    "  --keep-work            leave the working files and folders in place",
    "  -h, --help             show this help",
    "  --version              show the version",
};

// Writes the bytes as they are. Callers add their own CR LF.
void Out(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
}

int BadUsage(std::string_view why) {
  // Standard output is flushed first so its earlier lines come before the error on a shared
  // console.
  std::fflush(stdout);
  std::string line =
      "docbase: " + std::string(why) + "\r\n" + std::string(kUsage) + "\r\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  // Every usage error, including a folder that cannot be entered, ends with kExitUsage.
  return kExitUsage;
}

/// The running executable's absolute path as the system reports it.
std::string ExecutablePath(const char* argv0) {
  // Filesystem errors land in `ec` instead of throwing. Each branch falls through to the argv[0]
  // fallback on failure.
  std::error_code ec;
#ifdef _WIN32
  char buf[MAX_PATH * 4];
  // The call returns the number of bytes copied. A count that fills the whole buffer means the
  // path was cut off, so that result is not used.
  DWORD n = GetModuleFileNameA(nullptr, buf, sizeof buf);
  if (n > 0 && n < sizeof buf) return std::string(buf, n);
#else
  // Linux exposes the running executable as this symbolic link. Where it is absent, `ec` is set
  // and argv[0] is used instead.
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) return self.string();
#endif
  // A relative argv[0] is made absolute against the current folder. That is why RunFromCommandLine
  // calls this before -C changes the folder.
  return fs::absolute(NativePath(argv0 ? argv0 : "docbase"), ec).string();
}

// The options whose value is a whole number of at least `min`.
struct CountOption {
  std::string_view name;
  long min;
  // A pointer to member, so a single parsing branch fills whichever RunOptions field the option
  // names.
  long RunOptions::*field;
};
// The minimums are checked by ReadWholeNumber. --block-lines alone accepts 0.
constexpr CountOption kCountOptions[] = {
    {"--sort-chunk-lines", 1, &RunOptions::sort_chunk_lines},
    {"--sort-merge-width", 2, &RunOptions::sort_merge_width},
    {"--block-lines", 0, &RunOptions::block_lines},
    {"--page-bytes", 1, &RunOptions::page_bytes},
};

// The options that choose a row of the parameter overview.
struct ChoiceOption {
  std::string_view name;
  ParameterSection section;
  std::string RunOptions::*field;
};
// Each value is checked against the choices of its parameter-overview section, and the listed
// spelling is stored.
constexpr ChoiceOption kChoiceOptions[] = {
    {"--highlight-color", ParameterSection::kFontColor, &RunOptions::highlight_color},
    {"--highlight-size", ParameterSection::kFontSize, &RunOptions::highlight_size},
    {"--find-word", ParameterSection::kFindWord, &RunOptions::find_word},
};

const ChoiceOption* FindChoiceOption(std::string_view arg) {
  for (const ChoiceOption& option : kChoiceOptions) {
    if (option.name == arg) return &option;
  }
  return nullptr;
}

// "one of a, b, c" for the choices of `section`.
std::string ChoiceList(ParameterSection section) {
  std::string list = "one of ";
  for (std::string_view choice : ParameterChoices(section)) {
    // "one of " is 7 bytes, so a longer string already holds a choice and needs a separator. For
    // example, choices a and b give "one of a, b".
    if (list.size() > 7) list += ", ";
    list += choice;
  }
  return list;
}

const CountOption* FindCountOption(std::string_view arg) {
  for (const CountOption& option : kCountOptions) {
    if (option.name == arg) return &option;
  }
  return nullptr;
}

// The CommandLine is taken by value, so the options read before the bad one travel with the
// problem text.
CommandLine Bad(CommandLine line, std::string problem) {
  line.action = CommandLine::Action::kBadUsage;
  line.problem = std::move(problem);
  return line;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine result;
  RunOptions& options = result.options;
  for (size_t i = 0; i < args.size(); ++i) {
    // A copy, because a "--name=value" argument is cut back to its name below.
    std::string arg = args[i];
    std::string value;
    bool inline_value = false;
    // The "=" form applies only to arguments that begin with "--". "-C=x" is not split and is
    // reported as an unknown option.
    if (arg.rfind("--", 0) == 0) {
      // The split is at the first "=", so "--address=a=b" gives the value "a=b" and an empty value
      // after "=" is kept as empty.
      size_t eq = arg.find('=');
      if (eq != std::string::npos) {
        value = arg.substr(eq + 1);
        arg.resize(eq);
        inline_value = true;
      }
    }
    // Uses the inline value when there is one. Otherwise it consumes the next argument, moving `i`
    // so the loop skips it, and returns false when no argument is left.
    auto take = [&](std::string* out) {
      if (inline_value) {
        *out = value;
        return true;
      }
      if (i + 1 >= args.size()) return false;
      *out = args[++i];
      return true;
    };
    if (const CountOption* count = FindCountOption(arg)) {
      std::string text;
      // A missing value and a bad number get the same message, which names the option's own
      // minimum. For example, "--sort-merge-width 1" gives "needs a whole number of at least 2".
      if (!take(&text) || !ReadWholeNumber(text, count->min, &(options.*count->field))) {
        return Bad(std::move(result),
                   arg + " needs a whole number of at least " + Decimal(count->min));
      }
    } else if (const ChoiceOption* choice = FindChoiceOption(arg)) {
      std::string text;
      std::string_view listed;
      // With no value, `listed` stays empty. An empty result from FindParameterChoice is also
      // taken as no match, and the stored value is the listed spelling rather than the typed text.
      if (take(&text)) listed = FindParameterChoice(choice->section, text);
      if (listed.empty()) {
        return Bad(std::move(result), arg + " needs " + ChoiceList(choice->section));
      }
      options.*choice->field = std::string(listed);
    } else if (arg == "-h" || arg == "--help") {
      result.action = CommandLine::Action::kHelp;
      return result;
    } else if (arg == "--version") {
      result.action = CommandLine::Action::kVersion;
      return result;
    } else if (arg == "-y" || arg == "--yes") {
      options.yes = true;
    } else if (arg == "--stats") {
      options.stats = true;
    } else if (arg == "--keep-work") {
      options.keep_work = true;
    } else if (arg == "--word-finder") {
      // Each word-finder option clears the other, so the later one on the line wins.
      options.word_finder = true;
      options.no_word_finder = false;
    } else if (arg == "--no-word-finder") {
      options.no_word_finder = true;
      options.word_finder = false;
    } else if (arg == "-C" || arg == "--dir") {
      // An empty folder name is refused as well as a missing one.
      if (!take(&result.dir) || result.dir.empty()) {
        return Bad(std::move(result), arg + " needs a folder");
      }
    } else if (arg == "--address") {
      // The address may be empty. has_address records that it was given, so the run takes it
      // instead of prompting.
      if (!take(&options.address)) return Bad(std::move(result), arg + " needs a text");
      options.has_address = true;
    } else if (arg == "--program-name") {
      if (!take(&options.program_name) || options.program_name.empty()) {
        return Bad(std::move(result), arg + " needs a name");
      }
    } else if (arg == "--group-size") {
      const std::string problem = arg + " needs a whole number of at least 2 or auto";
      std::string text;
      if (!take(&text)) return Bad(std::move(result), problem);
      // auto sets the size to 0 and a number clears the auto flag, so the last --group-size on the
      // line decides.
      if (text == "auto") {
        options.group_size_auto = true;
        options.group_size = 0;
      } else if (ReadWholeNumber(text, 2, &options.group_size)) {
        options.group_size_auto = false;
      } else {
        return Bad(std::move(result), problem);
      }
    } else if (arg == "--input-encoding") {
      std::string name;
      // The code page is stored inside the test. A result of 0 marks an unknown name, which is
      // refused along with a missing value.
      if (!take(&name) || (options.input_code_page = CodePageOfName(name)) == 0) {
        return Bad(std::move(result), arg + " needs one of " + CodePageNames() +
                                          " (letter case ignored; cp1252 and the like too)");
      }
    } else {
      // Any other argument, including one that does not begin with a dash, ends parsing with a
      // usage error.
      return Bad(std::move(result), "unknown option " + arg);
    }
  }
  return result;
}

int RunFromCommandLine(int argc, char** argv) {
  std::vector<std::string> args;
  // argv[0] is left out. The parser sees only the options.
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  CommandLine line = ParseCommandLine(args);
  switch (line.action) {
    case CommandLine::Action::kHelp:
      Out(std::string(kUsage) + "\r\n\r\n");
      for (std::string_view help : kHelp) Out(std::string(help) + "\r\n");
      return kExitDone;
    case CommandLine::Action::kVersion:
      Out("docbase " DOCBASE_VERSION "\r\n");
      return kExitDone;
    case CommandLine::Action::kBadUsage:
      return BadUsage(line.problem);
    case CommandLine::Action::kRun:
      break;
  }

  RunState state;
  state.options = line.options;
  // Worked out once from the options, so the rest of the run reads a single value.
  state.block_lines = BlockLinesInForce(state.options);
  // Both come from argv[0] before -C changes the current folder, so a relative program path still
  // resolves against the starting folder.
  state.program_path = ExecutablePath(argc > 0 ? argv[0] : nullptr);
  state.executable_name = NativePath(argc > 0 ? argv[0] : "docbase").filename().string();
  if (!line.dir.empty()) {
    std::error_code ec;
    fs::current_path(NativePath(line.dir), ec);
    // A folder that cannot be entered is reported as a usage error, before any console is made or
    // any run starts.
    if (ec) return BadUsage("cannot enter the folder " + line.dir);
  }

  // The console is owned here. `state` keeps a raw pointer that stays valid for the whole of
  // RunDocbase.
  std::unique_ptr<Console> console = MakeTerminalConsole();
  state.console = console.get();
  int code = RunDocbase(state);
  // Output the console still holds is written before the exit status is returned.
  console->Flush();
  return code;
}

}  // namespace docbase
