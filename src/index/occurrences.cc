// The occurrence store: a page-ordered record file written during the word
// extraction, and the values of every occurrence by extraction number.
#include "index/occurrences.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/io.h"
#include "common/numbers.h"

namespace docbase {
namespace {

// Record file: per record the line and column as two 32-bit words, a 16-bit word length and the
// word's bytes, with the pages one after another in the order they were added.
constexpr const char* kRecordFile = "occurrences.bin";
// Values by extraction number, one OccurrenceValues each. EndValues writes it only when the values
// do not fit one bucket.
constexpr const char* kValuesFile = "values.bin";

// The six-wide text of a column field.
std::string ColumnText(uint32_t column) {
  std::string s;
  AppendRightAligned(&s, column, 6);
  return s;
}

}  // namespace

// Compares two fields as if each ended in a closing quote. When the shared bytes are equal, the
// shorter field's quote meets the longer field's next byte. For example, "ab" sorts after "ab!"
// ('"' is 34, '!' is 33) but before "abc".
int CompareQuotedFields(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  // memcmp is skipped when a field is empty, because an empty view's data pointer may be null.
  int c = n == 0 ? 0 : std::memcmp(a.data(), b.data(), n);
  if (c != 0) return c;
  if (a.size() == b.size()) return 0;
  // The shorter field's closing quote meets the longer one's next byte.
  if (a.size() < b.size()) return '"' - static_cast<unsigned char>(b[n]);
  return static_cast<unsigned char>(a[n]) - '"';
}

namespace {

// Page position order of two occurrences of one page and line: the column
// field, the word, the key and the occurrence number, as the fields of a
// record line compare.
bool PositionLess(const Occurrence& a, const Occurrence& b) {
  // The line is not compared here: the caller only compares occurrences that are on the same page
  // and line.
  if (a.column != b.column) return ColumnFieldLess(a.column, b.column);
  int c = CompareQuotedFields(a.word, b.word);
  if (c != 0) return c < 0;
  if (a.values.key != b.values.key) {
    // Keys compare as their "id" text, not as numbers. So id100000000 (nine digits) sorts before
    // id99999999, because '1' < '9'.
    std::string ka, kb;
    AppendKey(&ka, a.values.key);
    AppendKey(&kb, b.values.key);
    return CompareQuotedFields(ka, kb) < 0;
  }
  // Numbers compare as decimal text, so 10 sorts before 9.
  return CompareQuotedFields(Decimal(a.values.number), Decimal(b.values.number)) < 0;
}

}  // namespace

// Writes "id" and the position in decimal, padded with zeros to at least eight digits: 42 gives
// id00000042. The largest 32-bit value has ten digits, which fits the twelve-byte buffer.
void AppendKey(std::string* out, uint32_t position) {
  char text[12];
  int n = 0;
  do {
    text[sizeof text - 1 - n++] = static_cast<char>('0' + position % 10);
    position /= 10;
  } while (position != 0);
  while (n < 8) text[sizeof text - 1 - n++] = '0';
  out->append("id");
  out->append(text + sizeof text - n, static_cast<size_t>(n));
}

bool PageNameLess(std::string_view a, std::string_view b) { return CompareQuotedFields(a, b) < 0; }

// When both values are below 1000000, numeric order is used directly. Otherwise the order follows
// their six-wide texts, not their values.
bool ColumnFieldLess(uint32_t a, uint32_t b) {
  if (a < 1000000 && b < 1000000) return a < b;
  return ColumnText(a) < ColumnText(b);
}

// bucket_records_ is at least 1, so the divisions in BeginValues and SetValues never divide by
// zero.
OccurrenceStore::OccurrenceStore(std::string folder, size_t bucket_records)
    : folder_(std::move(folder)), bucket_records_(std::max<size_t>(1, bucket_records)) {}

OccurrenceStore::~OccurrenceStore() = default;

std::string OccurrenceStore::Path(const char* name) const {
  return folder_.empty() ? std::string(name) : folder_ + "/" + name;
}

// Must come before AddPage and AddWord, which write through out_.
Status OccurrenceStore::Begin() {
  out_.Open(Path(kRecordFile));
  return out_.status();
}

// The page starts at the current record count and file offset. PageReader::Open takes the next
// page's offset as this page's end.
void OccurrenceStore::AddPage(std::string_view lower_name) {
  Page p;
  p.name.assign(lower_name);
  p.first_seq = static_cast<uint32_t>(records_);
  p.offset = out_.offset();
  pages_.push_back(std::move(p));
}

// Returns false without writing once most_records_ records exist. AddPage must come first, since
// the count goes to pages_.back().
bool OccurrenceStore::AddWord(uint32_t line, uint32_t column, std::string_view word) {
  if (records_ >= most_records_) return false;
  uint32_t head[2] = {line, column};
  uint16_t size = static_cast<uint16_t>(word.size());
  out_.Write(head, sizeof head);
  out_.Write(&size, sizeof size);
  out_.Write(word.data(), word.size());
  ++pages_.back().count;
  ++records_;
  return true;
}

Status OccurrenceStore::EndExtraction() {
  Status s = out_.Close();
  ordered_.clear();
  // Pages without records are left out. The stable sort keeps pages with equal names in the order
  // they were added.
  for (uint32_t i = 0; i < pages_.size(); ++i) {
    if (pages_[i].count > 0) ordered_.push_back(i);
  }
  std::stable_sort(ordered_.begin(), ordered_.end(), [&](uint32_t a, uint32_t b) {
    return PageNameLess(pages_[a].name, pages_[b].name);
  });
  return s;
}

Status OccurrenceStore::BeginValues(size_t most_buckets) {
  // The buckets are open at once, so there are few of them, however small
  // the setting: a bucket grows instead.
  const uint64_t buckets_at_most = std::clamp<uint64_t>(most_buckets, 1, 64);
  bucket_records_ = std::max<uint64_t>(bucket_records_,
                                       (records_ + buckets_at_most - 1) / buckets_at_most);
  // If all values fit one bucket, they stay in memory, indexed by extraction number.
  values_in_file_ = records_ > bucket_records_;
  if (!values_in_file_) {
    values_.assign(static_cast<size_t>(records_), OccurrenceValues());
    return Status();
  }
  size_t buckets = static_cast<size_t>((records_ + bucket_records_ - 1) / bucket_records_);
  for (size_t b = 0; b < buckets; ++b) {
    auto w = std::make_unique<BinaryWriter>(64 * 1024);
    w->Open(Path(("values_" + std::to_string(b) + ".bin").c_str()));
    if (!w->status().ok()) return w->status();
    buckets_.push_back(std::move(w));
  }
  return Status();
}

void OccurrenceStore::SetValues(uint32_t seq, const OccurrenceValues& values) {
  if (!values_in_file_) {
    values_[seq] = values;
    return;
  }
  // Each call appends the number and values to its bucket, in any order. When a number is set
  // twice, EndValues keeps the later entry.
  BinaryWriter& w = *buckets_[seq / bucket_records_];
  w.Put32(seq);
  w.Write(&values, sizeof values);
}

Status OccurrenceStore::EndValues() {
  if (!values_in_file_) return Status();
  BinaryWriter all;
  all.Open(Path(kValuesFile));
  std::vector<OccurrenceValues> bucket;
  for (size_t b = 0; b < buckets_.size(); ++b) {
    Status s = buckets_[b]->Close();
    if (!s.ok()) return s;
    const uint64_t first = b * bucket_records_;
    // The last bucket may be short: 100 records in buckets of 30 give sizes 30, 30, 30 and 10.
    const size_t size = static_cast<size_t>(std::min<uint64_t>(bucket_records_, records_ - first));
    bucket.assign(size, OccurrenceValues());
    std::string path = Path(("values_" + std::to_string(b) + ".bin").c_str());
    BinaryReader in;
    in.Open(path);
    uint32_t seq;
    OccurrenceValues v;
    while (in.Get32(&seq)) {
      if (!in.Read(&v, sizeof v)) {
        in.CutShort();
        break;
      }
      // Entries outside the bucket's range are ignored. Numbers never set keep default values.
      if (seq >= first && seq - first < size) bucket[seq - first] = v;
    }
    if (!in.status().ok()) return in.status();
    in.Close();
    RemoveWorkFile(path);
    // Buckets are written in order, so the values file ends up indexed by extraction number.
    all.Write(bucket.data(), size * sizeof(OccurrenceValues));
  }
  buckets_.clear();
  return all.Close();
}

OccurrenceStore::PageReader::PageReader(const OccurrenceStore& store)
    : store_(store), records_(256 * 1024), values_(64 * 1024) {
  records_.Open(store.Path(kRecordFile));
  if (store.values_in_file_) values_.Open(store.Path(kValuesFile));
  status_ = records_.status();
  if (status_.ok() && store.values_in_file_) status_ = values_.status();
}

// Record reads are bounded by the next page's offset (the last page is unbounded). Value reads
// start at first_seq entries into the file.
void OccurrenceStore::PageReader::Open(uint32_t page) {
  const Page& p = store_.pages_[page];
  page_ = page;
  left_ = p.count;
  seq_ = p.first_seq;
  have_pending_ = false;
  uint64_t end = page + 1 < store_.pages_.size() ? store_.pages_[page + 1].offset
                                                  : UINT64_MAX;
  records_.Seek(p.offset, end - p.offset);
  if (store_.values_in_file_) {
    values_.Seek(static_cast<uint64_t>(p.first_seq) * sizeof(OccurrenceValues),
                 static_cast<uint64_t>(p.count) * sizeof(OccurrenceValues));
  }
}

bool OccurrenceStore::PageReader::ReadOne(Occurrence* o, std::string* word_bytes) {
  if (left_ == 0 || !status_.ok()) return false;
  uint32_t head[2];
  uint16_t size;
  std::string_view w;
  bool ok = records_.Read(head, sizeof head) && records_.Read(&size, sizeof size) &&
            records_.View(size, &w);
  if (ok && store_.values_in_file_) ok = values_.Read(&o->values, sizeof o->values);
  if (!ok) {
    // If a read came up short with no reader error, a read error is reported for the record file.
    status_ = !records_.status().ok() ? records_.status()
              : !values_.status().ok() ? values_.status()
                                       : Status::FromErrno("cannot read " + store_.Path(kRecordFile), EIO);
    return false;
  }
  if (!store_.values_in_file_) o->values = store_.values_[seq_];
  word_bytes->assign(w);
  o->page = page_;
  o->line = head[0];
  o->column = head[1];
  --left_;
  ++seq_;
  return true;
}

// Groups consecutive records of one line. The first record of the next line is kept in pending_
// for the next call.
bool OccurrenceStore::PageReader::NextLine(std::vector<Occurrence>* line) {
  line->clear();
  size_t n = 0;
  if (!have_pending_) {
    if (!ReadOne(&pending_, &pending_word_)) return false;
    have_pending_ = true;
  }
  auto take = [&] {
    if (words_.size() <= n) words_.resize(n + 1);
    words_[n].swap(pending_word_);
    line->push_back(pending_);
    ++n;
  };
  take();
  have_pending_ = false;
  while (ReadOne(&pending_, &pending_word_)) {
    if (pending_.line != line->back().line) {
      have_pending_ = true;
      break;
    }
    take();
  }
  // Views are set only after all words are taken, because resizing words_ can move the strings'
  // bytes. They stay valid until the next call.
  for (size_t i = 0; i < n; ++i) (*line)[i].word = words_[i];
  // The stable sort runs only when the line is not already in PositionLess order.
  bool sorted = true;
  for (size_t i = 1; i < n && sorted; ++i) {
    if (PositionLess((*line)[i], (*line)[i - 1])) sorted = false;
  }
  if (!sorted) std::stable_sort(line->begin(), line->end(), PositionLess);
  // Returns false after a read error even though the line has records.
  return status_.ok();
}

}  // namespace docbase
