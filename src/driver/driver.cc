// The run driver: one start is one run, a strictly sequential pass through
// the phases. Only this file knows their order.
#include "driver/driver.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/blob_store.h"
#include "common/io.h"
#include "common/live_count.h"
#include "driver/folder_guard.h"
#include "driver/startup.h"
#include "driver/working_folders.h"
#include "index/group_lists.h"
#include "index/keying.h"
#include "index/occurrences.h"
#include "index/page_groups.h"
#include "index/word_extraction.h"
#include "index/word_sort.h"
#include "pages/page_set.h"
#include "pages/text_to_page.h"
#include "params/output_params.h"
#include "params/promo_page.h"
#include "publish/publishing.h"
#include "services/commands.h"
#include "services/console.h"
#include "services/folders.h"
#include "services/page_layout.h"
#include "services/progress.h"
#include "site/all_words_index.h"
#include "site/key_word_index.h"
#include "site/page_rendering.h"
#include "site/search_page.h"

namespace docbase {
namespace {

// Wall time, bytes and working files of each phase, for --stats.
struct PhaseStat {
  std::string name;
  double seconds;
  unsigned long long read;
  unsigned long long written;
  unsigned long long work;  // working files on disk at the phase's end
  unsigned long long opened;
  unsigned long long deleted;
};

// The bytes of the working files: every file of the program folder but the
// texts and the document base.
unsigned long long WorkingBytes() {
  namespace fs = std::filesystem;
  std::error_code ec;
  unsigned long long total = 0;
  for (fs::recursive_directory_iterator it(".", ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& p = it->path();
    if (it.depth() == 0 && (p.filename() == "txt_in" || p.filename() == "htm_out")) {
      it.disable_recursion_pending();
      continue;
    }
    std::error_code size_ec;
    if (it->is_regular_file(size_ec) && !it->is_symlink(size_ec)) {
      uintmax_t size = it->file_size(size_ec);
      if (!size_ec) total += size;
    }
  }
  return total;
}

class PhaseClock {
 public:
  explicit PhaseClock(bool enabled) : enabled_(enabled) {}
  void Start() {
    start_ = std::chrono::steady_clock::now();
    read_ = TotalBytesRead();
    written_ = TotalBytesWritten();
    opened_ = TotalFilesOpened();
    deleted_ = TotalFilesDeleted();
  }
  void Stop(const char* name) {
    if (!enabled_) return;
    std::chrono::duration<double> d = std::chrono::steady_clock::now() - start_;
    stats_.push_back({name, d.count(), TotalBytesRead() - read_,
                      TotalBytesWritten() - written_, WorkingBytes(),
                      TotalFilesOpened() - opened_, TotalFilesDeleted() - deleted_});
  }
  /// Working files that stood on disk within a phase and are gone at its
  /// end (the sort's run files).
  void NoteWork(unsigned long long bytes) {
    if (enabled_ && !stats_.empty()) stats_.back().work = std::max(stats_.back().work, bytes);
  }
  void Print() const {
    if (!enabled_) return;
    double total = 0;
    unsigned long long r = 0, w = 0, peak = 0, opened = 0, deleted = 0;
    std::fprintf(stderr, "%-24s %10s %14s %14s %14s %12s %12s\n", "phase", "seconds",
                 "bytes read", "bytes written", "working bytes", "files opened",
                 "files deleted");
    for (const PhaseStat& s : stats_) {
      std::fprintf(stderr, "%-24s %10.3f %14llu %14llu %14llu %12llu %12llu\n", s.name.c_str(),
                   s.seconds, s.read, s.written, s.work, s.opened, s.deleted);
      total += s.seconds;
      r += s.read;
      w += s.written;
      peak = std::max(peak, s.work);
      opened += s.opened;
      deleted += s.deleted;
    }
    std::fprintf(stderr, "%-24s %10.3f %14llu %14llu %14llu %12llu %12llu\n", "total", total, r,
                 w, peak, opened, deleted);
  }

 private:
  bool enabled_;
  std::chrono::steady_clock::time_point start_;
  unsigned long long read_ = 0, written_ = 0, opened_ = 0, deleted_ = 0;
  std::vector<PhaseStat> stats_;
};

// A write or read that failed (a full disk, a read-only folder), or a
// command whose failure would lose data, ends the run with the file's name
// in plain words and advice that fits the cause.
bool WriteFailed(RunState& state) {
  if (WriteError().empty()) return false;
  state.console->Flush();
  state.console->Line("");
  state.console->Line("----------------------------");
  state.console->Line("The run stopped: " + WriteError());
  state.console->Line(AdviceFor(WriteErrorCause()));
  state.console->Flush();
  return true;
}

// The phases of one run and their clock.
class PhaseRunner {
 public:
  explicit PhaseRunner(RunState& state) : state_(state), clock_(state.options.stats) {}

  // Runs one phase, timing it; true when the run must end with code().
  template <typename F>
  bool Step(const char* name, F&& phase) {
    clock_.Start();
    LiveCountStart(name);
    Flow flow = phase();
    LiveCountErase();
    clock_.Stop(name);
    // The user's choice to end stands. Otherwise a failed write comes first:
    // it also explains a phase that failed for a reason of its own (a full
    // disk fails the tool checks too).
    if (flow.ended && flow.exit_code == kExitDone) {
      code_ = kExitDone;
      return true;
    }
    if (WriteFailed(state_)) {
      code_ = kExitFailure;
      return true;
    }
    if (flow.ended) {
      code_ = flow.exit_code;
      return true;
    }
    return false;
  }

  int code() const { return code_; }
  void NoteWork(unsigned long long bytes) { clock_.NoteWork(bytes); }

  // The end of the run: the console flushed, the statistics printed.
  int Finish(int code) {
    state_.console->Flush();
    clock_.Print();
    return code;
  }

 private:
  RunState& state_;
  PhaseClock clock_;
  int code_ = kExitDone;
};

std::string WorkPath(const char* name) { return std::string(kWorkFolder) + "/" + name; }

// The working folder of the run's own files, emptied of what a run that did
// not end left in it.
Flow PrepareWorkFolder() {
  Status s = RemoveFolderLink(kWorkFolder);
  if (!s.ok()) return EndRun(s);
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::is_directory(fs::symlink_status(kWorkFolder, ec))) {
    for (fs::directory_iterator it(kWorkFolder, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code rm;
      if (!it->is_directory(rm) && fs::remove(it->path(), rm)) CountFileDeleted();
    }
    return Flow::Go();
  }
  s = MakeFolder(kWorkFolder);
  if (!s.ok()) return EndRun(s);
  return Flow::Go();
}

// What the text road and the indexing phases make of the texts, in memory
// and in the working folder, for the pages written after them.
struct Core {
  explicit Core(const RunOptions& options)
      : store(kWorkFolder, static_cast<size_t>(options.sort_chunk_lines)),
        sorter(kWorkFolder, static_cast<size_t>(options.sort_chunk_lines),
               static_cast<size_t>(options.sort_merge_width)) {}
  OccurrenceStore store;
  WordSorter sorter;
  KeyingInput keying;
  PageGroups groups;
  GroupPairs group_pairs;
  const std::string pair_file = WorkPath("pairs.bin");
  const std::string foreign_file = WorkPath("foreign.bin");
  // The road of the texts: their page lines, the numbered pages' order and
  // the numbered pages themselves, for the renderer.
  TextPages texts{WorkPath("texts.bin")};
  NumberedPages numbered;
  BlobStore pages{WorkPath("pages.bin")};
};

// Start-up to the page set: the dialogue, the tool checks and folders, the
// pages of the texts, the parameters. True when the run ends here.
bool RunPreparation(RunState& state, PhaseRunner& run, Core& core) {
  if (run.Step("start-up", [&] { return RunStartup(state); }) ||
      run.Step("checks and folders", [&] { return RunToolChecksAndFolders(state); }) ||
      run.Step("text to page", [&] {
        Flow flow = PrepareWorkFolder();
        if (flow.ended) return flow;
        return RunTextToPage(state, &core.texts);
      })) {
    return true;
  }
  state.console->Line(state.program_path);
  return run.Step("stale files",
                  [&] {
                    Flow flow = RemoveStaleFiles(state);
                    if (flow.ended) return flow;
                    RunAddressPrompt(state);
                    return Flow::Go();
                  }) ||
         run.Step("final folders", [&] { return CheckFinalFolders(state); }) ||
         run.Step("parameters",
                  [&] {
                    RunParameterFile(state);
                    state.console->ClearScreen();
                    WritePromotionalPage(state);
                    return Flow::Go();
                  }) ||
         run.Step("page set", [&] {
           RunInputPageSet(state, core.texts, &core.numbered);
           return Flow::Go();
         });
}

// The pages of every group: the rendered pages on one thread, the key-word
// index and search pages (which carry the run's entry counter and random
// sequence from group to group) on the other. Each thread opens its readers
// of the working files once for all groups.
void WriteGroupPages(RunState& state, const OccurrenceStore& store, const PageGroups& groups,
                     const GroupPairs& group_pairs, const BlobStore& pages) {
  PageSizes rendered, listed;
  std::thread renderer([&] {
    OccurrenceStore::PageReader occurrences(store);
    BlobStore::Reader page_reader(pages);
    for (long g = 1; g <= groups.count() && !RunFailed(); ++g) {
      RenderGroup(state, store, groups, g, occurrences, page_reader, &rendered);
    }
  });
  {
    GroupPairs::Reader pairs(group_pairs);
    OccurrenceStore::PageReader occurrences(store);
    for (long g = 1; g <= groups.count() && !RunFailed(); ++g) {
      WriteKeyWordIndexPage(state, g, pairs, store, &listed);
      WriteSearchPage(state, g, store, groups, occurrences, &listed);
    }
    if (!pairs.status().ok()) RecordFailure(pairs.status());
  }
  WriteContentsPage(state, groups.sorted_names);
  renderer.join();
  for (long g = 1; g <= groups.count(); ++g) {
    state.published.push_back("i_" + std::to_string(g) + ".htm");
    state.published.push_back("s_" + std::to_string(g) + ".htm");
    for (uint32_t page : groups.pages[static_cast<size_t>(g - 1)]) {
      state.published.push_back(store.pages()[page].name);
    }
  }
  std::sort(state.published.begin(), state.published.end());
  // The largest page, as a run writing them one after another meets it.
  state.NotePageSizes(rendered);
  state.NotePageSizes(listed);
}

// The numbered pages made one after another, each kept in the page store
// for the renderer and cut into its words in the same pass.
Flow ExtractWords(RunState& state, Core& core) {
  Status s = core.pages.Begin();
  if (!s.ok()) return EndRun(s);
  std::vector<std::string> names;
  for (const NumberedPages::Page& page : core.numbered.pages) names.push_back(page.name);
  NumberedPageMaker maker(core.texts, core.numbered);
  std::string bytes;
  Flow flow = RunWordExtraction(
      state, names,
      [&](std::string_view* page) {
        Status made = maker.Next(&bytes);
        core.pages.Add(bytes);
        *page = bytes;
        return made;
      },
      core.store, core.sorter, &core.keying);
  s = core.pages.End();
  if (!flow.ended && !s.ok()) return EndRun(s);
  if (!state.options.keep_work) core.texts.lines.Remove();
  return flow;
}

// Word extraction to the per-group lists. True when the run ends here.
bool RunIndexing(RunState& state, PhaseRunner& run, Core& core) {
  return run.Step("word extraction", [&] { return ExtractWords(state, core); }) ||
         run.Step("word sort",
                  [&] {
                    Status s = core.sorter.Finish();
                    run.NoteWork(core.sorter.peak_disk_bytes());
                    if (!s.ok()) return EndRun(s);
                    Progress(state, 20);
                    return Flow::Go();
                  }) ||
         run.Step("keying",
                  [&] {
                    Status s = KeyOccurrences(core.keying, core.sorter, core.store,
                                              core.pair_file, core.foreign_file);
                    if (!s.ok()) return EndRun(s);
                    Progress(state, 30);
                    return Flow::Go();
                  }) ||
         run.Step("page groups", [&] { return RunPageGroups(state, core.store, core.pair_file, &core.groups); }) ||
         run.Step("group lists", [&] {
           Status s = core.group_pairs.Build(core.pair_file, WorkPath("group_pairs.bin"),
                                             core.groups.group_of_page, core.groups.count());
           if (!s.ok()) return EndRun(s);
           Progress(state, 50);
           // The all-words index is cut into parts before the pages that
           // link to it are written.
           if (state.options.group_size_auto) {
             KeyGroupReader keys(core.pair_file, core.groups.group_of_page, core.foreign_file);
             s = PlanAllWordsIndexParts(state, keys, AutoPageBytes(state.options));
             if (!s.ok()) return EndRun(s);
           }
           return Flow::Go();
         });
}

// The pages of every group, the all-words index and the publishing with the
// results screen. True when the run ends here.
bool RunOutput(RunState& state, PhaseRunner& run, Core& core) {
  return run.Step("group pages",
                  [&] {
                    Flow flow = PrepareDocumentBase();
                    if (flow.ended) return flow;
                    WriteGroupPages(state, core.store, core.groups, core.group_pairs, core.pages);
                    // The working files that a clean-up would list go first;
                    // kept, the numbered pages can be cut apart again.
                    if (!state.options.keep_work && !RunFailed()) {
                      core.pages.Remove();
                    } else {
                      core.pages.WriteIndex(WorkPath("pages.idx")).IgnoreError();
                    }
                    // A page that failed ends the run before the next line.
                    if (!RunFailed()) Progress(state, 60);
                    return Flow::Go();
                  }) ||
         run.Step("all-groups key order",
                  [&] { return RunAllGroupsKeyOrder(state, core.store.records()); }) ||
         run.Step("all-words index",
                  [&] {
                    Status s;
                    {
                      KeyGroupReader keys(core.pair_file, core.groups.group_of_page,
                                          core.foreign_file);
                      s = WriteAllWordsIndex(state, keys);
                    }
                    if (!s.ok()) return EndRun(s);
                    // That was the last reader of the foreign lines, closed
                    // (an open file cannot be deleted on Windows): the
                    // clean-up's listing of the working files stays as it was.
                    if (!state.options.keep_work) RemoveWorkFile(core.foreign_file);
                    return Flow::Go();
                  }) ||
         run.Step("publishing", [&] { return RunPublishing(state); });
}

}  // namespace

int RunDocbase(RunState& state) {
  PhaseRunner run(state);
  // Before anything is shown or changed: one run per folder, and no run
  // where it would delete files that are not its own.
  FolderLock lock;
  Flow guard = GuardProgramFolder(state, &lock);
  if (guard.ended) return run.Finish(guard.exit_code);

  // Step 1: the active code page.
  state.console->Line("Active code page: 65001");

  Core core(state.options);
  if (RunPreparation(state, run, core) || RunIndexing(state, run, core) || RunOutput(state, run, core)) {
    return run.Finish(run.code());
  }
  return run.Finish(kExitDone);
}

}  // namespace docbase
