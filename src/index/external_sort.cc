// The external sort. The input is cut into chunk files file_s_1.txt,
// file_s_2.txt, ... of a fixed number of lines, each in byte order; merge
// passes then join the first F chunk files into sort_output.txt, which takes
// the number 1 while the remaining chunk files are renumbered to follow it,
// until a pass has merged every chunk file. The last merge output is checked
// for order and becomes the output file.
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
#include "run/commands.h"
#include "run/console.h"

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
void Rename(const std::string& from, const std::string& to) {
  std::error_code ec;
  fs::rename(from, to, ec);
  if (ec) MoveFileTo(from, to);
}

// Cuts the input into chunk files of `chunk_lines` lines, each sorted in
// byte order. Returns the number of chunk files made.
long WriteChunks(const std::string& input, long chunk_lines) {
  LineReader in;
  in.Open(input);  // a missing input reads as empty
  LineBatch batch;
  LineWriter out;
  long made = 0;
  auto write_chunk = [&] {
    out.Open(ChunkName(++made));
    for (std::string_view line : batch.Sorted(false)) out.Line(line);
    out.Close();
    batch.Clear();
  };
  std::string_view line;
  while (in.Next(&line)) {
    batch.Add(line);
    if (static_cast<long>(batch.lines()) == chunk_lines) write_chunk();
  }
  if (batch.lines() > 0) write_chunk();
  return made;
}

enum class PassResult { kDone, kOutOfOrder, kNoHandle };

// One merge pass over chunk files 1 to `width` into sort_output.txt. Checks
// the order while writing: every line is compared with the one before it.
// When sort_output.txt cannot be created, the merged lines go to the
// console, as writes to a file that was never opened do.
PassResult MergePass(RunState& state, long width) {
  std::vector<std::string> chunks;
  for (long i = 1; i <= width; ++i) chunks.push_back(ChunkName(i));
  // Many open chunk files each get a moderate buffer; a few get a large one.
  size_t buffer = width > 8 ? (64u << 10) : (256u << 10);
  SortedLineMerger merger;
  merger.Open(chunks, false, buffer);

  // The previous output may share its bytes with an earlier output file, so
  // it is removed rather than overwritten.
  RemoveFile(kMergeOutput);
  bool to_file = false;
  if (FILE* probe = std::fopen(kMergeOutput, "wb")) {
    std::fclose(probe);
    to_file = true;
  }
  LineWriter out(1u << 20);
  if (to_file) out.Open(kMergeOutput);

  bool in_order = true;
  bool have_previous = false;
  std::string previous;
  std::string_view line;
  while (merger.Next(&line)) {
    if (!to_file) {
      state.console->Line(line);
      continue;
    }
    if (have_previous && line < std::string_view(previous)) in_order = false;
    previous.assign(line);
    have_previous = true;
    out.Line(line);
  }
  merger.Close();
  if (!to_file) return PassResult::kNoHandle;
  out.Close();
  return in_order ? PassResult::kDone : PassResult::kOutOfOrder;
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
  const long chunk_lines = std::max(1L, state.options.sort_chunk_lines);
  const long merge_width = std::max(2L, state.options.sort_merge_width);

  // The chunk files of an earlier call go first. file_s_01.txt (not a chunk
  // file: chunk numbers have no leading zeros) makes sure the deletion
  // always finds a file, so it never complains.
  {
    LineWriter marker(64);
    marker.Open("file_s_01.txt");
    marker.Close();
  }
  DeleteFiles("", "file_s_*.txt");
  long chunks = WriteChunks(state.sort_input, chunk_lines);
  long width = std::min(merge_width, chunks);
  for (;;) {
    PassResult result = MergePass(state, width);
    if (result == PassResult::kNoHandle) {
      ReportNoHandle(state, width);
      return Flow::End(kExitFailure);
    }
    if (result == PassResult::kOutOfOrder) {
      state.console->Line("sort error");
      state.console->Flush();
      return Flow::End(kExitFailure);
    }
    if (chunks <= width) break;
    // The merged files give way to their result under the number 1; the
    // files not merged yet follow it. Renaming gives the same files as
    // copying, without reading them again.
    for (long i = 1; i <= width; ++i) RemoveFile(ChunkName(i));
    for (long i = width + 1; i <= chunks; ++i) {
      Rename(ChunkName(i), ChunkName(i - width + 1));
    }
    Rename(kMergeOutput, ChunkName(1));
    chunks = chunks - width + 1;
    width = std::min(width, chunks);
  }
  // sort_output.txt is never written again in place (the next sort removes
  // it first), so the output may share its bytes.
  LinkOrCopy(kMergeOutput, state.sort_output);
  return Flow::Go();
}

}  // namespace docbase
