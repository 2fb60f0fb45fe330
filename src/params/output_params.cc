// Search target and output parameters: asks for the optional target web
// address, writes the fixed list of choices to publisher_para.txt, shows it
// back as the parameter overview and settles the values in force.
#include "params/output_params.h"

#include <string_view>

#include "common/ascii.h"
#include "common/io.h"
#include "common/numbers.h"
#include "common/record.h"
#include "services/console.h"

namespace docbase {
namespace {

constexpr const char* kParameterFile = "publisher_para.txt";

// The parameter file, line by line: four sections, each opened by its
// header; code pages come as name and description pairs.
constexpr std::string_view kParameterLines[] = {
    "====== CODE PAGE ======",
    "Windows-1250",
    "Central Europe languages: Albanian, Croatian, Czech, Hungarian, Polish, "
    "Romanian, Serbian (Latin), Slovak, Slovenian",
    "Windows-1251",
    "Cyrillic languages: Azeri, Belarusian, Bulgarian, Macedonian, Kazakh, "
    "Kyrgyz, Mongolian, Russian, Serbian, Tatar, Ukrainian, Uzbek",
    "Windows-1252",
    "Latin 1 languages: Afrikaans, Basque, Catalan, Danish, Dutch, English, "
    "Faroese, Finnish, French, Galician, German, Icelandic, Indonesian, "
    "Italian, Malay, Norwegian, Portuguese, Spanish, Swahili, Swedish",
    "Windows-1253",
    "Greek",
    "Windows-1254",
    "Turkic languages: Azeri (Latin), Turkish, Uzbek (Latin)",
    "Windows-1255",
    "Hebrew",
    "Windows-1256",
    "Arabic, Farsi, Urdu",
    "Windows-1257",
    "Baltic languages: Estonian, Latvian, Lithuanian",
    "Windows-1258",
    "Vietnamese",
    "Windows-54936",
    "China",
    "Windows-65001",
    "Unicode",
    "====== FONT COLOR ======",
    "black",
    "blue",
    "brown",
    "chartreuse",
    "coral",
    "forestgreen",
    "green",
    "coralyellow",
    "red",
    "====== FONT SIZE ======",
    "60%",
    "80%",
    "100%",
    "120%",
    "140%",
    "160%",
    "180%",
    "200%",
    "====== FIND WORD MENU ======",
    "yes",
    "no",
};

constexpr std::string_view kPromptText =
    "web address for destination search (example: www.amazon.com) = ? ";

// The selection-marker column of every row: no marker is ever placed.
constexpr std::string_view kNoMarker = "   ";

}  // namespace

void RunAddressPrompt(RunState& state) {
  Console& console = *state.console;
  console.Line("");
  console.Line("-----------------------");
  console.Line("");
  console.Line("The program enables targeted search.");
  console.Line("Google search phrases will be targeted to a specific web address.");
  console.Line(
      "If the destination web address is not specified, Google search will "
      "run all over the web.");
  console.Line("");
  console.Write(kPromptText);
  if (state.options.has_address) {
    // The given value stands where a typed answer would, so a transcript
    // reads the same.
    console.Line(state.options.address);
    state.typed_address = state.options.address;
    return;
  }
  console.Flush();
  std::string answer;
  if (!console.ReadLine(&answer)) answer.clear();  // end of input: no address
  // Typed input that the terminal does not echo leaves the prompt's line
  // open; end it here.
  if (!console.Echoes()) console.Write("\r\n");
  state.typed_address = std::string(ReadInputField(answer));
}

void WriteParameterFile(const std::string& path) {
  LineWriter out(16 * 1024);
  out.Open(path);
  for (std::string_view line : kParameterLines) out.Line(line);
  out.Close();
}

std::vector<ParameterRow> ReadParameterTable(const std::string& path) {
  // First reading: the number of lines and the number of code pages, half
  // the lines between the code page header and the font color header.
  LineReader reader(16 * 1024);
  reader.Open(path);
  long lines = 0;
  long code_page_header = -1;
  long font_color_header = -1;
  std::string lower;
  std::string_view line;
  while (reader.Next(&line)) {
    ++lines;
    lower.assign(line);
    AsciiLowerInPlace(&lower);
    if (code_page_header < 0 && Contains(lower, "code page")) {
      code_page_header = lines;
    }
    if (code_page_header >= 0 && font_color_header < 0 &&
        Contains(lower, "font color")) {
      font_color_header = lines;
    }
  }
  long code_pages = 0;
  if (code_page_header >= 0 && font_color_header > code_page_header) {
    long between = font_color_header - code_page_header - 1;
    code_pages = (between + 1) / 2;  // to the nearest whole number
  }
  long rows = lines - code_pages;

  // Second reading: one row per header or choice.
  std::vector<ParameterRow> table;
  reader.Open(path);
  while (static_cast<long>(table.size()) < rows && reader.Next(&line)) {
    table.push_back({std::string(line), " ", std::string(kNoMarker)});
    if (!ContainsIgnoreCase(line, "code page")) continue;
    for (long c = 0; c < code_pages; ++c) {
      ParameterRow row{"", "", std::string(kNoMarker)};
      if (reader.Next(&line)) row.first.assign(line);
      if (reader.Next(&line)) row.second.assign(line);
      table.push_back(std::move(row));
    }
  }
  return table;
}

std::string OverviewLine(int number, const ParameterRow& row) {
  std::string text = PrintedNumber(number);
  ZoneSeparator(&text);
  text += row.first;
  ZoneSeparator(&text);
  text += row.second;
  ZoneSeparator(&text);
  text += row.third;
  return text;
}

void RunParameterFile(RunState& state) {
  Console& console = *state.console;
  WriteParameterFile(kParameterFile);
  std::vector<ParameterRow> table = ReadParameterTable(kParameterFile);

  console.Line("");
  console.Line("====== OVERVIEW/SELECT PARAMETERS ======");
  console.Line("");
  for (size_t r = 0; r < table.size(); ++r) {
    console.Line(OverviewLine(static_cast<int>(r + 1), table[r]));
  }

  // No row ever carries a selection marker, so the defaults are in force.
  state.params = OutputParams();
}

}  // namespace docbase
