// A one-line live count of the records a long phase has read, shown on
// standard error only when both standard output and standard error are a
// terminal, after the phase has run about two seconds; erased before the next
// console line. Never written to a log or a pipe.
#pragma once

#include <cstdint>

namespace docbase {

/// Starts counting for the phase named `name` (a string literal).
void LiveCountStart(const char* name);
/// Adds `records` read; shows the count now and then once the phase is long.
void LiveCountAdd(uint64_t records);
/// Erases the count from the screen if it is shown.
void LiveCountErase();

}  // namespace docbase
