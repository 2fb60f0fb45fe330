// Search target and output parameters: the address prompt, the parameter
// file publisher_para.txt and its overview on the console.
#pragma once

#include <string>
#include <vector>

#include "services/run_state.h"

namespace docbase {

/// Shows the address prompt (or takes --address) and sets the typed target
/// address.
void RunAddressPrompt(RunState& state);

/// Writes publisher_para.txt, prints the overview and settles the values.
void RunParameterFile(RunState& state);

/// One row of the parameter table: a section header or a choice, and its
/// selection-marker column (always three blanks).
struct ParameterRow {
  std::string first;
  std::string second;
  std::string third;
};

/// Writes the 45 lines of the parameter file to `path` (emptied first).
void WriteParameterFile(const std::string& path);

/// Reads the parameter table back from `path`: the code page header and its
/// name/description pairs, then one row per remaining line (34 rows for the
/// file as written). A missing file gives no rows.
std::vector<ParameterRow> ReadParameterTable(const std::string& path);

/// The overview line of row `number` in print zones: the number with its
/// sign blank, the first and second column, each padded to the next zone,
/// then the third column.
std::string OverviewLine(int number, const ParameterRow& row);

}  // namespace docbase
