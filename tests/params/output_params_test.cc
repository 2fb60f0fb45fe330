// Tests of the address prompt, the parameter file, its table and overview.
#include "params/output_params.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/console.h"
#include "test_util.h"

namespace docbase {
namespace {

using docbase_test::ReadCrlfLines;
using docbase_test::ReadFile;
using docbase_test::ScopedCwd;
using docbase_test::TempDir;
using docbase_test::WriteFile;

// The exact text the address prompt prints before it reads. It ends in "= ? " with no line end, so
// each expectation appends "\r\n" or the echoed address after it.
const char kIntro[] =
    "\r\n-----------------------\r\n\r\n"
    "The program enables targeted search.\r\n"
    "Google search phrases will be targeted to a specific web address.\r\n"
    "If the destination web address is not specified, Google search will run "
    "all over the web.\r\n\r\n"
    "web address for destination search (example: www.amazon.com) = ? ";

// Each case gets a fresh console and state. The cases show that the field is cut at its first
// unquoted comma. A quoted field keeps its commas and loses its quotes. Only leading blanks and
// tabs go. A 5000-character line is cut to 4096 characters.
TEST(AddressPrompt, ReadsOneInputField) {
  struct Case {
    std::string typed;
    std::string address;
  } cases[] = {
      {"www.shop.org\n", "www.shop.org"},
      {" \t www.shop.org\r\n", "www.shop.org"},    // leading blanks and tabs
      {"www.shop.org, more\n", "www.shop.org"},    // ends at the first comma
      {"my shop  \n", "my shop  "},                // inner and trailing kept
      {"\"a,b\" tail\n", "a,b"},                   // quoted: commas kept
      {"\n", ""},                                  // Enter alone
      {"", ""},                                    // end of input
      {std::string(5000, 'w') + "\n", std::string(4096, 'w')},
  };
  for (const Case& c : cases) {
    ScriptedConsole console(c.typed);
    RunState state;
    state.console = &console;
    // The "old" value proves the prompt overwrites the address even when it reads an empty line or
    // meets end of input.
    state.typed_address = "old";
    RunAddressPrompt(state);
    EXPECT_EQ(c.address, state.typed_address) << c.typed;
    // The console does not echo, so the prompt's line is ended for it.
    EXPECT_EQ(std::string(kIntro) + "\r\n", console.output()) << c.typed;
  }
}

// With has_address set, the option's address replaces any typed one. It is echoed after the intro
// as if typed, and the console's input is left unread.
TEST(AddressPrompt, GivenAddressIsNotAskedFor) {
  ScriptedConsole console("typed.example\n");
  RunState state;
  state.console = &console;
  state.options.has_address = true;
  state.options.address = "www.given.org";
  RunAddressPrompt(state);
  EXPECT_EQ("www.given.org", state.typed_address);
  EXPECT_EQ(std::string(kIntro) + "www.given.org\r\n", console.output());
  std::string rest;
  ASSERT_TRUE(console.ReadLine(&rest));  // the typed line was not consumed
  EXPECT_EQ("typed.example", rest);
}

// These are the 45 lines the parameter file must hold, in this order, each written with "\r\n".
// There are four section headers. Each code page takes two lines, a name and its description (11
// pairs). Colours, sizes and the find-word answers take one line per choice.
const std::vector<std::string> kParameterLines = {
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
    "Windows-1253", "Greek",
    "Windows-1254", "Turkic languages: Azeri (Latin), Turkish, Uzbek (Latin)",
    "Windows-1255", "Hebrew",
    "Windows-1256", "Arabic, Farsi, Urdu",
    "Windows-1257", "Baltic languages: Estonian, Latvian, Lithuanian",
    "Windows-1258", "Vietnamese",
    "Windows-54936", "China",
    "Windows-65001", "Unicode",
    "====== FONT COLOR ======",
    "black", "blue", "brown", "chartreuse", "coral", "forestgreen", "green",
    "coralyellow", "red",
    "====== FONT SIZE ======",
    "60%", "80%", "100%", "120%", "140%", "160%", "180%", "200%",
    "====== FIND WORD MENU ======",
    "yes", "no",
};

// The file is written over a longer old one, and the comparison is of whole bytes. This shows the
// old content leaves no tail behind.
TEST(ParameterFile, HoldsItsFortyFiveLines) {
  TempDir dir;
  std::string path = dir.File("publisher_para.txt");
  WriteFile(path, "old content that is longer than nothing\r\nmore\r\n");
  WriteParameterFile(path);
  // Keeps the list tied to the count in the test's name, so an edited list fails here first.
  ASSERT_EQ(45u, kParameterLines.size());
  std::string bytes;
  for (const std::string& line : kParameterLines) bytes += line + "\r\n";
  EXPECT_EQ(bytes, ReadFile(path));
}

// Reading folds each code-page name and its description line into one row, giving 45 - 11 = 34
// rows. Every other row gets " " as its second column, and every row gets "   " as its third. Rows
// are numbered from 1 here, hence the index row - 1.
TEST(ParameterFile, ReadsBackAsThirtyFourRows) {
  TempDir dir;
  std::string path = dir.File("publisher_para.txt");
  WriteParameterFile(path);
  std::vector<ParameterRow> table = ReadParameterTable(path);
  ASSERT_EQ(34u, table.size());
  struct Case {
    int row;
    const char* first;
    const char* second;
  } cases[] = {
      {1, "====== CODE PAGE ======", " "},
      {2, "Windows-1250", kParameterLines[2].c_str()},
      {6, "Windows-1254", "Turkic languages: Azeri (Latin), Turkish, Uzbek (Latin)"},
      {12, "Windows-65001", "Unicode"},
      {13, "====== FONT COLOR ======", " "},
      {14, "black", " "},
      {22, "red", " "},
      {23, "====== FONT SIZE ======", " "},
      {24, "60%", " "},
      {31, "200%", " "},
      {32, "====== FIND WORD MENU ======", " "},
      {33, "yes", " "},
      {34, "no", " "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.first, table[c.row - 1].first) << c.row;
    EXPECT_EQ(c.second, table[c.row - 1].second) << c.row;
  }
  for (const ParameterRow& row : table) EXPECT_EQ("   ", row.third);
  // A missing file reads as an empty table rather than a failure.
  EXPECT_TRUE(ReadParameterTable(dir.File("missing.txt")).empty());
}

// The number is printed with a leading blank, and each item starts at the next 14-column zone
// after at least one blank. In row 1, " 1" fills columns 1-2 and 12 blanks reach column 15. The
// 23-byte header ends at column 37, so 5 blanks reach column 43. The second column " " follows,
// then 13 blanks to column 57, where the third column starts.
TEST(OverviewLine, PrintZones) {
  struct Case {
    int number;
    ParameterRow row;
    std::string line;
  } cases[] = {
      {1, {"====== CODE PAGE ======", " ", "   "},
       " 1" + std::string(12, ' ') + "====== CODE PAGE ======" +
           std::string(5, ' ') + " " + std::string(13, ' ') + "   "},
      {5, {"Windows-1253", "Greek", "   "},
       " 5" + std::string(12, ' ') + "Windows-1253" + std::string(2, ' ') +
           "Greek" + std::string(9, ' ') + "   "},
      {34, {"no", " ", "   "},
       " 34" + std::string(11, ' ') + "no" + std::string(12, ' ') + " " +
           std::string(13, ' ') + "   "},
      // An item that ends exactly at a zone's end is followed by a whole
      // zone of blanks.
      {7, {"abcdefghijklmn", "x", "   "},
       " 7" + std::string(12, ' ') + "abcdefghijklmn" + std::string(14, ' ') +
           "x" + std::string(13, ' ') + "   "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.line, OverviewLine(c.number, c.row)) << c.number;
  }
}

// The state starts with other values to show that the phase resets them. The code page becomes
// UTF-8 and the colour, size and find-word flag take their defaults. The bogus two-line file is
// replaced by the full 45 lines. The console has no input, so the phase must not wait for any.
TEST(ParameterFile, PhasePrintsTheOverviewAndSettlesTheDefaults) {
  TempDir dir;
  ScriptedConsole console;
  RunState state;
  state.console = &console;
  state.params.code_page = "Windows-1250";
  state.params.font_color = "blue";
  state.params.font_size = "60%";
  state.params.find_word = false;
  {
    // The phase works on publisher_para.txt in the current folder. The block restores the working
    // folder before the results are read through dir.File.
    ScopedCwd cwd(dir.path());
    WriteFile("publisher_para.txt", "====== CODE PAGE ======\r\nbogus\r\n");
    RunParameterFile(state);
  }
  EXPECT_EQ("UTF-8", state.params.code_page);
  EXPECT_EQ("red", state.params.font_color);
  EXPECT_EQ("140%", state.params.font_size);
  EXPECT_TRUE(state.params.find_word);
  EXPECT_EQ(45u, ReadCrlfLines(dir.File("publisher_para.txt")).size());

  // Print zones start at columns 1, 15, 29, 43, 57, 71, ...; each item is
  // followed by at least one blank, up to the next zone start. A description
  // starts at column 29: that of Windows-1250 (116 bytes) ends at column 144,
  // so the third column starts at 155.
  auto b = [](int n) { return std::string(n, ' '); };
  const std::vector<std::string>& f = kParameterLines;
  // Used for every row whose second column is empty: a single blank, then padding to the third
  // zone, then the unmarked third column.
  const std::string end = " " + b(13) + "   ";  // empty second and third column
  std::vector<std::string> rows = {
      " 1" + b(12) + "====== CODE PAGE ======" + b(5) + end,
      " 2" + b(12) + "Windows-1250" + b(2) + f[2] + b(10) + "   ",
      " 3" + b(12) + "Windows-1251" + b(2) + f[4] + b(10) + "   ",
      " 4" + b(12) + "Windows-1252" + b(2) + f[6] + b(8) + "   ",
      " 5" + b(12) + "Windows-1253" + b(2) + "Greek" + b(9) + "   ",
      " 6" + b(12) + "Windows-1254" + b(2) + f[10] + b(1) + "   ",
      " 7" + b(12) + "Windows-1255" + b(2) + "Hebrew" + b(8) + "   ",
      " 8" + b(12) + "Windows-1256" + b(2) + "Arabic, Farsi, Urdu" + b(9) + "   ",
      " 9" + b(12) + "Windows-1257" + b(2) + f[16] + b(9) + "   ",
      " 10" + b(11) + "Windows-1258" + b(2) + "Vietnamese" + b(4) + "   ",
      " 11" + b(11) + "Windows-54936" + b(1) + "China" + b(9) + "   ",
      " 12" + b(11) + "Windows-65001" + b(1) + "Unicode" + b(7) + "   ",
      " 13" + b(11) + "====== FONT COLOR ======" + b(4) + end,
      " 14" + b(11) + "black" + b(9) + end,
      " 15" + b(11) + "blue" + b(10) + end,
      " 16" + b(11) + "brown" + b(9) + end,
      " 17" + b(11) + "chartreuse" + b(4) + end,
      " 18" + b(11) + "coral" + b(9) + end,
      " 19" + b(11) + "forestgreen" + b(3) + end,
      " 20" + b(11) + "green" + b(9) + end,
      " 21" + b(11) + "coralyellow" + b(3) + end,
      " 22" + b(11) + "red" + b(11) + end,
      " 23" + b(11) + "====== FONT SIZE ======" + b(5) + end,
      " 24" + b(11) + "60%" + b(11) + end,
      " 25" + b(11) + "80%" + b(11) + end,
      " 26" + b(11) + "100%" + b(10) + end,
      " 27" + b(11) + "120%" + b(10) + end,
      " 28" + b(11) + "140%" + b(10) + end,
      " 29" + b(11) + "160%" + b(10) + end,
      " 30" + b(11) + "180%" + b(10) + end,
      " 31" + b(11) + "200%" + b(10) + end,
      // 28 bytes from column 15 fill their zones to the end: a whole zone
      // of blanks follows.
      " 32" + b(11) + "====== FIND WORD MENU ======" + b(14) + end,
      " 33" + b(11) + "yes" + b(11) + end,
      " 34" + b(11) + "no" + b(12) + end,
  };
  // The whole console output is compared. This shows that the phase prints only the header and the
  // 34 rows, each ended with "\r\n".
  std::string expected = "\r\n====== OVERVIEW/SELECT PARAMETERS ======\r\n\r\n";
  for (const std::string& row : rows) expected += row + "\r\n";
  EXPECT_EQ(expected, console.output());
  // Repeats one row as a search so that a failure prints the full output next to a short, readable
  // expectation.
  EXPECT_NE(std::string::npos,
            console.output().find("\r\n 22           red")) << console.output();
}

// The table as written, with `marked` (row numbers) carrying the marker.
std::vector<ParameterRow> TableMarked(const TempDir& dir, std::vector<int> marked) {
  // Rewrites the parameter file at the same path on each call, so the cases of one test can share
  // a single TempDir.
  std::string path = dir.File("publisher_para.txt");
  WriteParameterFile(path);
  std::vector<ParameterRow> table = ReadParameterTable(path);
  // Row numbers are 1-based, and "--->" is the marker that settling and display look for.
  for (int row : marked) table[row - 1].third = "--->";
  return table;
}

// Each case settles a freshly written table. Unmarked sections fall back to red, 140% and true.
// The code page comes out as UTF-8 even when row 2 is marked. With rows 14 and 22 both marked, the
// later row, 22, gives red.
TEST(ParameterSettling, MarkedRowsSupplyTheValuesOfTheirSections) {
  TempDir dir;
  struct Case {
    std::vector<int> marked;
    const char* color;
    const char* size;
    bool find_word;
  } cases[] = {
      {{}, "red", "140%", true},                      // the defaults
      {{15}, "blue", "140%", true},                   // a colour
      {{24}, "red", "60%", true},                     // a size
      {{34}, "red", "140%", false},                   // a chosen off stays off
      {{33}, "red", "140%", true},
      {{21, 31, 34}, "coralyellow", "200%", false},
      {{14, 22}, "red", "140%", true},                // the later mark of a section wins
      {{2}, "red", "140%", true},                     // a code page never lasts
  };
  for (const Case& c : cases) {
    // TableMarked rewrites the file, so no case sees another case's marks.
    OutputParams params = SettleParameters(TableMarked(dir, c.marked));
    std::string what = ::testing::PrintToString(c.marked);
    EXPECT_EQ("UTF-8", params.code_page) << what;
    EXPECT_EQ(c.color, params.font_color) << what;
    EXPECT_EQ(c.size, params.font_size) << what;
    EXPECT_EQ(c.find_word, params.find_word) << what;
  }
}

// An empty option marks nothing. Each filled option marks the one row whose text it names. In the
// third case, red, 200% and no map to rows 22, 31 and 34. All other rows must keep "   ".
TEST(ParameterSettling, OptionsMarkTheirRowsOnly) {
  TempDir dir;
  struct Case {
    std::string color, size, find_word;
    std::vector<int> marked;
  } cases[] = {
      {"", "", "", {}},
      {"blue", "", "", {15}},
      {"red", "200%", "no", {22, 31, 34}},
      {"", "100%", "yes", {26, 33}},
  };
  for (const Case& c : cases) {
    RunOptions options;
    options.highlight_color = c.color;
    options.highlight_size = c.size;
    options.find_word = c.find_word;
    std::vector<ParameterRow> table = TableMarked(dir, {});
    MarkChosenRows(options, &table);
    std::vector<int> marked;
    // Collects the 1-based numbers of the marked rows in table order, and checks that every other
    // row still holds its unmarked value.
    for (size_t r = 0; r < table.size(); ++r) {
      if (table[r].third == "--->") marked.push_back(static_cast<int>(r + 1));
      else EXPECT_EQ("   ", table[r].third);
    }
    EXPECT_EQ(c.marked, marked) << c.color << c.size << c.find_word;
  }
}

// Colours match without regard to case and return the listed spelling, as in CORAL giving coral. A
// prefix such as "cora" does not match, and a size does not match among the colours. An empty
// result means no match. The find-word section does not accept "Yes".
TEST(ParameterSettling, ChoicesAreTheListedOnes) {
  EXPECT_EQ(9u, ParameterChoices(ParameterSection::kFontColor).size());
  EXPECT_EQ(8u, ParameterChoices(ParameterSection::kFontSize).size());
  EXPECT_EQ((std::vector<std::string_view>{"yes", "no"}),
            ParameterChoices(ParameterSection::kFindWord));
  EXPECT_EQ("coral", FindParameterChoice(ParameterSection::kFontColor, "CORAL"));
  EXPECT_EQ("", FindParameterChoice(ParameterSection::kFontColor, "cora"));
  EXPECT_EQ("", FindParameterChoice(ParameterSection::kFontColor, "60%"));
  EXPECT_EQ("60%", FindParameterChoice(ParameterSection::kFontSize, "60%"));
  EXPECT_EQ("", FindParameterChoice(ParameterSection::kFindWord, "Yes"));
}

// The options choose rows 20, 25 and 34. The settled parameters follow those rows, and the code
// page is still forced to UTF-8.
TEST(ParameterFile, PhaseShowsAndSettlesTheChosenRows) {
  TempDir dir;
  ScriptedConsole console;
  RunState state;
  state.console = &console;
  state.options.highlight_color = "green";
  state.options.highlight_size = "80%";
  state.options.find_word = "no";
  {
    ScopedCwd cwd(dir.path());
    RunParameterFile(state);
  }
  EXPECT_EQ("UTF-8", state.params.code_page);
  EXPECT_EQ("green", state.params.font_color);
  EXPECT_EQ("80%", state.params.font_size);
  EXPECT_FALSE(state.params.find_word);
  // The marker stands in the third column of the chosen rows, nowhere else;
  // the parameter file itself is as always.
  auto b = [](int n) { return std::string(n, ' '); };
  const std::string& out = console.output();
  for (const std::string& row : {" 20" + b(11) + "green" + b(9) + " " + b(13) + "--->\r\n",
                                 " 25" + b(11) + "80%" + b(11) + " " + b(13) + "--->\r\n",
                                 " 34" + b(11) + "no" + b(12) + " " + b(13) + "--->\r\n"}) {
    EXPECT_NE(std::string::npos, out.find(row)) << row;
  }
  // Counting every "--->" in the output shows that no row other than the three chosen ones carries
  // the marker.
  size_t markers = 0;
  for (size_t at = out.find("--->"); at != std::string::npos; at = out.find("--->", at + 1)) {
    ++markers;
  }
  EXPECT_EQ(3u, markers);
  // The marks appear only on the console. The file keeps its 45 unmarked lines.
  EXPECT_EQ(45u, ReadCrlfLines(dir.File("publisher_para.txt")).size());
}

}  // namespace
}  // namespace docbase
