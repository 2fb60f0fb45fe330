// The external sort. The input is cut into chunk files file_s_1.txt,
// file_s_2.txt, ... of a fixed number of lines, each in byte order. Merge
// passes then join the first F chunk files into sort_output.txt, which takes
// the number 1 while the remaining chunk files are renumbered to follow it,
// until one pass merges every chunk file that is left. The last merge output
// is checked for order and becomes the output file. The passes before the
// last are not run one by one: their combined result is made directly (see
// ExternalSort), leaving the same files for the last pass.
#include "index/external_sort.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "common/io.h"
#include "common/line_sort.h"
#include "common/numbers.h"
#include "services/commands.h"
#include "services/console.h"

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace docbase {
namespace {

namespace fs = std::filesystem;

constexpr char kMergeOutput[] = "sort_output.txt";

std::string ChunkName(long k) { return "file_s_" + Decimal(k) + ".txt"; }

// Removes a file of ours; a folder of that name is left alone.
void RemoveFile(const std::string& name) {
  std::error_code ec;
  fs::file_status st = fs::symlink_status(name, ec);
  if (ec || !fs::exists(st) || fs::is_directory(st)) return;
  fs::remove(name, ec);
}

// Gives a file a new name, replacing what has that name.
Status Rename(const std::string& from, const std::string& to) {
  std::error_code ec;
  fs::rename(from, to, ec);
  if (ec) return MoveFileTo(from, to);
  return Status();
}

// Cuts the input into chunk files of `chunk_lines` lines, each sorted in
// byte order. Returns the number of chunk files made; `*status` tells
// whether the input was read to its end.
long WriteChunks(const std::string& input, long chunk_lines, Status* status) {
  LineReader in;
  in.Open(input);  // a missing input reads as empty
  LineBatch batch;
  LineWriter out;
  long made = 0;
  auto write_chunk = [&] {
    batch.Sort(false);
    out.Open(ChunkName(++made));
    for (size_t k = 0; k < batch.lines(); ++k) out.Line(batch.SortedLine(k));
    out.Close();
    batch.Clear();
  };
  std::string_view line;
  while (in.Next(&line)) {
    batch.Add(line);
    if (static_cast<long>(batch.lines()) == chunk_lines) write_chunk();
  }
  if (batch.lines() > 0) write_chunk();
  *status = in.status();
  return made;
}

// Reader buffers: the open chunk files share about 16 MiB, each getting
// between 16 KiB and 256 KiB.
size_t ReaderBuffer(size_t files) {
  return std::clamp<size_t>((16u << 20) / std::max<size_t>(files, 1), 16u << 10, 256u << 10);
}

// How many files one internal merge may hold open: well below the process's
// limit of open files.
long InternalMergeWidth(long width) {
#ifdef _WIN32
  long limit = 400;
#else
  long limit = 1000;
  struct rlimit rl;
  if (getrlimit(RLIMIT_NOFILE, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY) {
    limit = std::min<long>(limit, static_cast<long>(rl.rlim_cur) - 64);
  }
#endif
  return std::max(width, limit);
}

std::vector<std::string> ChunkNames(long first, long last) {
  std::vector<std::string> names;
  for (long i = first; i <= last; ++i) names.push_back(ChunkName(i));
  return names;
}

// Merges `inputs` into `output`. With `in_order` set, compares every line
// written with the one before it and reports whether the output is ordered.
// Fails when an input could not be read or the output not written.
Status MergeFiles(const std::vector<std::string>& inputs, const std::string& output,
                  bool* in_order) {
  SortedLineMerger merger;
  merger.Open(inputs, false, ReaderBuffer(inputs.size()));
  LineWriter out(1u << 20);
  out.Open(output);
  bool ordered = true;
  bool have_previous = false;
  std::string previous;
  std::string_view line;
  while (merger.Next(&line)) {
    if (in_order != nullptr) {
      if (have_previous && line < std::string_view(previous)) ordered = false;
      previous.assign(line);
      have_previous = true;
    }
    out.Line(line);
  }
  Status read = merger.status();
  merger.Close();
  out.Close();
  if (in_order != nullptr) *in_order = ordered;
  return read.ok() ? out.status() : read;
}

// Merges the files `inputs` into one file, at most `width` at a time, and
// deletes them once merged. Returns the name of the file that holds the
// result; a failed merge stops there, its inputs kept.
std::string MergeInSteps(std::vector<std::string> inputs, long width, Status* status) {
  long step = 0;
  size_t first = 0;  // inputs before this one are merged already
  for (;;) {
    size_t count = std::min(inputs.size() - first, static_cast<size_t>(width));
    std::vector<std::string> group(inputs.begin() + first,
                                   inputs.begin() + first + count);
    std::string merged = "sort_merge_" + Decimal(++step) + ".txt";
    *status = MergeFiles(group, merged, nullptr);
    if (!status->ok()) return merged;
    for (const std::string& name : group) RemoveFile(name);
    first += count;
    if (first == inputs.size()) return merged;
    inputs.push_back(merged);
  }
}

// Where no merge output file can be made, the lines of the first pass go to
// the console, as writes to a file that was never opened do.
void MergeToConsole(RunState& state, long width) {
  SortedLineMerger merger;
  merger.Open(ChunkNames(1, width), false, ReaderBuffer(static_cast<size_t>(width)));
  std::string_view line;
  while (merger.Next(&line)) state.console->Line(line);
  merger.Close();
}

void ReportNoHandle(RunState& state, long width) {
  Console& c = *state.console;
  c.Line("---------- sort error ----------");
  c.Line("number of files > file.max");
  c.Line("file.max = " + PrintedNumber(width));
  c.Line("sort.input$ = " + state.sort_input);
  c.Line("sort.output$ = " + state.sort_output);
  c.Line(std::string("file.name.02$ = ") + kMergeOutput);
  c.Line("file.num.02 = " + PrintedNumber(0));
  c.Flush();
}

}  // namespace

Flow ExternalSort(RunState& state) {
  if (state.sort_input.empty()) return Flow::End(kExitFailure);
  // A chunk holds at least one line and a pass merges at least two files;
  // a width of one would never reduce the number of chunk files.
  const long chunk_lines = std::clamp(state.options.sort_chunk_lines, 1L, 1L << 30);
  const long merge_width = std::max(2L, state.options.sort_merge_width);

  // The chunk files of an earlier call go first. file_s_01.txt (not a chunk
  // file: chunk numbers have no leading zeros) makes sure the deletion
  // always finds a file, so it never complains.
  {
    LineWriter marker(64);
    marker.Open("file_s_01.txt");
    marker.Close();
  }
  // A chunk file that stays is written over or never read.
  DeleteFiles("", "file_s_*.txt").IgnoreError();
  Status read;
  long chunks = WriteChunks(state.sort_input, chunk_lines, &read);
  if (!read.ok()) return EndRun(read);
  long width = std::min(merge_width, chunks);

  // The previous merge output may share its bytes with an earlier output
  // file, so it is removed rather than overwritten.
  RemoveFile(kMergeOutput);
  if (FILE* probe = OpenForWriting(kMergeOutput)) {
    std::fclose(probe);
  } else {
    MergeToConsole(state, width);
    ReportNoHandle(state, width);
    return Flow::End(kExitFailure);
  }

  if (chunks > width) {
    // Every pass but the last merges the result so far (file 1) with the
    // next width - 1 chunk files, and the rest are renumbered to follow it.
    // What the last pass finds is therefore the merge of the first `folded`
    // chunk files as file 1, followed by the last chunk files in order. That
    // state is made here directly: merging the folded files in steps of at
    // most `width` files writes each line a few times instead of once per
    // pass.
    long last = chunks;
    while (last > width) last = last - width + 1;
    const long folded = chunks - last + 1;
    // The folded files are merged as few at a time as the open-file limit
    // allows (normally all at once): these merges are internal, only their
    // result is a file the passes leave.
    // A chunk file that cannot take its new name would be lost to the sort.
    Status s;
    std::string merged = MergeInSteps(ChunkNames(1, folded), InternalMergeWidth(width), &s);
    if (!s.ok()) return EndRun(s);
    s = Rename(merged, ChunkName(1));
    for (long i = folded + 1; s.ok() && i <= chunks; ++i) {
      s = Rename(ChunkName(i), ChunkName(i - folded + 1));
    }
    if (!s.ok()) return EndRun(s);
    chunks = last;
    width = last;
  }

  // A single chunk file is already the merge of the pass, so the merge
  // output shares its bytes instead of being written line by line (or is
  // merged after all, where they cannot be shared). An output file that is
  // not made would leave the next step an old or no list.
  if (width == 1 && LinkOrCopy(ChunkName(1), kMergeOutput).ok()) {
    Status s = LinkOrCopy(kMergeOutput, state.sort_output);
    return s.ok() ? Flow::Go() : EndRun(s);
  }
  bool in_order = true;
  Status merged = MergeFiles(ChunkNames(1, width), kMergeOutput, &in_order);
  if (!merged.ok()) return EndRun(merged);
  if (!in_order) {
    state.console->Line("sort error");
    state.console->Flush();
    return Flow::End(kExitFailure);
  }
  // sort_output.txt is never written again in place (the next sort removes
  // it first), so the output may share its bytes.
  Status s = LinkOrCopy(kMergeOutput, state.sort_output);
  return s.ok() ? Flow::Go() : EndRun(s);
}

}  // namespace docbase
