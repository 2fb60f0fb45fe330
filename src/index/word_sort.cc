#include "index/word_sort.h"
#include <algorithm>
#include <cstring>
#include "common/ascii.h"
#include "index/occurrences.h"
namespace docbase {
namespace {
int CmpQ(std::string_view a, std::string_view b, bool lower) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = lower ? LowerByte(a[i]) : a[i];
    unsigned char y = lower ? LowerByte(b[i]) : b[i];
    if (x != y) return x - y;
  }
  if (a.size() == b.size()) return 0;
  if (a.size() < b.size()) return '"' - (unsigned char)(lower ? LowerByte(b[n]) : b[n]);
  return (unsigned char)(lower ? LowerByte(a[n]) : a[n]) - '"';
}
}  // namespace
bool WordOrderLess(const WordRecord& a, const WordRecord& b) {
  int c = CmpQ(a.word, b.word, true);
  if (c != 0) return c < 0;
  if (a.page != b.page) return a.page < b.page;
  if (a.line != b.line) return a.line < b.line;
  c = CmpQ(a.word, b.word, false);
  if (c != 0) return c < 0;
  if (a.column != b.column) return ColumnFieldLess(a.column, b.column);
  return a.seq < b.seq;
}
WordSorter::WordSorter(std::string, size_t, size_t) {}
WordSorter::~WordSorter() = default;
Status WordSorter::Add(const WordRecord& r) {
  recs_.push_back({r.seq, r.page, r.line, r.column, std::string(r.word)});
  return Status();
}
Status WordSorter::Finish() {
  order_.resize(recs_.size());
  for (size_t i = 0; i < order_.size(); ++i) order_[i] = i;
  auto view = [&](size_t i) { const Rec& r = recs_[i]; return WordRecord{r.seq, r.page, r.line, r.column, r.word}; };
  std::sort(order_.begin(), order_.end(), [&](size_t a, size_t b) { return WordOrderLess(view(a), view(b)); });
  return Status();
}
bool WordSorter::Next(WordRecord* out) {
  if (at_ >= order_.size()) return false;
  const Rec& r = recs_[order_[at_++]];
  *out = WordRecord{r.seq, r.page, r.line, r.column, r.word};
  return true;
}
Status WordSorter::status() const { return Status(); }
}  // namespace docbase
