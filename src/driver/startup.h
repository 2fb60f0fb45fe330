// Start-up dialogue: the program's name and path, the target site derived
// from the built-in program name, the rename instructions, and the terms,
// font and folder screens with their prompts.
#pragma once

#include <string>
#include <string_view>

#include "services/run_state.h"

namespace docbase {

/// The built-in program name: `option` when given, else `executable` when
/// it holds "www.", "http." or "https.", else "www.example.com.exe"; ".exe"
/// is appended unless the name already ends in it (any letter case).
std::string BuiltinProgramName(std::string_view option,
                               std::string_view executable);

/// Derives the target site from `host_name`; false when the host name holds
/// none of the markers "www.", "http.", "https.".
bool DeriveTargetSite(std::string_view host_name, std::string* site);

/// Runs the start-up dialogue; fills the names and the target site.
Flow RunStartup(RunState& state);

}  // namespace docbase
