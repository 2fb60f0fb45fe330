// The command line: its options, the help and version texts, and the start
// of a run from it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "services/run_state.h"

namespace docbase {

/// What the command line asks for.
struct CommandLine {
  enum class Action {
    kRun,       ///< a run with `options` in the folder `dir`
    kHelp,      ///< -h, --help
    kVersion,   ///< --version
    kBadUsage,  ///< an option that is unknown or lacks its value: `problem`
  };
  Action action = Action::kRun;
  RunOptions options;
  std::string dir;      ///< -C, --dir; empty: the current folder
  std::string problem;  ///< for kBadUsage, e.g. "--dir needs a folder"
};

/// Reads the arguments after the program name, in order; the first -h,
/// --version or bad option decides. A long option takes its value after "="
/// or as the next argument.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

/// The whole program: reads the command line, shows the help, the version
/// or the usage error, or enters the folder and makes the run; returns the
/// exit status.
int RunFromCommandLine(int argc, char** argv);

}  // namespace docbase
