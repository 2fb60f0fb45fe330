// Text-to-page conversion: reads each text of txt_in once, works out the
// clean and distinct names in memory and keeps each text's page lines in one
// working file, to be made into its page by the page set.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/blob_store.h"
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

/// The pages of a run's texts: each text's page lines in a working file, and
/// the name of the page that each one becomes.
struct TextPages {
  explicit TextPages(std::string path) : lines(std::move(path)) {}
  struct Page {
    std::string name;  ///< the page's name ("my_text.htm")
    uint32_t lines;    ///< its lines in `lines`
  };
  BlobStore lines;
  std::vector<Page> pages;  ///< in listing order of their names
};

/// The lines of a text's page from the bytes its page is made of (the text
/// as read, through PageInputOf: no byte-order mark, in UTF-8 where it could
/// be converted): every line without its trailing blanks and ended with
/// CR LF. Returns the number of lines.
long AppendPageLines(std::string_view text, std::string* lines);

/// The head of a text's page (with its title) and its tail, each of whole
/// lines; the text's page lines stand between them.
void AppendTextPageHead(std::string_view page_name, std::string* page);
void AppendTextPageTail(std::string* page);

/// The phase: reads every text, names the pages, shows them and "number of
/// files =" with its prompt ("2" ends the run), then makes htm_in and
/// htm_ndx/htm_in present and empty. `texts->lines` is written anew.
Flow RunTextToPage(RunState& state, TextPages* texts);

}  // namespace docbase
