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

// The selection-marker column of a row that nobody chose.
constexpr std::string_view kNoMarker = "   ";

// The header line that opens `section` in the parameter file.
std::string_view SectionHeader(ParameterSection section) {
  switch (section) {
    case ParameterSection::kFontColor:
      return "====== FONT COLOR ======";
    case ParameterSection::kFontSize:
      return "====== FONT SIZE ======";
    case ParameterSection::kFindWord:
      return "====== FIND WORD MENU ======";
  }
  return "";
}

bool IsHeader(std::string_view line) { return line.rfind("======", 0) == 0; }

// Which section a header row opens, read as the settling reads it: by the
// words its lower-cased text contains.
enum class Opens { kNone, kCodePage, kFontColor, kFontSize, kFindWord };

Opens HeaderKind(std::string_view first) {
  if (ContainsIgnoreCase(first, "code page")) return Opens::kCodePage;
  if (ContainsIgnoreCase(first, "font color")) return Opens::kFontColor;
  if (ContainsIgnoreCase(first, "font size")) return Opens::kFontSize;
  if (ContainsIgnoreCase(first, "find word")) return Opens::kFindWord;
  return Opens::kNone;
}

}  // namespace

std::vector<std::string_view> ParameterChoices(ParameterSection section) {
  std::vector<std::string_view> choices;
  std::string_view header = SectionHeader(section);
  bool inside = false;
  for (std::string_view line : kParameterLines) {
    if (IsHeader(line)) {
      if (inside) break;
      inside = line == header;
    } else if (inside) {
      choices.push_back(line);
    }
  }
  return choices;
}

std::string_view FindParameterChoice(ParameterSection section, std::string_view text) {
  for (std::string_view choice : ParameterChoices(section)) {
    bool same = section == ParameterSection::kFontColor ? EqualsIgnoreCase(choice, text)
                                                         : choice == text;
    if (same) return choice;
  }
  return {};
}

void MarkChosenRows(const RunOptions& options, std::vector<ParameterRow>* table) {
  Opens section = Opens::kNone;
  for (ParameterRow& row : *table) {
    Opens opens = HeaderKind(row.first);
    if (opens != Opens::kNone && IsHeader(row.first)) {
      section = opens;
      continue;
    }
    const std::string* chosen = nullptr;
    if (section == Opens::kFontColor) chosen = &options.highlight_color;
    if (section == Opens::kFontSize) chosen = &options.highlight_size;
    if (section == Opens::kFindWord) chosen = &options.find_word;
    if (chosen != nullptr && !chosen->empty() && row.first == *chosen) {
      row.third.assign(kChosenMarker);
    }
  }
}

OutputParams SettleParameters(const std::vector<ParameterRow>& table) {
  OutputParams params;
  bool color_flag = false;
  bool size_flag = false;
  bool find_flag = false;
  for (const ParameterRow& row : table) {
    // The flags switch on at their headers and stay on.
    switch (HeaderKind(row.first)) {
      case Opens::kFontColor: color_flag = true; break;
      case Opens::kFontSize: size_flag = true; break;
      case Opens::kFindWord: find_flag = true; break;
      case Opens::kCodePage:
      case Opens::kNone: break;
    }
    if (row.third != kChosenMarker) continue;
    // A marked code page would not last: the pages are always UTF-8.
    if (find_flag) {
      params.find_word = row.first == "yes";
    } else if (size_flag) {
      params.font_size = row.first;
    } else if (color_flag) {
      params.font_color = row.first;
    }
  }
  return params;
}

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
  MarkChosenRows(state.options, &table);
  for (size_t r = 0; r < table.size(); ++r) {
    console.Line(OverviewLine(static_cast<int>(r + 1), table[r]));
  }

  // Without a chosen row the defaults are in force.
  state.params = SettleParameters(table);
}

}  // namespace docbase
