// The live record count of long phases.
#include "common/live_count.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>

#ifdef _WIN32
#include <io.h>
// Windows spells these calls _isatty and _fileno, so both branches define the same two names and
// Enabled is written once.
#define DOCBASE_ISATTY _isatty
#define DOCBASE_FILENO _fileno
#else
#include <unistd.h>
#define DOCBASE_ISATTY isatty
#define DOCBASE_FILENO fileno
#endif

namespace docbase {
namespace {

using Clock = std::chrono::steady_clock;

// One process-wide counter shared by every caller. The two atomics are updated without the lock on
// the fast path of LiveCountAdd; the other fields are read or changed only while the mutex is
// held.
struct LiveCount {
  std::mutex mutex;
  std::atomic<uint64_t> records{0};
  std::atomic<uint64_t> next_check{0};
  const char* name = "";
  Clock::time_point start = Clock::now();
  Clock::time_point last_shown;
  bool shown = false;
  int enabled = -1;  // -1: not yet known
};

// A function-local static is built on the first call, so the state exists before any phase starts
// counting.
LiveCount& State() {
  static LiveCount state;
  return state;
}

bool Enabled(LiveCount& s) {
  if (s.enabled < 0) {
    // Tested once and cached. The count shows only when both streams are terminals, so output sent
    // to a file or a pipe never receives it.
    s.enabled = DOCBASE_ISATTY(DOCBASE_FILENO(stdout)) && DOCBASE_ISATTY(DOCBASE_FILENO(stderr));
  }
  return s.enabled == 1;
}

// 65536 records between two looks at the clock, which keeps the mutex and the time calls off
// nearly every call.
constexpr uint64_t kCheckEvery = 1 << 16;

}  // namespace

void LiveCountStart(const char* name) {
  LiveCount& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.name = name;
  s.records = 0;
  s.next_check = kCheckEvery;
  s.start = Clock::now();
}

void LiveCountAdd(uint64_t records) {
  LiveCount& s = State();
  // fetch_add returns the total before the addition, so `records` is added again to get the new
  // total. For example, 65530 before plus 10 gives 65540, which reaches the first check at 65536.
  uint64_t total = s.records.fetch_add(records, std::memory_order_relaxed) + records;
  if (total < s.next_check.load(std::memory_order_relaxed)) return;
  // A thread that finds the mutex taken skips this check instead of waiting, because another
  // thread is already doing it.
  std::unique_lock<std::mutex> lock(s.mutex, std::try_to_lock);
  if (!lock.owns_lock()) return;
  // Moved forward before the terminal and time tests, so even when nothing is shown the slow path
  // runs again only after another 65536 records.
  s.next_check = total + kCheckEvery;
  if (!Enabled(s)) return;
  Clock::time_point now = Clock::now();
  // Nothing is shown during the first two seconds after LiveCountStart.
  if (now - s.start < std::chrono::seconds(2)) return;
  // At most four redraws a second once the count is on screen.
  if (s.shown && now - s.last_shown < std::chrono::milliseconds(250)) return;
  // Standard output is flushed first so its buffered lines reach the screen before the count line,
  // not after it.
  std::fflush(stdout);
  // A carriage return and the clear-to-end-of-line sequence make each redraw overwrite the
  // previous count in place.
  std::fprintf(stderr, "\r\x1b[K%s: %llu records", s.name,
               static_cast<unsigned long long>(total));
  std::fflush(stderr);
  s.shown = true;
  s.last_shown = now;
}

void LiveCountErase() {
  LiveCount& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Nothing is written when the count was never drawn, so a run that is not on a terminal gets no
  // stray control bytes.
  if (!s.shown) return;
  std::fputs("\r\x1b[K", stderr);
  std::fflush(stderr);
  s.shown = false;
}

}  // namespace docbase
