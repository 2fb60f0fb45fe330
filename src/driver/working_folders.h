// Tool checks and working folders: the checks of the in-process tools, the
// input listing, the working folders txt_wrk, htm_wrk and htm_in, the
// stale-file removal and the final folder check.
#pragma once

#include "services/run_state.h"

namespace docbase {

/// The tool checks, the emptying of htm_out, the input listing, htm_in,
/// the number of input files, txt_wrk and htm_wrk.
Flow RunToolChecksAndFolders(RunState& state);

/// Deletes the *.htm*, *.list and *.txt files of the program folder and
/// removes htm_out. A file that cannot be deleted ends the run: a stale page
/// left behind would join the document base.
Flow RemoveStaleFiles(RunState& state);

/// Makes htm_in and htm_out and checks that both are present.
Flow CheckFinalFolders(RunState& state);

}  // namespace docbase
