// Bounded-memory line sort: runs of lines sorted in memory, written to
// temporary files, then merged through a heap.
#include "common/io.h"
#include "common/line_sort.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "common/ascii.h"
#include "common/numbers.h"

namespace docbase {
namespace {

// Most runs merged at once. More runs are first merged in groups into
// longer runs, so the open files and the read buffers stay bounded whatever
// the input size.
constexpr size_t kMaxMergeWidth = 64;

// Named like the other working lists, so that the next run's stale-file
// removal clears them when a run is interrupted mid-sort.
std::string TempRunName(long n) { return "sorttmp_" + Decimal(n) + ".txt"; }

// Sorts `batch` and writes it to `path`.
Status WriteSorted(LineBatch& batch, bool ignore_case, const std::string& path) {
  batch.Sort(ignore_case);
  LineWriter out;
  out.Open(path);
  for (size_t k = 0; k < batch.lines(); ++k) out.Line(batch.SortedLine(k));
  out.Close();
  return out.status();
}

// Keeps the first failure in `*first`.
void Keep(Status* first, const Status& s) {
  if (first->ok() && !s.ok()) *first = s;
}

// Merges `runs` into `output`.
Status MergeRuns(const std::vector<std::string>& runs, const std::string& output,
                 bool ignore_case, size_t memory_bytes) {
  size_t buffer = memory_bytes / (runs.size() + 1);
  buffer = std::clamp<size_t>(buffer, 16u << 10, 1u << 20);
  SortedLineMerger merger;
  merger.Open(runs, ignore_case, buffer);
  LineWriter out;
  out.Open(output);
  std::string_view line;
  while (merger.Next(&line)) out.Line(line);
  Status read = merger.status();
  merger.Close();
  out.Close();
  return read.ok() ? out.status() : read;
}

}  // namespace

int CompareLines(std::string_view a, std::string_view b, bool ignore_case) {
  if (ignore_case) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
      unsigned char ca = static_cast<unsigned char>(LowerByte(a[i]));
      unsigned char cb = static_cast<unsigned char>(LowerByte(b[i]));
      if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  }
  // char_traits<char> compares bytes as unsigned char, so this is byte order.
  return a.compare(b);
}

void LineBatch::Add(std::string_view line) {
  if (blocks_.empty() || used_ + line.size() > blocks_[block_].size) {
    if (!blocks_.empty()) ++block_;
    used_ = 0;
    if (block_ == blocks_.size()) blocks_.emplace_back();
    Block& b = blocks_[block_];
    if (b.size < line.size() || b.size == 0) {
      b.size = std::max(kBlockBytes, line.size());
      b.data = std::make_unique<char[]>(b.size);
    }
  }
  char* at = blocks_[block_].data.get() + used_;
  if (!line.empty()) std::memcpy(at, line.data(), line.size());
  used_ += line.size();
  text_bytes_ += line.size();
  lines_.emplace_back(at, line.size());
}

void LineBatch::Sort(bool ignore_case) {
  items_.clear();
  items_.reserve(lines_.size());
  for (size_t i = 0; i < lines_.size(); ++i) {
    items_.push_back({0, static_cast<uint32_t>(i), 0});
  }
  if (ignore_case) {
    std::sort(items_.begin(), items_.end(), [this](const Item& a, const Item& b) {
      return CompareLines(lines_[a.line], lines_[b.line], true) < 0;
    });
    return;
  }
  SortByBytes(items_.data(), items_.data() + items_.size(), 0);
}

namespace {

// The eight bytes at `p` as a big-endian number, so that comparing numbers
// compares the bytes in order.
inline uint64_t LoadBigEndian(const char* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
#if defined(_MSC_VER)
  return _byteswap_uint64(v);
#else
  return __builtin_bswap64(v);
#endif
}

}  // namespace

// Orders items by (key, rest). Keys of one group tend to differ in a few of
// their bytes only (the digits of a number, a letter of a name), so large
// groups are ordered by a stable counting pass per byte that differs,
// least significant first; small groups by comparison.
void LineBatch::OrderByKey(Item* first, Item* last) {
  const size_t n = static_cast<size_t>(last - first);
  auto less = [](const Item& a, const Item& b) {
    return a.key != b.key ? a.key < b.key : a.rest < b.rest;
  };
  if (n < 256) {
    std::sort(first, last, less);
    return;
  }
  uint64_t key_and = ~uint64_t{0}, key_or = 0;
  uint32_t rest_and = ~uint32_t{0}, rest_or = 0;
  for (Item* it = first; it != last; ++it) {
    key_and &= it->key;
    key_or |= it->key;
    rest_and &= it->rest;
    rest_or |= it->rest;
  }
  const uint64_t differs = key_and ^ key_or;
  int passes = (rest_and != rest_or) ? 1 : 0;
  for (int b = 0; b < 8; ++b) passes += ((differs >> (8 * b)) & 0xff) != 0;
  if (passes > 4 && n < 4096) {
    std::sort(first, last, less);
    return;
  }
  scratch_.resize(n);
  Item* from = first;
  Item* to = scratch_.data();
  size_t count[256];
  auto pass = [&](auto digit) {
    std::fill(count, count + 256, size_t{0});
    for (size_t i = 0; i < n; ++i) ++count[digit(from[i])];
    size_t sum = 0;
    for (size_t& c : count) {
      size_t here = c;
      c = sum;
      sum += here;
    }
    for (size_t i = 0; i < n; ++i) to[count[digit(from[i])]++] = from[i];
    std::swap(from, to);
  };
  if (rest_and != rest_or) pass([](const Item& it) { return it.rest; });
  for (int b = 0; b < 8; ++b) {
    if (((differs >> (8 * b)) & 0xff) == 0) continue;
    pass([b](const Item& it) { return static_cast<size_t>((it.key >> (8 * b)) & 0xff); });
  }
  if (from != first) std::copy(from, from + n, first);
}

// Byte order, eight bytes at a time: the lines are sorted on the eight bytes
// from `depth` as one big-endian number (with how many of them the line
// has), and each group that agrees on all eight goes on from depth + 8.
// Lines that share long beginnings, as record lines do, are thus compared
// as integers instead of by memcmp over the shared bytes again and again.
void LineBatch::SortByBytes(Item* first, Item* last, size_t depth) {
  // Past this depth (very long equal beginnings) plain comparison finishes
  // the group, which also bounds the recursion.
  constexpr size_t kMaxDepth = 256;
  for (;;) {
    if (last - first < 2) return;
    if (depth >= kMaxDepth) {
      std::sort(first, last, [this, depth](const Item& a, const Item& b) {
        return lines_[a.line].substr(depth) < lines_[b.line].substr(depth);
      });
      return;
    }
    bool all_equal = true;
    for (Item* it = first; it != last; ++it) {
      std::string_view line = lines_[it->line];
      size_t have = line.size() > depth ? line.size() - depth : 0;
      const char* p = line.data() + depth;
      uint64_t key = 0;
      if (have >= 8) {
        key = LoadBigEndian(p);
      } else {
        for (size_t k = 0; k < have; ++k) {
          key |= static_cast<uint64_t>(static_cast<unsigned char>(p[k])) << (56 - 8 * k);
        }
      }
      it->key = key;
      // 0 to 8: the line ends within these bytes; 9: it goes on past them.
      it->rest = static_cast<uint32_t>(have > 8 ? 9 : have);
      all_equal = all_equal && it->key == first->key && it->rest == first->rest;
    }
    if (!all_equal) break;
    // One shared beginning: nothing to order at this depth.
    if (first->rest != 9) return;
    depth += 8;
  }
  OrderByKey(first, last);
  // Equal keys with the line ending in the window are equal lines; only
  // groups of lines that go on need the next eight bytes.
  for (Item* group = first; group != last;) {
    Item* end = group + 1;
    while (end != last && end->key == group->key && end->rest == group->rest) ++end;
    if (group->rest == 9 && end - group > 1) SortByBytes(group, end, depth + 8);
    group = end;
  }
}

void LineBatch::Release() {
  Clear();
  std::vector<Block>().swap(blocks_);
  std::vector<std::string_view>().swap(lines_);
  std::vector<Item>().swap(items_);
  std::vector<Item>().swap(scratch_);
}

size_t SortedLineMerger::Open(const std::vector<std::string>& paths,
                              bool ignore_case, size_t buffer_bytes) {
  Close();
  ignore_case_ = ignore_case;
  if (buffer_bytes != buffer_bytes_) {
    readers_.clear();
    buffer_bytes_ = buffer_bytes;
  }
  while (readers_.size() < paths.size()) {
    readers_.push_back(std::make_unique<LineReader>(buffer_bytes_));
  }
  files_ = paths.size();
  heads_.assign(paths.size(), std::string_view());
  size_t failed = 0;
  for (size_t i = 0; i < paths.size(); ++i) {
    if (!readers_[i]->Open(paths[i])) {
      ++failed;
      continue;
    }
    if (readers_[i]->Next(&heads_[i])) heap_.push_back(static_cast<unsigned>(i));
  }
  // Heapify from the last parent down.
  for (size_t i = heap_.size() / 2; i-- > 0;) SiftDown(i);
  return failed;
}

bool SortedLineMerger::Less(unsigned a, unsigned b) const {
  int c = CompareLines(heads_[a], heads_[b], ignore_case_);
  return c < 0 || (c == 0 && a < b);
}

void SortedLineMerger::SiftDown(size_t at) {
  const size_t n = heap_.size();
  unsigned moving = heap_[at];
  for (;;) {
    size_t child = 2 * at + 1;
    if (child >= n) break;
    if (child + 1 < n && Less(heap_[child + 1], heap_[child])) ++child;
    if (!Less(heap_[child], moving)) break;
    heap_[at] = heap_[child];
    at = child;
  }
  heap_[at] = moving;
}

bool SortedLineMerger::Next(std::string_view* line) {
  // The line handed out last time lives in its reader's buffer, so that
  // reader moves on only now.
  if (advance_top_) {
    advance_top_ = false;
    unsigned top = heap_[0];
    if (readers_[top]->Next(&heads_[top])) {
      SiftDown(0);
    } else {
      readers_[top]->Close();
      heap_[0] = heap_.back();
      heap_.pop_back();
      if (!heap_.empty()) SiftDown(0);
    }
  }
  if (heap_.empty()) return false;
  *line = heads_[heap_[0]];
  advance_top_ = true;
  return true;
}

Status SortedLineMerger::status() const {
  for (size_t i = 0; i < files_; ++i) {
    if (readers_[i]->failed()) return readers_[i]->status();
  }
  return Status();
}

void SortedLineMerger::Close() {
  for (auto& r : readers_) r->Close();
  heap_.clear();
  heads_.clear();
  advance_top_ = false;
}

Status SortLinesBounded(const std::string& input, const std::string& output,
                        bool ignore_case, size_t memory_bytes) {
  LineBatch batch;
  std::vector<std::string> runs;
  long next_run = 1;
  Status first;

  LineReader in;
  in.Open(input);
  std::string_view line;
  while (in.Next(&line)) {
    if (batch.lines() > 0 && batch.bytes() + line.size() > memory_bytes) {
      runs.push_back(TempRunName(next_run++));
      Keep(&first, WriteSorted(batch, ignore_case, runs.back()));
      batch.Clear();
    }
    batch.Add(line);
  }
  Keep(&first, in.status());
  in.Close();

  if (runs.empty()) {
    // Everything fit: one run, written straight to the output.
    Keep(&first, WriteSorted(batch, ignore_case, output));
    return first;
  }
  if (batch.lines() > 0) {
    runs.push_back(TempRunName(next_run++));
    Keep(&first, WriteSorted(batch, ignore_case, runs.back()));
  }
  batch.Release();

  std::vector<std::string> all_temps = runs;
  while (runs.size() > kMaxMergeWidth) {
    std::vector<std::string> group(runs.begin(), runs.begin() + kMaxMergeWidth);
    std::string merged = TempRunName(next_run++);
    all_temps.push_back(merged);
    Keep(&first, MergeRuns(group, merged, ignore_case, memory_bytes));
    for (const std::string& name : group) {
      RemoveWorkFile(name);
    }
    runs.erase(runs.begin(), runs.begin() + kMaxMergeWidth);
    runs.push_back(merged);
  }
  Keep(&first, MergeRuns(runs, output, ignore_case, memory_bytes));
  for (const std::string& name : all_temps) {
    RemoveWorkFile(name);
  }
  return first;
}

}  // namespace docbase
