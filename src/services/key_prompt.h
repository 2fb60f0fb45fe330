// The key prompt behind every console question, and the unattended marker.
#pragma once

#include <initializer_list>
#include <string_view>

#include "services/run_state.h"

namespace docbase {

enum class PromptForm {
  kTwoChoice,  ///< "1" goes on, "2" ends the run (exit 0)
  kEnding,     ///< only "1" answers, and it ends the run
  kAnyKey,     ///< any key answers and ends the run
};

/// Shows `options` once, then polls the console until the prompt is
/// answered. Two-choice: returns Go on "1" (or the unattended marker),
/// End(0) on "2". Ending and any-key forms: End(end_code) on their key.
/// At the end of standard input a prompt that can never be answered prints
/// a line saying so and ends with exit 1 (the any-key prompt with
/// `end_code` 0 ends quietly with 0: the work is done). With --yes a
/// two-choice prompt answers "1" and the other forms end at once.
Flow KeyPrompt(RunState& state, PromptForm form,
               std::initializer_list<std::string_view> options, int end_code);

/// True when the current directory, as "cd > key.select.txt" writes it,
/// holds both marker words in lower case.
bool UnattendedMarker();

}  // namespace docbase
