// The word finder: a "Find a word" field that a small script adds to the
// all-words index parts and the contents page, and the script files of the
// words it searches (words.js, and for a large vocabulary the files
// words_1.js, words_2.js ... that words.js names, loaded when a typed text
// needs them). Script files load from a folder (file://) as from a web
// server, where a fetched word list would not.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/io.h"
#include "common/status.h"
#include "services/run_state.h"

namespace docbase {

/// The finder's page script and the words file every page loads first.
inline constexpr std::string_view kFinderScriptName = "finder.js";
inline constexpr std::string_view kWordsFileName = "words.js";
/// Bytes of one words file, about: a file of this size loads in a few tens
/// of milliseconds; a vocabulary beyond it is split into several.
inline constexpr size_t kWordChunkBytes = 256 * 1024;

/// Whether the run adds the finder: --word-finder, or --group-size auto
/// unless --no-word-finder.
bool WordFinderOn(const RunOptions& options);

/// The line that adds the finder to a page, right after its <body> line.
void WriteFinderHook(LineWriter& out);

/// The length in bytes of the character at `at` of `text`: a whole UTF-8
/// sequence, or the longest start of one that a bad byte cuts off (which a
/// browser shows as one replacement character), at least 1.
size_t Utf8CharLength(std::string_view text, size_t at);

/// Appends `bytes` as a JavaScript string literal in double quotes, in
/// ASCII: UTF-8 characters as \u escapes, a byte that starts none as
/// \ufffd (as the browser shows it on the page), quotes, backslashes, "<"
/// and control bytes escaped, so that no text closes a script.
void AppendScriptString(std::string* out, std::string_view bytes);

/// Writes the words files into `folder` from the words of the all-words
/// index given in its order. Holds at most one file's words in memory.
/// Each file after the first is cut where the words share the shortest
/// start, and words.js lists for each file the starts of its words (the
/// shortest that tell them from the words of the files around it), so the
/// page loads only the files whose starts fit the typed text.
class WordFileWriter {
 public:
  explicit WordFileWriter(std::string folder, size_t chunk_bytes = kWordChunkBytes);

  /// One word of the index: as written, its key number, the index part
  /// (0-based) that holds its entry and its number of occurrences.
  void Add(std::string_view word, uint32_t key, size_t part, uint64_t count);

  /// Writes the last file and words.js, which names the index parts
  /// `part_names` and the files; a vocabulary of one file's size is written
  /// into words.js alone. The first failure since the start, if any.
  Status Finish(const std::vector<std::string>& part_names);

 private:
  void WriteChunk(size_t words, bool has_next);
  std::string_view Folded(size_t i) const;

  std::string folder_;
  size_t chunk_bytes_;
  std::string folded_;               // the words, A-Z lower-cased, end to end
  std::vector<size_t> folded_end_;
  std::string records_;              // their lines as the file holds them
  std::vector<size_t> record_end_;
  std::string before_;               // the last word of the file before
  bool has_before_ = false;
  size_t chunks_ = 0;
  std::string chunk_keys_;           // words.js's list of starts per file
  std::vector<uint32_t> lcp_;        // scratch
  std::string key_;                  // scratch
  Status status_;
};

/// Writes finder.js, the page script of the finder, into `folder`.
Status WriteFinderScript(const std::string& folder);

}  // namespace docbase
