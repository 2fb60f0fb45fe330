// The key prompt behind every console question, and the unattended marker:
// a program folder whose path holds both marker words answers every
// two-choice prompt with "1" by itself.
#include "services/key_prompt.h"

#include "common/ascii.h"
#include "common/io.h"
#include "services/commands.h"
#include "services/console.h"

namespace docbase {

bool UnattendedMarker() {
  // A file that cannot be written (a failed write, which ends the run after
  // this phase) may hold an older path: then there is no marker.
  if (!WriteCurrentDir("key.select.txt").ok()) return false;
  LineReader in(4096);
  if (!in.Open("key.select.txt")) return false;
  std::string lower;
  std::string_view line;
  while (in.Next(&line)) {
    lower.assign(line);
    AsciiLowerInPlace(&lower);
    if (Contains(lower, "tarvok_delovni") && Contains(lower, "txt_tarvok_")) {
      return true;
    }
  }
  return false;
}

Flow KeyPrompt(RunState& state, PromptForm form,
               std::initializer_list<std::string_view> options, int end_code) {
  Console& console = *state.console;
  for (std::string_view option : options) console.Line(option);
  console.Flush();

  if (state.options.yes) {
    return form == PromptForm::kTwoChoice ? Flow::Go() : Flow::End(end_code);
  }
  for (;;) {
    int key = console.PollKey();
    // The marker decides whatever key came, and also when none came.
    if (form == PromptForm::kTwoChoice && UnattendedMarker()) return Flow::Go();
    if (key == kInputEnded) {
      if (form == PromptForm::kAnyKey && end_code == kExitDone) {
        return Flow::End(kExitDone);  // the work is done; nothing to tell
      }
      console.Line("No more input: the program ends here.");
      console.Flush();
      return Flow::End(kExitFailure);
    }
    if (key == kNoKey) {
      console.Pause();
      continue;
    }
    switch (form) {
      case PromptForm::kTwoChoice:
        if (key == '1') return Flow::Go();
        if (key == '2') return Flow::End(kExitDone);
        break;
      case PromptForm::kEnding:
        if (key == '1') return Flow::End(end_code);
        break;
      case PromptForm::kAnyKey:
        return Flow::End(end_code);
    }
  }
}

}  // namespace docbase
