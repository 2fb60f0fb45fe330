// Bounded-memory line sort: runs of lines sorted in memory, written to
// temporary files, then merged through a heap.
#include "common/line_sort.h"

#include <algorithm>
#include <cstdio>

#include "common/ascii.h"
#include "common/numbers.h"

namespace docbase {
namespace {

// Most runs merged at once. More runs are first merged in groups into
// longer runs, so the open files and the read buffers stay bounded whatever
// the input size.
constexpr size_t kMaxMergeWidth = 64;

std::string TempRunName(long n) { return "sorttmp_" + Decimal(n) + ".tmp"; }

// Writes `lines` to `path`; false when the file could not be written.
bool WriteLines(const std::string& path,
                const std::vector<std::string_view>& lines) {
  LineWriter out;
  out.Open(path);
  for (std::string_view line : lines) out.Line(line);
  return out.Close();
}

// Merges `runs` into `output`; false when the output could not be written.
bool MergeRuns(const std::vector<std::string>& runs, const std::string& output,
               bool ignore_case, size_t memory_bytes) {
  size_t buffer = memory_bytes / (runs.size() + 1);
  buffer = std::clamp<size_t>(buffer, 16u << 10, 1u << 20);
  SortedLineMerger merger;
  merger.Open(runs, ignore_case, buffer);
  LineWriter out;
  out.Open(output);
  std::string_view line;
  while (merger.Next(&line)) out.Line(line);
  merger.Close();
  return out.Close();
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

const std::vector<std::string_view>& LineBatch::Sorted(bool ignore_case) {
  views_.clear();
  views_.reserve(starts_.size());
  for (size_t i = 0; i < starts_.size(); ++i) {
    size_t end = i + 1 < starts_.size() ? starts_[i + 1] : text_.size();
    views_.emplace_back(text_.data() + starts_[i], end - starts_[i]);
  }
  if (ignore_case) {
    std::sort(views_.begin(), views_.end(),
              [](std::string_view a, std::string_view b) {
                return CompareLines(a, b, true) < 0;
              });
  } else {
    std::sort(views_.begin(), views_.end());
  }
  return views_;
}

void LineBatch::Release() {
  std::string().swap(text_);
  std::vector<size_t>().swap(starts_);
  std::vector<std::string_view>().swap(views_);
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

void SortedLineMerger::Close() {
  for (auto& r : readers_) r->Close();
  heap_.clear();
  heads_.clear();
  advance_top_ = false;
}

bool SortLinesBounded(const std::string& input, const std::string& output,
                      bool ignore_case, size_t memory_bytes) {
  LineBatch batch;
  std::vector<std::string> runs;
  long next_run = 1;
  bool ok = true;

  LineReader in;
  in.Open(input);
  std::string_view line;
  while (in.Next(&line)) {
    if (batch.lines() > 0 && batch.bytes() + line.size() > memory_bytes) {
      runs.push_back(TempRunName(next_run++));
      ok = WriteLines(runs.back(), batch.Sorted(ignore_case)) && ok;
      batch.Clear();
    }
    batch.Add(line);
  }
  in.Close();

  if (runs.empty()) {
    // Everything fit: one run, written straight to the output.
    ok = WriteLines(output, batch.Sorted(ignore_case)) && ok;
    return ok;
  }
  if (batch.lines() > 0) {
    runs.push_back(TempRunName(next_run++));
    ok = WriteLines(runs.back(), batch.Sorted(ignore_case)) && ok;
  }
  batch.Release();

  std::vector<std::string> all_temps = runs;
  while (runs.size() > kMaxMergeWidth) {
    std::vector<std::string> group(runs.begin(), runs.begin() + kMaxMergeWidth);
    std::string merged = TempRunName(next_run++);
    all_temps.push_back(merged);
    ok = MergeRuns(group, merged, ignore_case, memory_bytes) && ok;
    for (const std::string& name : group) std::remove(name.c_str());
    runs.erase(runs.begin(), runs.begin() + kMaxMergeWidth);
    runs.push_back(merged);
  }
  ok = MergeRuns(runs, output, ignore_case, memory_bytes) && ok;
  for (const std::string& name : all_temps) std::remove(name.c_str());
  return ok;
}

}  // namespace docbase
