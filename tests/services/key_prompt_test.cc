// The key prompt in its three forms with a scripted console, and the
// unattended marker of the program folder's path.
#include "services/key_prompt.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "services/console.h"
#include "test_util.h"

namespace docbase {
namespace {

namespace fs = std::filesystem;
using docbase_test::ScopedCwd;
using docbase_test::TempDir;

// Printed once when input runs out while a prompt is waiting; it is added to the expected output
// only for cases with says_ended.
constexpr char kEnded[] = "No more input: the program ends here.\r\n";

// polls is the number of PollKey calls the prompt makes, end_code is what KeyPrompt is given, and
// exit_code and ended are what it must return.
struct PromptCase {
  const char* name;
  PromptForm form;
  std::string input;
  bool yes;
  int end_code;
  bool ended;
  int exit_code;
  size_t polls;
  bool says_ended;
};

class KeyPromptTest : public ::testing::Test {
 protected:
  KeyPromptTest() : cwd_(dir_.path()) {}
  TempDir dir_;
  ScopedCwd cwd_;
};

// First case: "a3\x1b[A1" is six keys, and only the final '1' lets the run go on, so six polls and
// not ended. Two-choice "x" then end of input gives exit code 1 and the message; for any-key, the
// exit code at end of input is end_code, and only a nonzero one (1) prints the message. With yes
// set, no prompt polls at all.
TEST_F(KeyPromptTest, FormsAndAnswers) {
  const PromptCase cases[] = {
      {"two-choice 1 after ignored keys", PromptForm::kTwoChoice, "a3\x1b[A1",
       false, 0, false, 0, 6, false},
      {"two-choice 2 ends with 0", PromptForm::kTwoChoice, "x2", false, 0, true,
       0, 2, false},
      {"two-choice at end of input", PromptForm::kTwoChoice, "x", false, 0,
       true, 1, 2, true},
      {"ending form ignores 2", PromptForm::kEnding, "2x1", false, 1, true, 1,
       3, false},
      {"ending form at end of input", PromptForm::kEnding, "2", false, 1, true,
       1, 2, true},
      {"any key ends", PromptForm::kAnyKey, "z", false, 1, true, 1, 1, false},
      {"any key at end of input, work done", PromptForm::kAnyKey, "", false, 0,
       true, 0, 1, false},
      {"any key at end of input after a failure", PromptForm::kAnyKey, "",
       false, 1, true, 1, 1, true},
      {"yes answers two-choice with 1", PromptForm::kTwoChoice, "2", true, 0,
       false, 0, 0, false},
      {"yes ends an ending prompt at once", PromptForm::kEnding, "", true, 1,
       true, 1, 0, false},
      {"yes does not wait at the results", PromptForm::kAnyKey, "", true, 0,
       true, 0, 0, false},
  };
  for (const PromptCase& c : cases) {
    // Each case gets a fresh console and state, so polls and output do not carry over from the
    // previous row.
    ScriptedConsole console(c.input);
    RunState state;
    state.console = &console;
    state.options.yes = c.yes;
    Flow flow =
        KeyPrompt(state, c.form, {"<1> first", "<2> second"}, c.end_code);
    EXPECT_EQ(flow.ended, c.ended) << c.name;
    EXPECT_EQ(flow.exit_code, c.exit_code) << c.name;
    EXPECT_EQ(console.polls(), c.polls) << c.name;
    // The option lines come once, however many keys were ignored.
    std::string expected = "<1> first\r\n<2> second\r\n";
    if (c.says_ended) expected += kEnded;
    EXPECT_EQ(console.output(), expected) << c.name;
  }
}

// A console that hands out a list of poll results and can act before each.
class StepConsole : public ScriptedConsole {
 public:
  // before_ gets the index of the coming poll, even past the end of the list; once the list is
  // used up every poll gives kInputEnded.
  StepConsole(std::vector<int> keys, std::function<void(size_t)> before)
      : keys_(std::move(keys)), before_(std::move(before)) {}
  int PollKey() override {
    if (before_) before_(next_);
    return next_ < keys_.size() ? keys_[next_++] : kInputEnded;
  }
  size_t next() const { return next_; }

 private:
  std::vector<int> keys_;
  std::function<void(size_t)> before_;
  size_t next_ = 0;
};

TEST_F(KeyPromptTest, NoKeyPausesAndPollsAgain) {
  // Each kNoKey costs a pause before the next poll; kSpecialKey is passed over without one, and
  // '1' on the fourth poll lets the run go on.
  StepConsole console({kNoKey, kNoKey, kSpecialKey, '1'}, nullptr);
  RunState state;
  state.console = &console;
  Flow flow = KeyPrompt(state, PromptForm::kTwoChoice, {"<1> continue"}, 0);
  EXPECT_FALSE(flow.ended);
  EXPECT_EQ(console.next(), 4u);
  EXPECT_EQ(console.pauses(), 2u);
}

TEST_F(KeyPromptTest, MarkerFolderAnswersTwoChoiceWhateverTheKey) {
  fs::path marked = fs::path(dir_.path()) / "Tarvok_Delovni" / "TXT_TARVOK_1";
  fs::create_directories(marked);
  ScopedCwd in_marked(marked.string());
  // A path with both marker folders counts; every two-choice prompt then goes on, even with "2" or
  // no input at all.
  EXPECT_TRUE(UnattendedMarker());

  for (std::string input : {"2", "", "x"}) {
    ScriptedConsole console(input);
    RunState state;
    state.console = &console;
    EXPECT_FALSE(KeyPrompt(state, PromptForm::kTwoChoice, {"<1>"}, 0).ended)
        << input;
  }
  // Ending and any-key prompts still wait for their key.
  ScriptedConsole console("2");
  RunState state;
  state.console = &console;
  Flow flow = KeyPrompt(state, PromptForm::kEnding, {"<1>"}, 1);
  // "2" is ignored by the ending form, and the second poll finds the input ended, so the marker
  // made no difference here.
  EXPECT_EQ(console.polls(), 2u);
  EXPECT_TRUE(flow.ended);
}

TEST_F(KeyPromptTest, OneMarkerWordIsNoMarker) {
  for (const char* folder : {"tarvok_delovni_only", "txt_tarvok_only"}) {
    fs::path p = fs::path(dir_.path()) / folder;
    fs::create_directories(p);
    ScopedCwd in(p.string());
    EXPECT_FALSE(UnattendedMarker()) << folder;
    ScriptedConsole console("2");
    RunState state;
    state.console = &console;
    // Without the marker, "2" ends the two-choice prompt as usual.
    EXPECT_TRUE(KeyPrompt(state, PromptForm::kTwoChoice, {"<1>"}, 0).ended)
        << folder;
  }
}

TEST_F(KeyPromptTest, MarkerIsTestedAtEveryPoll) {
  // The folder takes the marker words only while the prompt is waiting; the
  // prompt must notice at the very next poll although no "1" ever comes.
  fs::path marked = fs::path(dir_.path()) / "tarvok_delovni" / "txt_tarvok_";
  fs::create_directories(marked);
  // Before poll index 3 the working folder moves into the lower-cased marker path; that poll still
  // returns 'z', and the prompt must go on after it, so 'w' is never read and next() stays at
  // four.
  StepConsole console({'x', kNoKey, 'y', 'z', 'w'}, [&](size_t poll) {
    if (poll == 3) fs::current_path(marked);
  });
  RunState state;
  state.console = &console;
  Flow flow = KeyPrompt(state, PromptForm::kTwoChoice, {"<1>", "<2>"}, 0);
  // The callback moved the working folder outside any ScopedCwd, so the fixture's folder is made
  // current again here.
  fs::current_path(dir_.path());
  EXPECT_FALSE(flow.ended);
  EXPECT_EQ(console.next(), 4u);
}

}  // namespace
}  // namespace docbase
