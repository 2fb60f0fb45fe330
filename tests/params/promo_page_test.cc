// Tests of the promotional page and its copy into htm_in.
#include "params/promo_page.h"

#include <filesystem>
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

// The page is written into the current folder, hence the scoped working folder. A byte-identical
// copy replaces the older htm_in/f_promote.htm.
TEST(PromotionalPage, TwentySixLinesAndItsCopyInHtmIn) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("htm_in"));
  WriteFile(dir.File("htm_in/f_promote.htm"), "a text's page of that name\r\n");
  ScriptedConsole console;
  RunState state;
  state.console = &console;
  state.params.code_page = "X-test";  // the charset line carries the value
  {
    ScopedCwd cwd(dir.path());
    WritePromotionalPage(state);
  }
  std::vector<std::string> lines = ReadCrlfLines(dir.File("f_promote.htm"));
  ASSERT_EQ(26u, lines.size());
  struct Case {
    int line;
    const char* text;
  } cases[] = {
      {1, "<html>"},
      {2, "<head>"},
      {3, "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=X-test\">"},
      {4, "<title>advertising message</title>"},
      {5, "</head>"},
      {6, "<body>"},
      {7, "<br>"},
      {8, "<br> <b> PROMOTE YOUR BRAND WITH OUR PROGRAMS </b>"},
      {21, "<br> More info at:"},
      {22, "<br> <a href=\"http://www.example.com\">http://www.example.com</a>"},
      {23, "</body>"},
      {24, "<br>"},
      {25, "<br>"},
      {26, "</html>"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, lines[c.line - 1]) << c.line;
  std::string bytes = ReadFile(dir.File("f_promote.htm"));
  // The last line also ends in "\r\n", and the copy in htm_in must match the page byte for byte.
  EXPECT_EQ("\r\n", bytes.substr(bytes.size() - 2));
  EXPECT_EQ(bytes, ReadFile(dir.File("htm_in/f_promote.htm")));
}

}  // namespace
}  // namespace docbase
