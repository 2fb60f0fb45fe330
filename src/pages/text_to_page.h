// Text-to-page conversion: copies the texts of txt_in into txt_wrk under
// clean names, writes one page file per text into htm_wrk and publishes the
// pages to htm_in and htm_ndx/htm_in.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "services/run_state.h"

namespace docbase {

/// The clean name of a text file name (already trimmed of blanks).
std::string CleanTextName(std::string_view name);

/// The page name of a listed text name: the name trimmed of blanks up to and
/// including the dot of its first ".txt" (any letter case), then "htm".
std::string PageNameOf(std::string_view listed_name);

/// The final names of the listed texts (in listing order), chosen so that
/// every text has a page name of its own, letter case ignored: a text whose
/// page name an earlier text has already taken gets "_2", "_3"... after the
/// part before its first ".txt" (numbers whose page name any listed text has
/// are skipped). A name that a refused rename has left naming its page like
/// a numbered page or the promotional page, or holding a line break, takes
/// its clean name instead, numbered the same way. Unchanged names are
/// returned as listed.
std::vector<std::string> DistinctTextNames(const std::vector<std::string>& listed);

/// The phase: copies, renames and converts the texts, shows the pages and
/// "number of files =" with its prompt ("2" ends the run), then fills htm_in
/// and htm_ndx/htm_in with exactly the pages of htm_wrk.
Flow RunTextToPage(RunState& state);

}  // namespace docbase
