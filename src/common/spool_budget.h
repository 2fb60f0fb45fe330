// The memory budgets of the spools that hold what the texts can make as
// large as they like (the occurrences of one key, the lines naming keys, the
// per-group pairs): each holds so many bytes in memory and goes on in a file
// beyond them.
#pragma once

#include <cstddef>

namespace docbase {

/// The bytes a spool holds in memory before it goes on in a file: `normal`,
/// or less when the environment variable DOCBASE_SPOOL_BYTES holds a smaller
/// number (a setting for tests, which makes every spool reach the disk).
size_t SpoolBudget(size_t normal);

}  // namespace docbase
