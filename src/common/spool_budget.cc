// The spool budgets and the test setting that lowers them.
#include "common/spool_budget.h"

#include <algorithm>
#include <cstdlib>

namespace docbase {

size_t SpoolBudget(size_t normal) {
  const char* text = std::getenv("DOCBASE_SPOOL_BYTES");
  if (text == nullptr || *text == '\0') return normal;
  char* end = nullptr;
  unsigned long long bytes = std::strtoull(text, &end, 10);
  if (end == text || *end != '\0') return normal;
  return std::min<size_t>(normal, static_cast<size_t>(bytes));
}

}  // namespace docbase
