// The per-group views of the keyed pairs: each group's pairs in key and page
// order (the key-word index pages), and each key's groups with the number of
// its lines in each (the all-words index).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/binary_io.h"
#include "common/status.h"
#include "index/keying.h"

namespace docbase {

/// Each group's share of the pair file, spooled into one file in chunks, so
/// that any number of groups costs one pass and bounded memory: the groups'
/// buffers together hold at most a budget of bytes, and a flush writes each
/// buffer as a chunk of its group.
class GroupPairs {
 public:
  /// Reads `pair_file` and spools every pair under the group of its page.
  Status Build(const std::string& pair_file, const std::string& spool_file,
               const std::vector<uint32_t>& group_of_page, long groups);

  /// Reads the pairs of one group in key and page order.
  class Reader {
   public:
    explicit Reader(const GroupPairs& pairs) : pairs_(pairs) { in_.Open(pairs.spool_); }
    void Open(long group);
    bool Next(PairRecord* pair);
    const Status& status() const { return in_.status(); }

   private:
    const GroupPairs& pairs_;
    PairReader in_;
    long group_ = 0;
    size_t chunk_ = 0;
  };

 private:
  struct Chunk {
    uint64_t offset, size;
  };
  std::string spool_;
  std::vector<std::vector<Chunk>> chunks_;
};

/// One key of the all-words index: its word, and the groups that hold it
/// with the lines of each group's occurrences that hold its text.
struct KeyGroups {
  uint32_t key = 0;
  std::string word;
  std::vector<std::pair<uint32_t, uint64_t>> groups;  // group, count
  /// Groups where only lines of other words hold the key's text.
  std::vector<std::pair<uint32_t, uint64_t>> named_only;
};

/// Reads the keys in key order from the pair file, with the counts of the
/// foreign lines (in key order) added: one pass over both, each foreign line
/// costing the same whatever the number of groups.
class KeyGroupReader {
 public:
  /// The foreign lines from the file KeyOccurrences wrote.
  KeyGroupReader(const std::string& pair_file, const std::vector<uint32_t>& group_of_page,
                 const std::string& foreign_file);
  bool Next(KeyGroups* key);
  const Status& status() const;

 private:
  bool NextForeign() { return foreign_in_.Next(&foreign_line_); }

  const std::vector<uint32_t>& group_of_page_;
  ForeignLineReader foreign_in_;
  bool have_foreign_ = false;
  ForeignLine foreign_line_{};
  PairReader in_;
  bool have_ = false;
  PairRecord pending_;
  std::string pending_word_;
  // Per group: 1 + its entry in the current key's groups, or in named_only.
  std::vector<uint32_t> own_slot_, named_slot_;
};

}  // namespace docbase
