// Keying: walks the occurrences in word order once, giving every word its
// key (the position of its first record) and every occurrence its number,
// and working out, per key, the next page holding it and the occurrence-
// block count of each page, as the key's occurrence lines would give them.
// Words whose text holds another word's key bring their line into that
// key's occurrence lines too; such keys are finished once all lines are met.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/binary_io.h"
#include "common/status.h"
#include "index/occurrences.h"
#include "index/word_sort.h"

namespace docbase {

/// Calls f(position) for every key text ("id" and eight or more digits) in
/// `text` that could name a key: eight digits, or more without a leading 0.
template <typename F>
void ForEachKeyPosition(std::string_view text, F&& f) {
  size_t at = text.find("id");
  while (at != std::string_view::npos) {
    size_t digits = 0;
    while (at + 2 + digits < text.size() && text[at + 2 + digits] >= '0' &&
           text[at + 2 + digits] <= '9') {
      ++digits;
    }
    uint64_t value = 0;
    for (size_t d = 1; d <= digits && d <= 10; ++d) {
      value = value * 10 + static_cast<uint64_t>(text[at + 1 + d] - '0');
      if (d == 8 || (d > 8 && text[at + 2] != '0')) {
        if (value <= 0xffffffffull) f(static_cast<uint32_t>(value));
      }
    }
    at = text.find("id", at + 1);
  }
}

/// A line of another word that holds a key's text: it counts for the key's
/// group cross-links in the group of `page`.
struct ForeignLine {
  uint32_t key;
  uint32_t page;
};

/// Writes one foreign line as the foreign-line file holds it.
void WriteForeignLine(BinaryWriter& out, const ForeignLine& line);

/// Reads a foreign-line file in the order written.
class ForeignLineReader {
 public:
  bool Open(const std::string& path) { return in_.Open(path); }
  bool Next(ForeignLine* line);
  const Status& status() const { return in_.status(); }

 private:
  BinaryReader in_{64 * 1024};
};

/// The key positions that the words name, collected during the word
/// extraction. They are sorted and freed of repeats in memory; beyond their
/// budget they go through a sort of their own, in run files of the working
/// folder, so that their memory does not grow with the texts.
class NamedKeys {
 public:
  NamedKeys();
  ~NamedKeys();
  NamedKeys(const NamedKeys&) = delete;
  NamedKeys& operator=(const NamedKeys&) = delete;

  /// The folder of the run files; before the first Add.
  void set_folder(std::string folder) { folder_ = std::move(folder); }
  Status Add(uint32_t key);
  /// Ends the collection. Keys from `records` on cannot exist (a key is the
  /// position of an occurrence) and are dropped.
  Status Finish(uint64_t records);
  /// The next named key, in increasing order and each once; false at the
  /// end or on a failure (status()).
  bool Next(uint32_t* key);
  Status status() const { return status_; }

 private:
  void Compact();
  Status Spill();

  std::string folder_ = ".";
  std::vector<uint32_t> keys_;
  size_t budget_;  // keys held in memory at most
  std::unique_ptr<WordSorter> spilled_;
  uint64_t records_ = UINT64_MAX;
  size_t cursor_ = 0;
  bool have_last_ = false;
  uint32_t last_ = 0;
  Status status_;
};

struct KeyingInput {
  /// Page index of each page rank (the sorter's page field).
  std::vector<uint32_t> page_of_rank;
  /// Key positions that some word's text names.
  NamedKeys named_keys;
};

/// Reads `sorter` to its end; sets the values of every occurrence in
/// `store`; writes the pairs (one per key and page: the page's count and
/// the first occurrence's number and word) in key and page order to
/// `pair_file`; writes the foreign lines, in key order (and word order
/// within a key), to `foreign_file`. Reads `input.named_keys` to its end.
///
/// Memory: the per-page scans and a budget of their own for the current
/// key's occurrences and the lines that name keys; the rest goes to files
/// of the store's folder (key_lines.bin, held_lines.bin, named_pages.bin,
/// naming_<n>.bin), removed at the end.
Status KeyOccurrences(KeyingInput& input, WordSorter& sorter, OccurrenceStore& store,
                      const std::string& pair_file, const std::string& foreign_file);

/// One pair as written: key, page index, occurrences on the page, and the
/// number and word of the first of them.
struct PairRecord {
  uint32_t key = 0;
  uint32_t page = 0;
  uint32_t count = 0;
  uint32_t number = 0;
  std::string_view word;
};

/// Reads pairs written by KeyOccurrences (or a group's share of them).
class PairReader {
 public:
  bool Open(const std::string& path) { return in_.Open(path); }
  void Seek(uint64_t offset, uint64_t limit) { in_.Seek(offset, limit); }
  bool Next(PairRecord* pair);
  const Status& status() const { return in_.status(); }

 private:
  BinaryReader in_{256 * 1024};
};

/// Appends the bytes of one pair as the pair files hold it.
void AppendPair(std::string* out, const PairRecord& pair);
void WritePair(BinaryWriter& out, const PairRecord& pair);

}  // namespace docbase
