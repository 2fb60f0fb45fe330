#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>
#include "common/status.h"
namespace docbase {
struct WordRecord {
  uint32_t seq = 0;
  uint32_t page = 0;
  uint32_t line = 0;
  uint32_t column = 0;
  std::string_view word;
};
bool WordOrderLess(const WordRecord& a, const WordRecord& b);
class WordSorter {
 public:
  WordSorter(std::string folder, size_t run_records, size_t merge_width);
  ~WordSorter();
  Status Add(const WordRecord& record);
  Status Finish();
  bool Next(WordRecord* record);
  Status status() const;
  uint64_t bytes_written() const { return 0; }
  uint64_t peak_disk_bytes() const { return 0; }
  size_t records() const { return recs_.size(); }
 private:
  struct Rec { uint32_t seq, page, line, column; std::string word; };
  std::vector<Rec> recs_;
  std::vector<size_t> order_;
  size_t at_ = 0;
};
}  // namespace docbase
