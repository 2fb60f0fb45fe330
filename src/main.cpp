// docbase: turns a folder of UTF-8 texts into a linked document base.
// This file reads the command line, fills the run state and starts the run.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "driver/driver.h"
#include "services/commands.h"
#include "services/console.h"
#include "services/page_layout.h"
#include "services/run_state.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kUsage =
    "usage: docbase [-C DIR] [-y] [--address TEXT] [--program-name NAME] "
    "[--sort-chunk-lines N] [--sort-merge-width F] [--group-size N|auto] "
    "[--block-lines N] [--page-bytes N] [--stats] [--keep-work] [-h] [--version]";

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
    "  --sort-chunk-lines N   lines in one chunk of the sort (default 2000)",
    "  --sort-merge-width F   files merged at once by the sort (default 50)",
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
    "                         (default 4000000)",
    "  --stats                print the time and bytes of each phase",
    "  --keep-work            leave the working files and folders in place",
    "  -h, --help             show this help",
    "  --version              show the version",
};

void Out(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
}

int BadUsage(std::string_view why) {
  std::fflush(stdout);
  std::string line =
      "docbase: " + std::string(why) + "\r\n" + std::string(kUsage) + "\r\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  return docbase::kExitUsage;
}

/// A whole decimal number of at least `min`; false otherwise.
bool ParseCount(const std::string& text, long min, long* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0' || v < min) return false;
  *value = v;
  return true;
}

/// The running executable's absolute path as the system reports it.
std::string ExecutablePath(const char* argv0) {
  std::error_code ec;
#ifdef _WIN32
  char buf[MAX_PATH * 4];
  DWORD n = GetModuleFileNameA(nullptr, buf, sizeof buf);
  if (n > 0 && n < sizeof buf) return std::string(buf, n);
#else
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) return self.string();
#endif
  return fs::absolute(docbase::NativePath(argv0 ? argv0 : "docbase"), ec)
      .string();
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  // Every line is written with its CR LF already: the C runtime must not
  // add a CR of its own.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  docbase::RunState state;
  docbase::RunOptions& options = state.options;
  std::string dir;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string value;
    bool inline_value = false;
    if (arg.rfind("--", 0) == 0) {
      size_t eq = arg.find('=');
      if (eq != std::string::npos) {
        value = arg.substr(eq + 1);
        arg.resize(eq);
        inline_value = true;
      }
    }
    auto take = [&](std::string* out) {
      if (inline_value) {
        *out = value;
        return true;
      }
      if (i + 1 >= argc) return false;
      *out = argv[++i];
      return true;
    };
    if (arg == "-h" || arg == "--help") {
      Out(std::string(kUsage) + "\r\n\r\n");
      for (std::string_view line : kHelp) Out(std::string(line) + "\r\n");
      return docbase::kExitDone;
    } else if (arg == "--version") {
      Out("docbase 1.0.0\r\n");
      return docbase::kExitDone;
    } else if (arg == "-y" || arg == "--yes") {
      options.yes = true;
    } else if (arg == "--stats") {
      options.stats = true;
    } else if (arg == "--keep-work") {
      options.keep_work = true;
    } else if (arg == "-C" || arg == "--dir") {
      if (!take(&dir) || dir.empty()) return BadUsage(arg + " needs a folder");
    } else if (arg == "--address") {
      if (!take(&options.address)) return BadUsage(arg + " needs a text");
      options.has_address = true;
    } else if (arg == "--program-name") {
      if (!take(&options.program_name) || options.program_name.empty()) {
        return BadUsage(arg + " needs a name");
      }
    } else if (arg == "--sort-chunk-lines") {
      std::string text;
      if (!take(&text) || !ParseCount(text, 1, &options.sort_chunk_lines)) {
        return BadUsage(arg + " needs a whole number of at least 1");
      }
    } else if (arg == "--sort-merge-width") {
      std::string text;
      if (!take(&text) || !ParseCount(text, 2, &options.sort_merge_width)) {
        return BadUsage(arg + " needs a whole number of at least 2");
      }
    } else if (arg == "--group-size") {
      std::string text;
      if (!take(&text)) return BadUsage(arg + " needs a whole number of at least 2 or auto");
      if (text == "auto") {
        options.group_size_auto = true;
        options.group_size = 0;
      } else if (ParseCount(text, 2, &options.group_size)) {
        options.group_size_auto = false;
      } else {
        return BadUsage(arg + " needs a whole number of at least 2 or auto");
      }
    } else if (arg == "--page-bytes") {
      std::string text;
      if (!take(&text) || !ParseCount(text, 1, &options.page_bytes)) {
        return BadUsage(arg + " needs a whole number of at least 1");
      }
    } else if (arg == "--block-lines") {
      std::string text;
      if (!take(&text) || !ParseCount(text, 0, &options.block_lines)) {
        return BadUsage(arg + " needs a whole number of at least 0");
      }
    } else {
      return BadUsage("unknown option " + arg);
    }
  }

  state.block_lines = docbase::BlockLinesInForce(options);
  state.program_path = ExecutablePath(argc > 0 ? argv[0] : nullptr);
  state.executable_name =
      docbase::NativePath(argc > 0 ? argv[0] : "docbase").filename().string();
  if (!dir.empty()) {
    std::error_code ec;
    fs::current_path(docbase::NativePath(dir), ec);
    if (ec) return BadUsage("cannot enter the folder " + dir);
  }

  std::unique_ptr<docbase::Console> console = docbase::MakeTerminalConsole();
  state.console = console.get();
  int code = docbase::RunDocbase(state);
  console->Flush();
  return code;
}
