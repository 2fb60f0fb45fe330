// The run state: the few values that pass from one phase to another outside
// files, and the way a phase tells the driver to go on or to end the run.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "common/io.h"

namespace docbase {

class Console;

/// What a phase returns: go on with the next phase, or end the run now with
/// an exit status.
struct Flow {
  bool ended = false;
  int exit_code = 0;
  static Flow Go() { return Flow{}; }
  static Flow End(int code) { return Flow{true, code}; }
};

/// Exit statuses of the run.
enum ExitCode : int {
  kExitDone = 0,       ///< completed, or the user chose to end ("2")
  kExitFailure = 1,    ///< a failure ended the run
  kExitUsage = 2,      ///< bad command line
};

/// Records `failure` as the failure that ends the run (see RecordFailure)
/// and ends it: the driver then names the file and the cause.
inline Flow EndRun(const Status& failure) {
  RecordFailure(failure);
  return Flow::End(kExitFailure);
}

/// Output parameters of the generated pages.
struct OutputParams {
  std::string code_page = "UTF-8";
  std::string font_color = "red";
  std::string font_size = "140%";
  bool find_word = true;
};

/// Options from the command line that change how the run behaves.
struct RunOptions {
  bool yes = false;                 ///< answer every two-choice prompt with "1"
  bool has_address = false;         ///< --address given
  std::string address;              ///< its text
  std::string program_name;         ///< --program-name, or empty
  long sort_chunk_lines = 250000;   ///< word occurrences the sort holds in memory
  long sort_merge_width = 64;       ///< sorted runs merged at once
  bool stats = false;               ///< print phase statistics at the end
  bool keep_work = false;           ///< leave the working files for inspection
  /// --group-size: pages a page group holds; 0 = the number of input files.
  long group_size = 0;
  /// --group-size auto: the size chosen from the page sizes it gives.
  bool group_size_auto = false;
  /// --block-lines: the index and search pages cut into blocks of about this
  /// many lines; 0 = one run of inline content; -1 = not given.
  long block_lines = -1;
  /// --page-bytes: the byte budget of --group-size auto; 0 = the default.
  long page_bytes = 0;
  /// --word-finder: the "Find a word" field and its words files.
  bool word_finder = false;
  /// --no-word-finder: none, also under --group-size auto.
  bool no_word_finder = false;
  /// --highlight-color, --highlight-size, --find-word: the rows of the
  /// parameter overview the user chose, as listed there; empty = none.
  std::string highlight_color;
  std::string highlight_size;
  std::string find_word;
  /// --input-encoding: the code page (1250 ... 1258, 54936) that texts
  /// which are not UTF-8 are converted from; 0 = not given.
  int input_code_page = 0;
};

/// The largest page a writer wrote, for the hint at the results screen.
struct PageSizes {
  std::string largest;
  unsigned long long bytes = 0;
  void Note(const std::string& name, unsigned long long size) {
    if (size > bytes) {
      largest = name;
      bytes = size;
    }
  }
};

struct RunState {
  Console* console = nullptr;
  RunOptions options;

  std::string builtin_name;    ///< e.g. "www.example.com.exe"
  std::string shown_name;      ///< builtin name with "exe" as its extension
  std::string host_name;       ///< builtin name without its extension
  std::string target_site;     ///< "www.", "http://" or "https://" + host
  std::string typed_address;   ///< typed at the address prompt; may be empty
  std::string program_path;    ///< absolute path of the running executable
  std::string executable_name; ///< file name the program was started as

  long input_files = 0;        ///< lines of txt_file.list

  OutputParams params;
  long page_groups = 0;
  /// Lines per block of the index and search pages; 0 = no blocks.
  long block_lines = 0;
  /// The all-words index in parts: the first key of each part after the
  /// first (index_2.htm, index_3.htm ...); empty = one index.htm.
  std::vector<std::string> index_part_keys;
  /// The first and the last word of each part of the all-words index, in
  /// turn, for the directory of the parts (set with index_part_keys).
  std::vector<std::string> index_part_words;
  /// The largest page the run wrote, for the hint at the results screen.
  std::string largest_page;
  unsigned long long largest_page_bytes = 0;
  /// Pages written straight into htm_out, sorted.
  std::vector<std::string> published;
  long long occurrence_count = 0;
  long long entry_counter = 0;  ///< full entries of the key-word index pages
  /// The search pages' pseudo-random sequence: MINSTD from 1, over the run.
  std::minstd_rand random;

  /// Notes the size of a page written to the document base.
  void NotePageSize(const std::string& name, unsigned long long bytes) {
    if (bytes > largest_page_bytes) {
      largest_page = name;
      largest_page_bytes = bytes;
    }
  }
  void NotePageSizes(const PageSizes& sizes) { NotePageSize(sizes.largest, sizes.bytes); }

  /// Next pseudo-random number r with 0 <= r < 1.
  double NextRandom() {
    unsigned long x = random();
    return static_cast<double>(x - 1) / 2147483646.0;
  }
};

}  // namespace docbase
