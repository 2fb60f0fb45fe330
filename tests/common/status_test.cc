/*
 * Checks how failures are classed and reported. Error numbers, and on Windows system error codes,
 * map to a FailureCause, each listed cause has an advice line, and a Status carries the cause with
 * a message that adds the system's text after the program's own. The last test shows Ignoring
 * turning named causes into success while other failures pass through with their message.
 */
#include "common/status.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

using namespace docbase;

namespace {

// The general line, shown where the cause has no advice of its own; the
// tests that stop a run for an unknown cause look for it word for word.
constexpr const char* kGeneralAdvice =
    "Free some room or fix the folder's rights, then start the program again.";

// For each error number, CauseOfErrno and CauseOf with the generic category must give the same
// cause. Advice is checked only by its start, since rfind(start, 0) returns 0 exactly when the
// text begins there; EDQUOT is guarded because not every platform defines it.
TEST(FailureCauseTest, ErrnoValuesAndTheirAdvice) {
  struct Case {
    int error;
    FailureCause cause;
    const char* advice_start;
  } cases[] = {
      {ENOSPC, FailureCause::kNoRoom, "Free some room on the disk,"},
#ifdef EDQUOT
      {EDQUOT, FailureCause::kNoRoom, "Free some room on the disk,"},
#endif
      {EACCES, FailureCause::kNoRights, "Fix the folder's rights"},
      {EPERM, FailureCause::kNoRights, "Fix the folder's rights"},
      {EROFS, FailureCause::kNoRights, "Fix the folder's rights"},
      {ENAMETOOLONG, FailureCause::kNameRefused, "The system refuses that name: rename the text"},
      {EINVAL, FailureCause::kNameRefused, "The system refuses that name: rename the text"},
      {EISDIR, FailureCause::kFolder, "A folder has the name of a file the run needs"},
      {EIO, FailureCause::kOther, kGeneralAdvice},
      {EMFILE, FailureCause::kTooManyFiles,
       "The system allows the program too few open files: raise the limit (ulimit -n) or give "
       "a smaller --sort-merge-width"},
      {ENFILE, FailureCause::kTooManyFiles, "The system allows the program too few open files"},
      {ENOENT, FailureCause::kMissing, kGeneralAdvice},
      {EEXIST, FailureCause::kExists, kGeneralAdvice},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CauseOfErrno(c.error), c.cause) << std::strerror(c.error);
    EXPECT_EQ(CauseOf(std::error_code(c.error, std::generic_category())), c.cause)
        << std::strerror(c.error);
    std::string advice(AdviceFor(c.cause));
    EXPECT_EQ(advice.rfind(c.advice_start, 0), 0u) << advice;
    // Every advice line in the table, general or specific, ends with the same closing sentence.
    EXPECT_TRUE(advice.ends_with("then start the program again.")) << advice;
    // A failure made from the error number names the cause in the system's
    // words after the program's own.
    Status s = Status::FromErrno("cannot write a.txt", c.error);
    EXPECT_FALSE(s.ok());
    EXPECT_EQ(s.cause(), c.cause);
    // The message is the given text, then ": ", then strerror of the number.
    EXPECT_EQ(s.message(), std::string("cannot write a.txt: ") + std::strerror(c.error));
  }
  EXPECT_EQ(AdviceFor(FailureCause::kOther), kGeneralAdvice);
}

#ifdef _WIN32
// On Windows, codes in the system category map to the same causes as their errno counterparts, and
// an unmapped failure such as ERROR_GEN_FAILURE falls to kOther.
TEST(FailureCauseTest, WindowsErrorCodes) {
  struct Case {
    DWORD error;
    FailureCause cause;
  } cases[] = {
      {ERROR_DISK_FULL, FailureCause::kNoRoom},
      {ERROR_HANDLE_DISK_FULL, FailureCause::kNoRoom},
      {ERROR_ACCESS_DENIED, FailureCause::kNoRights},
      {ERROR_WRITE_PROTECT, FailureCause::kNoRights},
      {ERROR_INVALID_NAME, FailureCause::kNameRefused},
      {ERROR_FILENAME_EXCED_RANGE, FailureCause::kNameRefused},
      {ERROR_BAD_PATHNAME, FailureCause::kNameRefused},
      {ERROR_FILE_NOT_FOUND, FailureCause::kMissing},
      {ERROR_GEN_FAILURE, FailureCause::kOther},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CauseOf(std::error_code(static_cast<int>(c.error), std::system_category())),
              c.cause)
        << c.error;
  }
}
#endif

// Ignoring gives success when the status's cause is in the list, returns any other failure with
// its message kept, and leaves a success as it is even with an empty list.
TEST(StatusTest, IgnoringTakesOnlyTheNamedCausesAsSuccess) {
  Status none = Status::Failed(FailureCause::kNoMatch, "cannot delete f/*.htm: no file matches");
  EXPECT_TRUE(none.Ignoring({FailureCause::kMissing, FailureCause::kNoMatch}).ok());
  Status full = Status::FromErrno("cannot write a.txt", ENOSPC);
  Status kept = full.Ignoring({FailureCause::kMissing, FailureCause::kNoMatch});
  EXPECT_FALSE(kept.ok());
  EXPECT_EQ(kept.message(), full.message());
  EXPECT_TRUE(Status().Ignoring({}).ok());
}

}  // namespace
