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

// Runs one phase, timing it; true when the run must end with *code.
template <typename F>
bool Step(RunState& state, PhaseClock& clock, const char* name, F&& phase,
          int* code) {
  clock.Start();
  LiveCountStart(name);
  Flow flow = phase();
  LiveCountErase();
  clock.Stop(name);
  // The user's choice to end stands. Otherwise a failed write comes first:
  // it also explains a phase that failed for a reason of its own (a full
  // disk fails the tool checks too).
  if (flow.ended && flow.exit_code == kExitDone) {
    *code = kExitDone;
    return true;
  }
  if (WriteFailed(state)) {
    *code = kExitFailure;
    return true;
  }
  if (flow.ended) {
    *code = flow.exit_code;
    return true;
  }
  return false;
}

}  // namespace

int RunDocbase(RunState& state) {
  PhaseClock clock(state.options.stats);
  Console& console = *state.console;
  IndexData index;
  int code = kExitDone;

  auto finish = [&](int c) {
    console.Flush();
    clock.Print();
    return c;
  };

  // Before anything is shown or changed: one run per folder, and no run
  // where it would delete files that are not its own.
  FolderLock lock;
  Flow guard = GuardProgramFolder(state, &lock);
  if (guard.ended) return finish(guard.exit_code);

  // Step 1: the active code page.
  console.Line("Active code page: 65001");

  if (Step(state, clock, "start-up", [&] { return RunStartup(state); }, &code) ||
      Step(state, clock, "checks and folders",
           [&] { return RunToolChecksAndFolders(state); }, &code) ||
      Step(state, clock, "text to page", [&] { return RunTextToPage(state); },
           &code)) {
    return finish(code);
  }
  console.Line(state.program_path);
  if (Step(state, clock, "stale files",
           [&] {
             Flow flow = RemoveStaleFiles(state);
             if (flow.ended) return flow;
             RunAddressPrompt(state);
             return Flow::Go();
           },
           &code) ||
      Step(state, clock, "final folders", [&] { return CheckFinalFolders(state); },
           &code) ||
      Step(state, clock, "parameters",
           [&] {
             RunParameterFile(state);
             console.ClearScreen();
             WritePromotionalPage(state);
             return Flow::Go();
           },
           &code) ||
      Step(state, clock, "page set",
           [&] {
             RunInputPageSet(state);
             return Flow::Go();
           },
           &code) ||
      Step(state, clock, "word extraction",
           [&] {
             RunWordExtraction(state);
             return Flow::Go();
           },
           &code) ||
      Step(state, clock, "word lists",
           [&] { return RunWordListConsolidation(state); }, &code) ||
      Step(state, clock, "page groups", [&] { return RunPageGroups(state); },
           &code) ||
      Step(state, clock, "key-word lists",
           [&] {
             RunKeyWordLists(state, &index);
             // The all-words index is cut into parts before the pages that
             // link to it are written.
             if (state.options.group_size_auto) {
               PlanAllWordsIndexParts(state, index, AutoPageBytes(state.options));
             }
             return Flow::Go();
           },
           &code)) {
    return finish(code);
  }

  for (long g = 1; g <= state.page_groups; ++g) {
    if (Step(state, clock, "rendering",
             [&] {
               RenderGroup(state, index, g);
               return Flow::Go();
             },
             &code) ||
        Step(state, clock, "index and search pages",
             [&] {
               WriteKeyWordIndexPage(state, g);
               WriteSearchPage(state, g);
               return Flow::Go();
             },
             &code)) {
      return finish(code);
    }
  }
  Progress(state, 60);
  if (Step(state, clock, "all-groups key order",
           [&] { return RunAllGroupsKeyOrder(state); }, &code) ||
      Step(state, clock, "all-words index",
           [&] {
             WriteAllWordsIndex(state, index);
             return Flow::Go();
           },
           &code) ||
      Step(state, clock, "publishing", [&] { return RunPublishing(state); },
           &code)) {
    return finish(code);
  }
  return finish(kExitDone);
}

}  // namespace docbase
