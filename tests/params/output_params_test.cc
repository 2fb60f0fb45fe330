// Tests of the address prompt, the parameter file, its table and overview.
#include "params/output_params.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run/console.h"
#include "test_util.h"

namespace docbase {
namespace {

using docbase_test::ReadCrlfLines;
using docbase_test::ReadFile;
using docbase_test::ScopedCwd;
using docbase_test::TempDir;
using docbase_test::WriteFile;

const char kIntro[] =
    "\r\n-----------------------\r\n\r\n"
    "The program enables targeted search.\r\n"
    "Google search phrases will be targeted to a specific web address.\r\n"
    "If the destination web address is not specified, Google search will run "
    "all over the web.\r\n\r\n"
    "web address for destination search (example: www.amazon.com) = ? ";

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
    state.typed_address = "old";
    RunAddressPrompt(state);
    EXPECT_EQ(c.address, state.typed_address) << c.typed;
    // The console does not echo, so the prompt's line is ended for it.
    EXPECT_EQ(std::string(kIntro) + "\r\n", console.output()) << c.typed;
  }
}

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

TEST(ParameterFile, HoldsItsFortyFiveLines) {
  TempDir dir;
  std::string path = dir.File("publisher_para.txt");
  WriteFile(path, "old content that is longer than nothing\r\nmore\r\n");
  WriteParameterFile(path);
  ASSERT_EQ(45u, kParameterLines.size());
  std::string bytes;
  for (const std::string& line : kParameterLines) bytes += line + "\r\n";
  EXPECT_EQ(bytes, ReadFile(path));
}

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
  EXPECT_TRUE(ReadParameterTable(dir.File("missing.txt")).empty());
}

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
    ScopedCwd cwd(dir.path());
    WriteFile("publisher_para.txt", "====== CODE PAGE ======\r\nbogus\r\n");
    RunParameterFile(state);
  }
  EXPECT_EQ("UTF-8", state.params.code_page);
  EXPECT_EQ("red", state.params.font_color);
  EXPECT_EQ("140%", state.params.font_size);
  EXPECT_TRUE(state.params.find_word);
  EXPECT_EQ(45u, ReadCrlfLines(dir.File("publisher_para.txt")).size());

  std::string expected = "\r\n====== OVERVIEW/SELECT PARAMETERS ======\r\n\r\n";
  std::vector<ParameterRow> table = ReadParameterTable(dir.File("publisher_para.txt"));
  for (size_t r = 0; r < table.size(); ++r) {
    expected += OverviewLine(static_cast<int>(r + 1), table[r]) + "\r\n";
  }
  EXPECT_EQ(expected, console.output());
  EXPECT_NE(std::string::npos,
            console.output().find("\r\n 22           red")) << console.output();
}

}  // namespace
}  // namespace docbase
