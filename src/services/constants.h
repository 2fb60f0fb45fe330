// Constants that several phases share.
#pragma once

#include <string_view>

namespace docbase {

/// The maker's web address (maker link, terms and results screens).
inline constexpr std::string_view kMakerAddress = "http://www.example.com";

/// The web search engine's query address (search links of the index and
/// search pages, and their estimated sizes).
inline constexpr std::string_view kSearchAddress = "http://www.google.com/search?q=";

/// The folder of the run's own working files (the occurrence store, the
/// sort's runs); a run empties it when it starts, the clean-up removes it.
inline constexpr char kWorkFolder[] = "wrd_24";

}  // namespace docbase
