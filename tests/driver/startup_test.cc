// The built-in program name, the target site derived from it, and the path
// through the start-up screens with a scripted console.
#include "driver/startup.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "services/console.h"
#include "test_util.h"

namespace docbase {
namespace {

using docbase_test::ScopedCwd;
using docbase_test::TempDir;

TEST(DeriveTargetSiteTest, Table) {
  struct Case {
    const char* host;
    bool found;
    const char* site;
  } cases[] = {
      {"www.example.com", true, "www.example.com"},
      {"WWW.Example.COM", true, "www.example.com"},  // lower-cased first
      {"www.a.www.b.org", true, "www.b.org"},        // the last "www."
      {"http.www.site.org", true, "www.site.org"},   // "www." decides
      {"www.x.http.y", true, "www.x.http.y"},
      {"http.site.org", true, "http://site.org"},
      {"https.site.org", true, "https://site.org"},
      {"my.http.site.org", true, "http://site.org"},  // text before it goes
      {"HTTPS.Secure.net", true, "https://secure.net"},
      {"www.", true, "www."},  // what is left may be empty
      {"example.com", false, ""},
      {"httpx.site", false, ""},
      {"", false, ""},
  };
  for (const Case& c : cases) {
    std::string site;
    EXPECT_EQ(DeriveTargetSite(c.host, &site), c.found) << c.host;
    // The site is compared only when one was found, so this table leaves the output value on
    // failure unchecked.
    if (c.found) {
      EXPECT_EQ(site, c.site) << c.host;
    }
  }
}

TEST(BuiltinProgramNameTest, Table) {
  struct Case {
    const char* option;
    const char* executable;
    const char* name;
  } cases[] = {
      {"", "docbase", "www.example.com.exe"},
      {"", "www.mysite.org", "www.mysite.org.exe"},  // a renamed program
      {"", "WWW.MySite.org.EXE", "WWW.MySite.org.EXE"},
      {"", "https.shop.net.exe", "https.shop.net.exe"},
      {"", "mysite.org", "www.example.com.exe"},
      {"plain", "www.ignored.org", "plain.exe"},  // the option wins
      {"http.a.b.Exe", "docbase", "http.a.b.Exe"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BuiltinProgramName(c.option, c.executable), c.name)
        << c.option << " / " << c.executable;
  }
}

class StartupTest : public ::testing::Test {
 protected:
  StartupTest() : cwd_(dir_.path()) {}

  // A new console and RunState are made on every call, so a table of cases run in one test carries
  // no output or answers from an earlier case into the next. The fixed executable name and program
  // path make the printed lines predictable.
  Flow Run(const std::string& keys, const std::string& program_name = "") {
    console_ = std::make_unique<ScriptedConsole>(keys);
    state_ = RunState();
    state_.console = console_.get();
    state_.options.program_name = program_name;
    state_.executable_name = "docbase";
    state_.program_path = "/opt/prog/docbase";
    return RunStartup(state_);
  }

  /// How many times the console showed `line` as a whole line.
  int LineCount(const std::string& line) const {
    const std::string& out = console_->output();
    std::string whole = "\r\n" + line + "\r\n";
    // A line can also stand at the very start of the output with no line break before it; rfind
    // from position 0 tests only that spot.
    int n = out.rfind(line + "\r\n", 0) == 0 ? 1 : 0;
    // Searching again from at + 1 lets two adjacent lines share the break between them: in
    // "\r\nX\r\nX\r\n" the matches at 0 and 3 both count, giving 2.
    for (size_t at = out.find(whole); at != std::string::npos;
         at = out.find(whole, at + 1)) {
      ++n;
    }
    return n;
  }

  // Members are built in order of declaration, so the temporary folder exists before cwd_ enters
  // it, and cwd_ leaves before the folder is removed.
  TempDir dir_;
  ScopedCwd cwd_;
  std::unique_ptr<ScriptedConsole> console_;
  RunState state_;
};

TEST_F(StartupTest, NamesAndSite) {
  Run("111", "WWW.Site.EXE");
  EXPECT_EQ(state_.builtin_name, "WWW.Site.EXE");
  EXPECT_EQ(state_.shown_name, "WWW.Site.exe");  // same length, "exe"
  EXPECT_EQ(state_.host_name, "WWW.Site");
  EXPECT_EQ(state_.target_site, "www.site");
  // The output must begin with the built-in name, a blank line, the program path, the target site
  // and another blank line.
  EXPECT_EQ(console_->output().rfind("WWW.Site.EXE\r\n\r\n/opt/prog/docbase\r\n"
                                     "www.site\r\n\r\n",
                                     0),
            0u);
  EXPECT_EQ(LineCount("Program name:WWW.Site.exe"), 1);
}

// "2" ends the dialogue on the first screen with code 0, and each leading "1" moves one screen
// further. "x1y1z1" shows that other keys are passed over and that three 1s get through without
// ending it. With "11" the third screen is shown and the run ends with code 1.
TEST_F(StartupTest, WhereEachKeyEndsTheDialogue) {
  struct Case {
    const char* keys;
    bool ended;
    int code;
    int screens;  // option blocks shown
  } cases[] = {
      {"2", true, 0, 1},       {"12", true, 0, 2}, {"112", true, 0, 3},
      {"x1y1z1", false, 0, 3}, {"11", true, 1, 3},
  };
  for (const auto& c : cases) {
    Flow flow = Run(c.keys);
    EXPECT_EQ(flow.ended, c.ended) << c.keys;
    EXPECT_EQ(flow.exit_code, c.code) << c.keys;
    // The screens word their continue option in two ways, so both are counted to get the number of
    // screens shown.
    EXPECT_EQ(LineCount("<1> yes, continue") + LineCount("<1> continue"),
              c.screens)
        << c.keys;
  }
}

TEST_F(StartupTest, RenameInstructionsWaitForOne) {
  Flow flow = Run("2x1", "mysite");
  EXPECT_TRUE(flow.ended);
  EXPECT_EQ(flow.exit_code, 1);
  // One poll is counted for each of the three keys "2", "x" and "1".
  EXPECT_EQ(console_->polls(), 3u);
  EXPECT_EQ(state_.shown_name, "mysite.exe");
  EXPECT_EQ(LineCount("BE CAREFUL AND COPY AND RENAME THE PROGRAM ACCORDING TO "
                      "THE INSTRUCTIONS!"),
            1);
  // The second example has no closing parenthesis of its own.
  EXPECT_EQ(LineCount("new program name begins with www...(like "
                      "www.example.com), http...(like http.example.com, or "
                      "https...(like https.example.com)"),
            1);
  EXPECT_EQ(LineCount("<1> yes, continue"), 0);
  const std::string& out = console_->output();
  EXPECT_TRUE(out.ends_with(
      "----------------------------\r\n\r\n<1> = continue and end\r\n"))
      << out;
}

}  // namespace
}  // namespace docbase
