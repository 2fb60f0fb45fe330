// The run driver: one start is one run, a strictly sequential pass through
// the phases. Only this file knows their order.
#include "driver/driver.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "common/io.h"
#include "common/live_count.h"
#include "driver/folder_guard.h"
#include "driver/startup.h"
#include "driver/working_folders.h"
#include "index/index_data.h"
#include "index/key_word_lists.h"
#include "index/page_groups.h"
#include "index/word_extraction.h"
#include "index/word_lists.h"
#include "pages/page_set.h"
#include "pages/text_to_page.h"
#include "params/output_params.h"
#include "params/promo_page.h"
#include "publish/publishing.h"
#include "services/commands.h"
#include "services/console.h"
#include "services/page_layout.h"
#include "services/progress.h"
#include "site/all_words_index.h"
#include "site/key_word_index.h"
#include "site/page_rendering.h"
#include "site/search_page.h"

namespace docbase {
namespace {

// Wall time and bytes of each phase, for --stats.
struct PhaseStat {
  std::string name;
  double seconds;
  unsigned long long read;
  unsigned long long written;
};

class PhaseClock {
 public:
  explicit PhaseClock(bool enabled) : enabled_(enabled) {}
  void Start() {
    start_ = std::chrono::steady_clock::now();
    read_ = TotalBytesRead();
    written_ = TotalBytesWritten();
  }
  void Stop(const char* name) {
    if (!enabled_) return;
    std::chrono::duration<double> d = std::chrono::steady_clock::now() - start_;
    stats_.push_back({name, d.count(), TotalBytesRead() - read_,
                      TotalBytesWritten() - written_});
  }
  void Print() const {
    if (!enabled_) return;
    double total = 0;
    unsigned long long r = 0, w = 0;
    std::fprintf(stderr, "%-24s %10s %14s %14s\n", "phase", "seconds",
                 "bytes read", "bytes written");
    for (const PhaseStat& s : stats_) {
      std::fprintf(stderr, "%-24s %10.3f %14llu %14llu\n", s.name.c_str(),
                   s.seconds, s.read, s.written);
      total += s.seconds;
      r += s.read;
      w += s.written;
    }
    std::fprintf(stderr, "%-24s %10.3f %14llu %14llu\n", "total", total, r, w);
  }

 private:
  bool enabled_;
  std::chrono::steady_clock::time_point start_;
  unsigned long long read_ = 0, written_ = 0;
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

// Start-up to the page set: the dialogue, the tool checks and folders, the
// pages of the texts, the parameters. True when the run ends here.
bool RunPreparation(RunState& state, PhaseRunner& run) {
  if (run.Step("start-up", [&] { return RunStartup(state); }) ||
      run.Step("checks and folders", [&] { return RunToolChecksAndFolders(state); }) ||
      run.Step("text to page", [&] { return RunTextToPage(state); })) {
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
           RunInputPageSet(state);
           return Flow::Go();
         });
}

// Word extraction to the key-word lists, which fill `index`. True when the
// run ends here.
bool RunIndexing(RunState& state, PhaseRunner& run, IndexData* index) {
  return run.Step("word extraction",
                  [&] {
                    RunWordExtraction(state);
                    return Flow::Go();
                  }) ||
         run.Step("word lists", [&] { return RunWordListConsolidation(state); }) ||
         run.Step("page groups", [&] { return RunPageGroups(state); }) ||
         run.Step("key-word lists", [&] {
           RunKeyWordLists(state, index);
           // The all-words index is cut into parts before the pages that
           // link to it are written.
           if (state.options.group_size_auto) {
             PlanAllWordsIndexParts(state, *index, AutoPageBytes(state.options));
           }
           return Flow::Go();
         });
}

// The pages of each page group, its key-word index and search pages. True
// when the run ends here.
bool RunGroups(RunState& state, PhaseRunner& run, const IndexData& index) {
  for (long g = 1; g <= state.page_groups; ++g) {
    if (run.Step("rendering",
                 [&] {
                   RenderGroup(state, index, g);
                   return Flow::Go();
                 }) ||
        run.Step("index and search pages", [&] {
          WriteKeyWordIndexPage(state, g);
          WriteSearchPage(state, g);
          return Flow::Go();
        })) {
      return true;
    }
  }
  return false;
}

// The all-groups key order, the all-words index and the publishing with the
// results screen. True when the run ends here.
bool RunClosingPhases(RunState& state, PhaseRunner& run, const IndexData& index) {
  Progress(state, 60);
  return run.Step("all-groups key order", [&] { return RunAllGroupsKeyOrder(state); }) ||
         run.Step("all-words index",
                  [&] {
                    WriteAllWordsIndex(state, index);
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

  IndexData index;
  if (RunPreparation(state, run) || RunIndexing(state, run, &index) ||
      RunGroups(state, run, index) || RunClosingPhases(state, run, index)) {
    return run.Finish(run.code());
  }
  return run.Finish(kExitDone);
}

}  // namespace docbase
