// Word extraction: cuts every word outside HTML tags out of the numbered
// pages, with page, line and column, and hands it to the occurrence store
// and the word sort.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/io.h"
#include "services/run_state.h"

namespace docbase {

class OccurrenceStore;
class WordSorter;
struct KeyingInput;

/// Gives the bytes of the next numbered page, in page order, in `*page`.
using NextPage = std::function<Status(std::string_view* page)>;

/// Writes the list of the numbered pages `names` into dir_02.txt and cuts
/// the words of each page, as `next_page` gives them in that order, into
/// `store` and `sorter`; fills the page ranks and the key texts that words
/// name into `keying`; prints "processed 10%".
Flow RunWordExtraction(RunState& state, const std::vector<std::string>& names,
                       const NextPage& next_page, OccurrenceStore& store, WordSorter& sorter,
                       KeyingInput* keying);

/// What the line filters remember from one line to the next: the flags of
/// the script and style blocks, cleared when a page is opened, and the
/// carried tag (the last line examined ended inside an unclosed tag), which
/// only a later ">" clears, also across pages.
struct LineScanState {
  bool script_opened = false;
  bool script_closed = false;
  bool style_opened = false;
  bool style_closed = false;
  bool carried_tag = false;

  /// Clears the block flags, as opening a page does.
  void StartPage() {
    script_opened = script_closed = false;
    style_opened = style_closed = false;
  }
};

/// A word cut from a page line.
struct CutWord {
  std::string_view word;  ///< cleaned bytes: outer quotes gone, inner ones apostrophes
  long column = 0;        ///< 1-based byte position of the word in the line
  long scan_pos = 0;      ///< 1-based position at which the word was cut
};

/// Cuts the words out of page lines. Keeps its scratch buffers from line to
/// line, so a steady stream of lines allocates nothing.
class WordCutter {
 public:
  /// Runs the line filters (script and style blocks, numbered links, the
  /// "look_at:" marker) and the tag spans on `line`, updating `state`.
  /// False when the line is skipped: it yields nothing and gets no log
  /// entry. Otherwise `words` receives the words of 3 bytes or more in the
  /// order they are cut; the views stay valid until the next call.
  bool CutLine(std::string_view line, LineScanState* state,
               std::vector<CutWord>* words);

 private:
  struct Span {
    long start;  // 1-based position of "<" (or 1 for a carried tag)
    long end;    // 1-based position of ">" (or the line's last position)
  };

  bool PassesFilters(std::string_view line, LineScanState* state);
  bool BuildSpans(std::string_view line, bool* carried_tag);
  void CutWords(std::string_view line);
  void Candidate(std::string_view line, long first, long last, long scan_pos);

  std::string lower_;
  std::vector<Span> spans_;
  std::string text_;  // the cleaned words of the line, one after another
  struct Cut {
    size_t offset, size;
    long column, scan_pos;
  };
  std::vector<Cut> cuts_;
};

/// Cuts the indexed words of one page, its lines cut as LineCursor cuts
/// them (the block flags start afresh, the
/// carried tag goes on from the page before): every word the cutter yields, taken
/// as the later steps read it (at most the field size) and without those
/// that hold "&nbsp;" in any letter case; calls f(line, column, word) for
/// each, in page order, and stops at the first failure f reports.
Status CutIndexedWords(std::string_view page, WordCutter& cutter, LineScanState* scan,
                       const std::function<Status(uint32_t, uint32_t, std::string_view)>& f);

}  // namespace docbase
