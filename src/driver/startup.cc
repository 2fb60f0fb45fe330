// Start-up dialogue: the program's name and path, the target site that the
// web-search links point to, the rename instructions when the program's name
// names no web site, and the terms, font and folder screens.
#include "driver/startup.h"

#include "common/ascii.h"
#include "services/commands.h"
#include "services/console.h"
#include "services/constants.h"
#include "services/key_prompt.h"

namespace docbase {
namespace {

constexpr std::string_view kDefaultProgramName = "www.example.com.exe";

// The search ignores letter case and looks anywhere in the name, not only at its start. "https."
// does not contain "http.", so each marker is matched on its own.
bool HoldsSiteMarker(std::string_view name) {
  return ContainsIgnoreCase(name, "www.") ||
         ContainsIgnoreCase(name, "http.") ||
         ContainsIgnoreCase(name, "https.");
}

void Lines(Console& console, std::initializer_list<std::string_view> lines) {
  for (std::string_view line : lines) console.Line(line);
}

// Shown when the host name holds no marker. The prompt is given kExitFailure, and RunStartup
// returns this flow, so the terms, font and folder screens are not reached.
Flow RenameInstructions(RunState& state) {
  Lines(*state.console,
        {"", "----------------------------",
         "The program creates Google search queries that point to (your) "
         "website, which is summarized in the program name.",
         "Therefore, you must rename the program according to the name of "
         "(your) website, but the condition is that the",
         "new program name begins with www...(like www.example.com), "
         "http...(like http.example.com, or https...(like "
         "https.example.com)",
         "BE CAREFUL AND COPY AND RENAME THE PROGRAM ACCORDING TO THE "
         "INSTRUCTIONS!",
         "----------------------------", ""});
  return KeyPrompt(state, PromptForm::kEnding, {"<1> = continue and end"},
                   kExitFailure);
}

// The prompt is given kExitDone, not a failure code. PhaseRunner::Step takes an ended flow that
// carries kExitDone as the user's choice to end, and it wins over any failed write.
Flow TermsScreen(RunState& state) {
  Console& console = *state.console;
  Lines(console, {"====================================", "",
                  "THE PROGRAM INDEXES A GROUP OF TXT FILES ON EACH WORD AND "
                  "CREATES A DOCUMENT BASE",
                  ""});
  console.Line("Program name:" + state.shown_name);
  Lines(console,
        {"(c) 2026 docbase contributors", "Terms of use:",
         "The author of the program is not responsible for any direct or "
         "indirect damages resulting from any errors in the program.",
         "Users accept this risk and use the program at their own risk.", "",
         "Users may use the program only for their own personal or non-profit "
         "purposes.",
         "All rights in the program are reserved and in particular not "
         "allowed:",
         "- change program;",
         "- integration of the program into other software products.", ""});
  console.Line("Info: " + std::string(kMakerAddress));
  Lines(console, {"", "====================================",
                  "Do you accept the terms of use?", ""});
  return KeyPrompt(state, PromptForm::kTwoChoice,
                   {"<1> yes, continue", "<2> no, end"}, kExitDone);
}

Flow FontNotice(RunState& state) {
  Lines(*state.console,
        {"", "----------------------------",
         "FONT CONSOLAS OR LUCIDA CONSOLE MUST BE SELECTED IN THE PROGRAM "
         "EXECUTION WINDOW.",
         "Setting procedure (necessary for correct printing):",
         "- move the mouse to the center of the upper bold edge of the "
         "execution window;",
         "- right mouse click;", "- select Properties from the drop-down menu;",
         "- select the Font tab;",
         "- this tab includes the Consolas or Lucida Console font.", "",
         "In the Layout tab, select the size of the execution window.",
         "Selected settings work when the program is restarted.",
         "----------------------------", ""});
  return KeyPrompt(state, PromptForm::kTwoChoice, {"<1> continue", "<2> end"},
                   kExitDone);
}

Flow FolderNotice(RunState& state) {
  Lines(*state.console,
        {"", "----------------------------",
         "THE PROGRAM MUST BE INSTALLED IN YOUR OWN DIRECTORY.",
         "During execution, the program creates and also deletes most *.txt "
         "and other files.",
         "",
         "The TXT files you want to index must be written in UTF-8 format and "
         "copied to the TXT_IN subfolder.",
         "The TXT file names must not contain spaces or special characters "
         "(ASCII only).",
         "----------------------------", ""});
  return KeyPrompt(state, PromptForm::kTwoChoice, {"<1> continue", "<2> end"},
                   kExitDone);
}

}  // namespace

std::string BuiltinProgramName(std::string_view option,
                               std::string_view executable) {
  std::string name;
  if (!option.empty()) {
    name = option;
  } else if (HoldsSiteMarker(executable)) {
    name = executable;
  } else {
    return std::string(kDefaultProgramName);
  }
  // The size test comes first because substr(size - 4) on a shorter name would throw
  // std::out_of_range. A name such as "abc" becomes "abc.exe".
  if (name.size() < 4 ||
      !EqualsIgnoreCase(std::string_view(name).substr(name.size() - 4),
                        ".exe")) {
    name += ".exe";
  }
  return name;
}

bool DeriveTargetSite(std::string_view host_name, std::string* site) {
  // The first marker found decides; what follows its last occurrence is the
  // site's host part. No marker overlaps itself, so the last occurrence is
  // where repeated cutting would end too.
  static constexpr struct {
    std::string_view marker;
    std::string_view prefix;
  } kMarkers[] = {
      {"www.", "www."}, {"http.", "http://"}, {"https.", "https://"}};
  std::string host = AsciiLower(host_name);
  for (const auto& m : kMarkers) {
    size_t at = host.rfind(m.marker);
    if (at == std::string::npos) continue;
    *site = std::string(m.prefix) + host.substr(at + m.marker.size());
    return true;
  }
  return false;
}

Flow RunStartup(RunState& state) {
  Console& console = *state.console;
  state.builtin_name =
      BuiltinProgramName(state.options.program_name, state.executable_name);
  // The built-in name always ends in a three-letter extension here.
  const std::string& builtin = state.builtin_name;
  state.shown_name = builtin.substr(0, builtin.size() - 3) + "exe";
  state.host_name = builtin.substr(0, builtin.size() - 4);
  SetListedProgramName(state.shown_name);

  console.Line(builtin);
  console.Line("");
  console.Line(state.program_path);

  // A name without a marker ends the start-up here, after the name and path are printed. For
  // example, the option "mysite" gives the built-in name "mysite.exe" and the host name "mysite".
  if (!DeriveTargetSite(state.host_name, &state.target_site)) {
    return RenameInstructions(state);
  }
  console.Line(state.target_site);
  console.Line("");

  // The screens run in this order, and the first flow that has ended stops the chain and is
  // returned as it is.
  Flow flow = TermsScreen(state);
  if (flow.ended) return flow;
  flow = FontNotice(state);
  if (flow.ended) return flow;
  return FolderNotice(state);
}

}  // namespace docbase
