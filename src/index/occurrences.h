// The word occurrences of a run. Word extraction hands every word it cuts
// from the numbered pages to the store, page by page; the store keeps them
// in a compact binary file of the working folder, so that each page's words
// can be read back in page position order by the output pages. The keying
// then gives every occurrence its values (key, occurrence number, next page
// holding the word, occurrence-block count), kept by extraction order: in
// memory while they fit, else in bucket files put in order once.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/binary_io.h"
#include "common/status.h"
#include "services/constants.h"

namespace docbase {

inline constexpr uint32_t kNoPage = 0xffffffffu;

/// What the keying gives one occurrence.
struct OccurrenceValues {
  uint32_t key = 0;              ///< position of the word's first record in word order
  uint32_t number = 0;           ///< occurrence number among the key's occurrences
  uint32_t next_page = kNoPage;  ///< page holding the key after this one
  uint32_t block_count = 0;      ///< lines up to the end of this page's run
};

/// One occurrence as the output pages read it.
struct Occurrence {
  uint32_t page = 0;    ///< page index (listing order)
  uint32_t line = 0;
  uint32_t column = 0;
  std::string_view word;
  OccurrenceValues values;
};

/// Appends the word key of `position`: "id" and the position in 8 digits,
/// zero-padded (a wider number whole).
void AppendKey(std::string* out, uint32_t position);

/// Two record fields compared as they stand in a record line, each followed
/// by its closing double quote: bytewise (unsigned), and where one is the
/// other's beginning, its quote against the other's next byte.
int CompareQuotedFields(std::string_view a, std::string_view b);

/// The page order of every list: names compared as quoted record fields.
bool PageNameLess(std::string_view a, std::string_view b);

/// Columns compare as their six-wide record field: numerically below
/// 1000000, as text beyond (a wider column is written whole).
bool ColumnFieldLess(uint32_t a, uint32_t b);

class OccurrenceStore {
 public:
  struct Page {
    std::string name;         ///< lower-cased, as the page list names it
    uint32_t first_seq = 0;   ///< extraction number of its first occurrence
    uint32_t count = 0;       ///< its occurrences
    uint64_t offset = 0;      ///< where its records begin in the file
  };

  /// `folder` holds the files; `bucket_records` occurrences' values are held
  /// in memory at most.
  OccurrenceStore(std::string folder, size_t bucket_records);
  ~OccurrenceStore();

  // Extraction.
  Status Begin();
  void AddPage(std::string_view lower_name);
  /// Adds a word of the current page; its extraction number is records()
  /// before the call. False, and nothing added, when the store is full:
  /// occurrence numbers are 32 bits wide.
  bool AddWord(uint32_t line, uint32_t column, std::string_view word);
  uint64_t most_records() const { return most_records_; }
  /// Lowers the limit, so that tests can reach it.
  void set_most_records(uint64_t most) { most_records_ = std::min(most, kMostRecords); }
  Status EndExtraction();

  // Keying.
  /// Starts the values. Beyond what memory holds they go to at most
  /// `most_buckets` (and at most 64) bucket files open at once, so that
  /// the caller keeps them within the open-file limit.
  Status BeginValues(size_t most_buckets = 64);
  void SetValues(uint32_t seq, const OccurrenceValues& values);
  Status EndValues();

  const std::vector<Page>& pages() const { return pages_; }
  uint64_t records() const { return records_; }
  const std::string& folder() const { return folder_; }
  /// The path of the working file `name` in the store's folder.
  std::string Path(const char* name) const;
  /// Page indices of the pages that hold words, in page order.
  const std::vector<uint32_t>& ordered_pages() const { return ordered_; }

  /// Reads one page's occurrences a line at a time, in page position order
  /// (line, column field text, word, key, occurrence number). Each reader has
  /// its own files, so readers may run on several threads.
  class PageReader {
   public:
    explicit PageReader(const OccurrenceStore& store);
    void Open(uint32_t page);
    /// The next line's occurrences; false at the page's end or on a failure.
    bool NextLine(std::vector<Occurrence>* line);
    const Status& status() const { return status_; }

   private:
    bool ReadOne(Occurrence* o, std::string* word_bytes);
    const OccurrenceStore& store_;
    BinaryReader records_;
    BinaryReader values_;
    uint32_t page_ = 0;
    uint32_t left_ = 0;
    uint32_t seq_ = 0;
    bool have_pending_ = false;
    Occurrence pending_;
    std::string pending_word_;
    std::vector<std::string> words_;  // the line's word bytes
    Status status_;
  };

 private:
  friend class PageReader;

  std::string folder_;
  size_t bucket_records_;
  std::vector<Page> pages_;
  std::vector<uint32_t> ordered_;
  uint64_t records_ = 0;
  static constexpr uint64_t kMostRecords = UINT32_MAX;
  uint64_t most_records_ = kMostRecords;
  BinaryWriter out_;
  // Values: in memory when one bucket holds them all, else in bucket files
  // merged into one file in extraction order.
  std::vector<OccurrenceValues> values_;
  std::vector<std::unique_ptr<BinaryWriter>> buckets_;
  bool values_in_file_ = false;
};

}  // namespace docbase
