// The word occurrence sort. Each run keeps its word bytes in one arena and a
// fixed-size entry per record whose 64-bit prefix key (the first eight bytes
// of the folded word and its closing quote, as a big-endian number) decides
// most comparisons alone. Full runs go to binary run files, written by a
// background thread while the caller fills the next run; a loser tree merges
// the run files (and the last run, kept in memory) in as few passes as the
// merge width and the open-file limit allow.
//
// Run file record: seq, page, line, column as 32-bit numbers and the word
// length as a 16-bit number, in the machine's byte order, then the word.
#include "index/word_sort.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>

#include "common/io.h"
#include "common/binary_io.h"
#include "common/numbers.h"

#ifdef _WIN32
#include <stdio.h>
#else
#include <sys/resource.h>
#endif

namespace docbase {

struct WordSorter::Entry {
  uint64_t key;  // see PrefixKey
  uint32_t page;
  uint32_t line;
  uint32_t column;
  uint32_t seq;
  uint32_t off;  // of the word in its run's arena
  uint32_t len;
};

struct WordSorter::Head {
  Entry e;
  const char* word;
};

struct WordSorter::Run {
  std::vector<Entry> entries;
  std::string bytes;
  std::vector<Entry> scratch;  // for the radix sort

  void Clear() {
    entries.clear();
    bytes.clear();
  }
  void Sort();
};

struct WordSorter::RunFile {
  std::string path;
  uint32_t number = 0;  // in the order the files were made
  uint64_t bytes = 0;
  uint64_t records = 0;
};

namespace {

using Entry = WordSorter::Entry;

constexpr size_t kRecordHeader = 18;  // four uint32 and a uint16
constexpr size_t kDefaultRunBytes = size_t{64} << 20;
constexpr size_t kWriteBuffer = size_t{1} << 20;
constexpr size_t kMaxReadBuffer = size_t{1} << 20;
constexpr size_t kMinReadBuffer = size_t{16} << 10;
constexpr size_t kMergeMemory = size_t{32} << 20;  // shared by the readers
// Descriptors kept free of a merge: 32 for the rest of the program and 96
// for what the keying opens while the final merge is read (the occurrence
// values' 64 bucket files, the pair file).
constexpr size_t kDescriptorMargin = 128;

constexpr std::array<uint8_t, 256> MakeFold() {
  std::array<uint8_t, 256> t{};
  for (int c = 0; c < 256; ++c) {
    t[c] = static_cast<uint8_t>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
  }
  return t;
}
constexpr std::array<uint8_t, 256> kFold = MakeFold();

inline uint8_t Fold(char c) { return kFold[static_cast<uint8_t>(c)]; }

// The first eight bytes of the folded word followed by '"', zero-padded, as
// a big-endian number. Since no word holds '"', neither of two such strings
// is a proper prefix of the other: where two keys differ, the first
// difference lies on real bytes of both, so the key order is the order of
// the strings. Equal keys leave the bytes after the eighth to compare.
inline uint64_t PrefixKey(const char* w, size_t len) {
  uint64_t k = 0;
  const size_t n = len < 8 ? len : 8;
  for (size_t i = 0; i < n; ++i) k = k << 8 | Fold(w[i]);
  if (len < 8) {
    k = k << 8 | static_cast<uint8_t>('"');
    k <<= 8 * (7 - len);
  }
  return k;
}

// The folded words with their quotes, for equal keys: negative, zero or
// positive. A key that holds the quote holds the whole word, so the other
// word is the same folded word.
inline int CompareFoldedTail(const char* a, uint32_t la, const char* b, uint32_t lb) {
  if (la < 8 || lb < 8) return 0;
  const uint32_t n = std::min(la, lb);
  for (uint32_t i = 8; i < n; ++i) {
    uint8_t x = Fold(a[i]);
    uint8_t y = Fold(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (la == lb) return 0;
  // The shorter word's quote meets a byte of the longer word.
  if (la < lb) return static_cast<uint8_t>('"') < Fold(b[n]) ? -1 : 1;
  return Fold(a[n]) < static_cast<uint8_t>('"') ? -1 : 1;
}

// The column as the record line writes it, right-aligned in six characters
// (wider numbers whole), with the quote that ends the field.
size_t ColumnText(uint32_t column, char* out) {
  char digits[16];
  size_t n = 0;
  do {
    digits[n++] = static_cast<char>('0' + column % 10);
    column /= 10;
  } while (column != 0);
  size_t len = 0;
  for (size_t pad = n; pad < 6; ++pad) out[len++] = ' ';
  while (n > 0) out[len++] = digits[--n];
  out[len++] = '"';
  return len;
}

inline bool ColumnLess(uint32_t a, uint32_t b) {
  if (a < 1000000 && b < 1000000) return a < b;
  char ta[16];
  char tb[16];
  const size_t na = ColumnText(a, ta);
  const size_t nb = ColumnText(b, tb);
  int c = std::memcmp(ta, tb, std::min(na, nb));
  return c != 0 ? c < 0 : na < nb;
}

// Word order on entries whose words are at `wa` and `wb`.
inline bool EntryLess(const Entry& a, const char* wa, const Entry& b, const char* wb) {
  if (a.key != b.key) return a.key < b.key;
  if (a.len >= 8 && b.len >= 8) {
    int c = CompareFoldedTail(wa, a.len, wb, b.len);
    if (c != 0) return c < 0;
  }
  // The folded words are equal, and so are their lengths.
  if (a.page != b.page) return a.page < b.page;
  if (a.line != b.line) return a.line < b.line;
  if (a.len > 0) {
    int c = std::memcmp(wa, wb, a.len);
    if (c != 0) return c < 0;
  }
  if (a.column != b.column) return ColumnLess(a.column, b.column);
  return a.seq < b.seq;
}

inline Entry MakeEntry(const WordRecord& r, uint32_t off) {
  Entry e;
  e.key = PrefixKey(r.word.data(), r.word.size());
  e.page = r.page;
  e.line = r.line;
  e.column = r.column;
  e.seq = r.seq;
  e.off = off;
  e.len = static_cast<uint32_t>(r.word.size());
  return e;
}

// How many files the process may still open for a merge: the open-file
// limit less a margin for everything else the program holds open.
size_t OpenFileAllowance() {
  const size_t most = OpenFileLimit();
  if (most == std::numeric_limits<size_t>::max()) return most;
  return most > kDescriptorMargin ? most - kDescriptorMargin : 0;
}

}  // namespace

namespace {

// Sorts a[0, n) by insertion while it takes at most `budget` moves: the
// scatter keeps the input order within a bucket, and records come mostly in
// page and line order, so a bucket of one word is often nearly sorted. False
// when the budget ran out (a[0, n) is then permuted, not sorted).
template <typename Less>
bool InsertionSort(Entry* a, size_t n, size_t budget, const Less& less) {
  for (size_t i = 1; i < n; ++i) {
    if (!less(a[i], a[i - 1])) continue;
    Entry e = a[i];
    size_t j = i;
    do {
      a[j] = a[j - 1];
      --j;
      if (budget-- == 0) {
        a[j] = e;
        return false;
      }
    } while (j > 0 && less(e, a[j - 1]));
    a[j] = e;
  }
  return true;
}

template <typename Less>
void SortBucket(Entry* a, size_t n, const Less& less) {
  if (!InsertionSort(a, n, 2 * n + 16, less)) std::sort(a, a + n, less);
}

// Sorts a[0, n) by the key bytes from `byte` on (most significant first),
// scattering through `tmp`; buckets that are small, or whose keys are equal
// throughout, are finished by the full comparison.
template <typename Less>
void RadixSort(Entry* a, Entry* tmp, size_t n, int byte, const Less& less) {
  constexpr size_t kSmall = 64;
  while (n > kSmall && byte < 8) {
    const int shift = 56 - 8 * byte;
    size_t count[256] = {};
    for (size_t i = 0; i < n; ++i) ++count[(a[i].key >> shift) & 0xff];
    if (count[(a[0].key >> shift) & 0xff] == n) {  // one bucket: next byte
      ++byte;
      continue;
    }
    size_t start[256];
    size_t sum = 0;
    for (int b = 0; b < 256; ++b) {
      start[b] = sum;
      sum += count[b];
    }
    size_t next[256];
    std::copy(start, start + 256, next);
    for (size_t i = 0; i < n; ++i) tmp[next[(a[i].key >> shift) & 0xff]++] = a[i];
    std::copy(tmp, tmp + n, a);
    for (int b = 0; b < 256; ++b) {
      if (count[b] > 1) RadixSort(a + start[b], tmp + start[b], count[b], byte + 1, less);
    }
    return;
  }
  SortBucket(a, n, less);
}

}  // namespace

void WordSorter::Run::Sort() {
  const char* base = bytes.data();
  auto less = [base](const Entry& a, const Entry& b) {
    return EntryLess(a, base + a.off, b, base + b.off);
  };
  if (entries.size() <= 64) {
    SortBucket(entries.data(), entries.size(), less);
    return;
  }
  scratch.resize(entries.size());
  RadixSort(entries.data(), scratch.data(), entries.size(), 0, less);
}

bool WordOrderLess(const WordRecord& a, const WordRecord& b) {
  return EntryLess(MakeEntry(a, 0), a.word.data(), MakeEntry(b, 0), b.word.data());
}

// Writes records to a run file; the bytes count on disk for the sorter once
// the file is closed, before any file merged into it goes.
class WordSorter::RunWriter {
 public:
  // `expected` bytes size the buffer (at most 1 MiB).
  RunWriter(WordSorter* sorter, uint64_t expected)
      : sorter_(sorter),
        out_(static_cast<size_t>(
            std::clamp<uint64_t>(expected, kRecordHeader + kMaxSortedWordBytes, kWriteBuffer))) {}

  Status Open(const std::string& path) {
    out_.Open(path);
    return out_.status();
  }

  void Put(const Entry& e, const char* word) {
    const uint32_t head[4] = {e.seq, e.page, e.line, e.column};
    const uint16_t len = static_cast<uint16_t>(e.len);
    out_.Write(head, sizeof head);
    out_.Write(&len, sizeof len);
    out_.Write(word, len);
    ++records_;
  }

  Status Close() {
    Status s = out_.Close();
    const uint64_t n = out_.offset();
    sorter_->bytes_written_ += n;
    const uint64_t disk = sorter_->disk_bytes_ += n;
    if (disk > sorter_->peak_disk_bytes_.load()) sorter_->peak_disk_bytes_ = disk;
    return s;
  }

  uint64_t bytes() const { return out_.offset(); }
  uint64_t records() const { return records_; }

 private:
  WordSorter* sorter_;
  BinaryWriter out_;
  uint64_t records_ = 0;
};

// Reads the records of a run file. A word handed out stays valid until the
// next call.
class WordSorter::RunReader {
 public:
  explicit RunReader(size_t buffer) : in_(std::max(buffer, kRecordHeader + kMaxSortedWordBytes)) {}

  Status Open(const std::string& path) {
    path_ = path;
    in_.Open(path);
    return in_.status();
  }
  void Close() { in_.Close(); }

  /// The next record; false at the end of the file or on a failure.
  bool Next(Head* h) {
    uint32_t head[4];
    uint16_t len;
    if (!in_.Read(head, sizeof head)) return false;
    if (!in_.Read(&len, sizeof len)) return in_.CutShort();
    if (len > kMaxSortedWordBytes) {
      damaged_ = true;
      return false;
    }
    std::string_view word;
    if (!in_.View(len, &word)) return in_.CutShort();
    Entry& e = h->e;
    e.seq = head[0];
    e.page = head[1];
    e.line = head[2];
    e.column = head[3];
    e.len = len;
    e.off = 0;
    h->word = word.data();
    e.key = PrefixKey(h->word, len);
    return true;
  }

  Status status() const {
    if (!in_.status().ok() || !damaged_) return in_.status();
    return Status::Failed(FailureCause::kOther, "cannot read " + path_ + ": damaged");
  }

 private:
  std::string path_;
  BinaryReader in_;
  bool damaged_ = false;
};

// Merges sorted sources (run files and at most one run in memory) with a
// loser tree: leaf i is node k + i, internal nodes 1 .. k-1 hold the loser
// of their match, and tree_[0] the overall winner. A source that is done
// loses every match.
class WordSorter::Merger {
 public:
  Status AddFile(const std::string& path, size_t buffer) {
    Source s;
    s.reader = std::make_unique<RunReader>(buffer);
    Status st = s.reader->Open(path);
    sources_.push_back(std::move(s));
    return st;
  }
  void AddRun(const Run* run) {
    Source s;
    s.run = run;
    sources_.push_back(std::move(s));
  }

  void Start() {
    for (size_t i = 0; i < sources_.size(); ++i) Advance(i);
    tree_.assign(std::max<size_t>(sources_.size(), 1), 0);
    if (!sources_.empty()) tree_[0] = Build(1);
  }

  /// The next record in order; false at the end or on a failure.
  bool Next(Head* out) {
    if (sources_.empty() || !status_.ok()) return false;
    if (pending_) {
      pending_ = false;
      int w = tree_[0];
      Advance(static_cast<size_t>(w));
      if (!status_.ok()) return false;
      const size_t k = sources_.size();
      for (size_t node = (static_cast<size_t>(w) + k) / 2; node >= 1; node /= 2) {
        if (Less(tree_[node], w)) std::swap(tree_[node], w);
      }
      tree_[0] = w;
    }
    const Source& s = sources_[static_cast<size_t>(tree_[0])];
    if (s.done) return false;
    *out = s.head;
    pending_ = true;
    ++delivered_;
    return true;
  }

  const Status& status() const { return status_; }
  uint64_t delivered() const { return delivered_; }
  size_t files() const {
    size_t n = 0;
    for (const Source& s : sources_) n += s.reader != nullptr;
    return n;
  }
  void Close() {
    for (Source& s : sources_) {
      if (s.reader) s.reader->Close();
    }
  }

 private:
  struct Source {
    std::unique_ptr<RunReader> reader;
    const Run* run = nullptr;
    size_t pos = 0;
    Head head{};
    bool done = false;
  };

  void Advance(size_t i) {
    Source& s = sources_[i];
    if (s.done) return;
    if (s.reader) {
      if (!s.reader->Next(&s.head)) {
        s.done = true;
        if (!s.reader->status().ok() && status_.ok()) status_ = s.reader->status();
      }
    } else if (s.run != nullptr && s.pos < s.run->entries.size()) {
      s.head.e = s.run->entries[s.pos++];
      s.head.word = s.run->bytes.data() + s.head.e.off;
    } else {
      s.done = true;
    }
  }

  bool Less(int i, int j) const {
    const Source& a = sources_[static_cast<size_t>(i)];
    const Source& b = sources_[static_cast<size_t>(j)];
    if (a.done || b.done) return !a.done || (b.done && i < j);
    return EntryLess(a.head.e, a.head.word, b.head.e, b.head.word);
  }

  // The winner of the matches below `node`, keeping the losers.
  int Build(size_t node) {
    const size_t k = sources_.size();
    if (node >= k) return static_cast<int>(node - k);
    int left = Build(2 * node);
    int right = Build(2 * node + 1);
    if (Less(right, left)) std::swap(left, right);
    tree_[node] = right;
    return left;
  }

  std::vector<Source> sources_;
  std::vector<int> tree_;
  bool pending_ = false;
  uint64_t delivered_ = 0;
  Status status_;
};

namespace {

size_t ReadBuffer(size_t files) {
  return std::clamp(kMergeMemory / std::max<size_t>(files, 1), kMinReadBuffer, kMaxReadBuffer);
}

}  // namespace

WordSorter::WordSorter(std::string folder, size_t run_records, size_t merge_width)
    : folder_(std::move(folder)),
      run_records_(std::max<size_t>(run_records, 1)),
      merge_width_(std::max<size_t>(merge_width, 2)),
      max_run_bytes_(kDefaultRunBytes),
      fill_(std::make_unique<Run>()),
      spill_(std::make_unique<Run>()) {}

WordSorter::~WordSorter() {
  StopWorker();
  merger_.reset();
  for (const RunFile& f : files_) RemoveRunFile(f);
}

void WordSorter::set_max_run_bytes(size_t bytes) { max_run_bytes_ = std::max<size_t>(bytes, 1); }

size_t OpenFileLimit() {
#ifdef _WIN32
  int most = _getmaxstdio();
  return most > 0 ? static_cast<size_t>(most) : 0;
#else
  struct rlimit rl;
  if (getrlimit(RLIMIT_NOFILE, &rl) != 0 || rl.rlim_cur == RLIM_INFINITY) {
    return std::numeric_limits<size_t>::max();
  }
  return static_cast<size_t>(rl.rlim_cur);
#endif
}

void WordSorter::Release() {
  fill_ = std::make_unique<Run>();
  spill_ = std::make_unique<Run>();
  merger_.reset();
}

size_t WordSorter::EffectiveMergeWidth() const {
  size_t width = merge_width_;
  // One descriptor for the output, and two inputs however low the limit.
  width = std::min(width, std::max<size_t>(OpenFileAllowance(), 3) - 1);
  return std::max<size_t>(width, 2);
}

std::string WordSorter::RunPath(uint32_t number) const {
  std::string path = folder_;
  if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
  path += prefix_;
  AppendDecimal(&path, number);
  path += ".bin";
  return path;
}

void WordSorter::RemoveRunFile(const RunFile& file) {
  RemoveWorkFile(file.path);
  disk_bytes_ -= file.bytes;
}

void WordSorter::Fail(const Status& status) {
  if (status_.ok() && !status.ok()) status_ = status;
}

Status WordSorter::Add(const WordRecord& record) {
  if (!status_.ok()) return status_;
  if (finished_) {
    Fail(Status::Failed(FailureCause::kOther, "word sort: a record came after the end"));
    return status_;
  }
  const size_t len = record.word.size();
  if (len > kMaxSortedWordBytes) {
    Fail(Status::Failed(FailureCause::kOther, "word sort: a word is longer than 4096 bytes"));
    return status_;
  }
  Run& run = *fill_;
  if (run.entries.size() >= run_records_ ||
      (run.bytes.size() + len > max_run_bytes_ && !run.entries.empty())) {
    Status s = Spill();
    if (!s.ok()) return s;
  }
  Run& r = *fill_;
  if (r.entries.capacity() == 0) {
    // Room for a run up front (taken from the system as it is filled),
    // instead of copies as it grows.
    const size_t expect = std::min<size_t>(run_records_, size_t{1} << 22);
    r.entries.reserve(expect);
    r.bytes.reserve(std::min(max_run_bytes_, expect * 8));
  }
  r.entries.push_back(MakeEntry(record, static_cast<uint32_t>(r.bytes.size())));
  r.bytes.append(record.word.data(), len);
  ++records_;
  return Status();
}

// Hands the full run to the background writer, once it is done with the
// one before.
Status WordSorter::Spill() {
  Status s = WaitForWorker();
  if (!s.ok()) {
    Fail(s);
    return s;
  }
  if (!worker_.joinable()) worker_ = std::thread([this] { WorkerLoop(); });
  {
    std::lock_guard<std::mutex> lock(mutex_);
    std::swap(fill_, spill_);
    job_number_ = ++next_number_;
    job_ = true;
  }
  cv_.notify_all();
  fill_->Clear();
  return Status();
}

void WordSorter::WorkerLoop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    cv_.wait(lock, [this] { return job_ || stop_; });
    if (!job_) return;
    const uint32_t number = job_number_;
    lock.unlock();
    RunFile file;
    Status s = WriteRun(*spill_, number, &file);
    spill_->Clear();
    lock.lock();
    if (s.ok()) {
      files_.push_back(std::move(file));
    } else if (worker_status_.ok()) {
      worker_status_ = s;
    }
    job_ = false;
    cv_.notify_all();
  }
}

Status WordSorter::WaitForWorker() {
  if (!worker_.joinable()) return Status();
  std::unique_lock<std::mutex> lock(mutex_);
  cv_.wait(lock, [this] { return !job_; });
  return worker_status_;
}

void WordSorter::StopWorker() {
  if (!worker_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  cv_.notify_all();
  worker_.join();
}

// Sorts `run` and writes it to run file `number`. A file that could not be
// written whole is removed.
Status WordSorter::WriteRun(Run& run, uint32_t number, RunFile* file) {
  run.Sort();
  RunWriter out(this, run.entries.size() * kRecordHeader + run.bytes.size());
  file->path = RunPath(number);
  file->number = number;
  Status s = out.Open(file->path);
  if (s.ok()) {
    const char* base = run.bytes.data();
    for (const Entry& e : run.entries) out.Put(e, base + e.off);
    s = out.Close();
  }
  file->bytes = out.bytes();
  file->records = out.records();
  if (!s.ok()) {
    RemoveRunFile(*file);
    return s;
  }
  ++run_files_written_;
  return s;
}

// Merges `inputs` into a new run file, `*merged`; the inputs are removed,
// merged or not.
Status WordSorter::MergeFiles(const std::vector<RunFile>& inputs, RunFile* merged) {
  uint64_t expected = 0, size = 0;
  for (const RunFile& f : inputs) {
    expected += f.records;
    size += f.bytes;
  }
  Status s;
  {
    Merger merger;
    for (const RunFile& f : inputs) {
      if (s.ok()) {
        s = merger.AddFile(f.path, static_cast<size_t>(std::min<uint64_t>(f.bytes, ReadBuffer(inputs.size()))));
      }
    }
    RunWriter out(this, size);
    merged->path = RunPath(++next_number_);
    merged->number = next_number_;
    if (s.ok()) s = out.Open(merged->path);
    if (s.ok()) {
      merger.Start();
      Head h;
      while (merger.Next(&h)) out.Put(h.e, h.word);
      s = merger.status();
      Status w = out.Close();
      if (s.ok()) s = w;
    }
    merged->bytes = out.bytes();
    merged->records = out.records();
    if (s.ok() && merged->records != expected) {
      s = Status::Failed(FailureCause::kOther,
                         "cannot merge into " + merged->path + ": records were lost");
    }
  }
  for (const RunFile& f : inputs) RemoveRunFile(f);
  if (!s.ok()) {
    RemoveRunFile(*merged);
    return s;
  }
  ++run_files_written_;
  ++merge_passes_;
  return Status();
}

Status WordSorter::Finish() {
  if (finished_) return status_;
  finished_ = true;
  Status s = WaitForWorker();
  StopWorker();
  Fail(s);
  if (!status_.ok()) return status_;
  fill_->Sort();
  fill_->scratch = std::vector<Entry>();
  spill_.reset();  // the memory of the second run is not needed again
  if (files_.empty()) return status_;

  // The final merge takes the files left and the last run. Before it, the
  // smallest files are merged first, each merge as wide as allowed except
  // the first, which takes just enough files that the later ones come out
  // even: every record is written as few times as the width allows.
  const size_t width = EffectiveMergeWidth();
  const size_t final_files = width - (fill_->entries.empty() ? 0 : 1);
  // files_ is a heap with the smallest file on top, of two the same size the
  // earlier one, so that each step finds its inputs in logarithmic time.
  auto larger = [](const RunFile& a, const RunFile& b) {
    return a.bytes != b.bytes ? a.bytes > b.bytes : a.number > b.number;
  };
  std::make_heap(files_.begin(), files_.end(), larger);
  std::vector<RunFile> inputs;
  while (files_.size() > final_files) {
    const size_t excess = files_.size() - final_files;
    const size_t partial = excess % (width - 1);
    const size_t take = partial == 0 ? width : partial + 1;
    inputs.clear();
    for (size_t i = 0; i < take; ++i) {
      std::pop_heap(files_.begin(), files_.end(), larger);
      inputs.push_back(std::move(files_.back()));
      files_.pop_back();
    }
    RunFile merged;
    s = MergeFiles(inputs, &merged);
    if (!s.ok()) {
      Fail(s);
      return status_;
    }
    files_.push_back(std::move(merged));
    std::push_heap(files_.begin(), files_.end(), larger);
  }
  std::sort(files_.begin(), files_.end(),
            [](const RunFile& a, const RunFile& b) { return a.number < b.number; });

  merger_ = std::make_unique<Merger>();
  for (const RunFile& f : files_) {
    s = merger_->AddFile(f.path, static_cast<size_t>(std::min<uint64_t>(f.bytes, ReadBuffer(files_.size()))));
    if (!s.ok()) {
      Fail(s);
      return status_;
    }
  }
  if (!fill_->entries.empty()) merger_->AddRun(fill_.get());
  merger_->Start();
  Fail(merger_->status());
  return status_;
}

bool WordSorter::Next(WordRecord* record) {
  if (!finished_ || !status_.ok()) return false;
  const Entry* e;
  const char* word;
  Head h;
  if (merger_) {
    if (!merger_->Next(&h)) {
      Fail(merger_->status());
      if (status_.ok() && merger_->delivered() != records_) {
        Fail(Status::Failed(FailureCause::kOther, "word sort: run files lost records"));
      }
      // The run files are done with.
      merger_->Close();
      for (const RunFile& f : files_) RemoveRunFile(f);
      files_.clear();
      return false;
    }
    e = &h.e;
    word = h.word;
  } else {
    if (cursor_ >= fill_->entries.size()) return false;
    e = &fill_->entries[cursor_++];
    word = fill_->bytes.data() + e->off;
  }
  record->seq = e->seq;
  record->page = e->page;
  record->line = e->line;
  record->column = e->column;
  record->word = std::string_view(word, e->len);
  return true;
}

Status WordSorter::status() const { return status_; }
uint64_t WordSorter::bytes_written() const { return bytes_written_.load(); }
uint64_t WordSorter::peak_disk_bytes() const { return peak_disk_bytes_.load(); }
size_t WordSorter::records() const { return records_; }
size_t WordSorter::run_files_written() const { return run_files_written_.load(); }
size_t WordSorter::merge_passes() const { return merge_passes_; }

}  // namespace docbase
