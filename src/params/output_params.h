// Search target and output parameters: the address prompt, the parameter
// file publisher_para.txt and its overview on the console.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "services/run_state.h"

namespace docbase {

/// Shows the address prompt (or takes --address) and sets the typed target
/// address.
void RunAddressPrompt(RunState& state);

/// Writes publisher_para.txt, prints the overview and settles the values.
void RunParameterFile(RunState& state);

/// One row of the parameter table: a section header or a choice, and its
/// selection-marker column: three blanks, or "--->" on a chosen row.
struct ParameterRow {
  std::string first;
  std::string second;
  std::string third;
};

/// The sections of the parameter file whose choices stand one a line.
enum class ParameterSection { kFontColor, kFontSize, kFindWord };

/// The choices the parameter file lists in `section`, in its order (the
/// colours "black" ... "red", the sizes "60%" ... "200%", "yes" and "no").
std::vector<std::string_view> ParameterChoices(ParameterSection section);

/// The listed choice of `section` that `text` names (colours with ASCII
/// letters in any case), or an empty view when it names none.
std::string_view FindParameterChoice(ParameterSection section, std::string_view text);

/// The selection marker of a chosen row.
inline constexpr std::string_view kChosenMarker = "--->";

/// Writes the 45 lines of the parameter file to `path` (emptied first).
void WriteParameterFile(const std::string& path);

/// Reads the parameter table back from `path`: the code page header and its
/// name/description pairs, then one row per remaining line (34 rows for the
/// file as written). A missing file gives no rows.
std::vector<ParameterRow> ReadParameterTable(const std::string& path);

/// Puts the selection marker into the third column of each row of `table`
/// that `options` chose (--highlight-color, --highlight-size, --find-word):
/// the row of the chosen value inside its section.
void MarkChosenRows(const RunOptions& options, std::vector<ParameterRow>* table);

/// The values in force: walking the rows with a flag per section header, a
/// marked row supplies the colour, the size or the find-word switch (on for
/// "yes", off for any other row) of its section; an unset value keeps its
/// default, and a chosen off stays off. The code page stays UTF-8.
OutputParams SettleParameters(const std::vector<ParameterRow>& table);

/// The overview line of row `number` in print zones: the number with its
/// sign blank, the first and second column, each padded to the next zone,
/// then the third column.
std::string OverviewLine(int number, const ParameterRow& row);

}  // namespace docbase
