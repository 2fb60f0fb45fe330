// Failure causes, their advice, and the status value.
#include "common/status.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#endif

namespace docbase {

// An errno value that is not listed, including 0, gives kOther.
FailureCause CauseOfErrno(int error) {
  switch (error) {
    case ENOSPC:
#ifdef EDQUOT
    // A full quota is treated like a full disk, where the platform defines the value.
    case EDQUOT:
#endif
      return FailureCause::kNoRoom;
    case EACCES:
    case EPERM:
    // A read-only file system calls for the same advice as missing rights.
    case EROFS:
      return FailureCause::kNoRights;
    case EINVAL:
    case ENAMETOOLONG:
#ifdef EILSEQ
    // The value is defined only on some platforms, so it is guarded like EDQUOT.
    case EILSEQ:  // a name the file system cannot encode
#endif
      return FailureCause::kNameRefused;
    case EISDIR:
      return FailureCause::kFolder;
    case ENOENT:
      return FailureCause::kMissing;
    case EEXIST:
      return FailureCause::kExists;
    case EMFILE:
    case ENFILE:
      return FailureCause::kTooManyFiles;
    default:
      return FailureCause::kOther;
  }
}

// On Windows, system_category carries Windows error codes rather than errno values. They get their
// own table, and a code not listed there gives kOther without reaching the errno table.
FailureCause CauseOf(const std::error_code& ec) {
#ifdef _WIN32
  if (ec.category() == std::system_category()) {
    switch (ec.value()) {
      case ERROR_DISK_FULL:
      case ERROR_HANDLE_DISK_FULL:
#ifdef ERROR_DISK_QUOTA_EXCEEDED
      case ERROR_DISK_QUOTA_EXCEEDED:
#endif
        return FailureCause::kNoRoom;
      case ERROR_ACCESS_DENIED:
      case ERROR_WRITE_PROTECT:
      // A file held open by another program is reported with the advice for missing rights.
      case ERROR_SHARING_VIOLATION:
        return FailureCause::kNoRights;
      case ERROR_INVALID_NAME:
      case ERROR_FILENAME_EXCED_RANGE:
      case ERROR_BAD_PATHNAME:
      // ERROR_DIRECTORY is sorted with the refused names.
      case ERROR_DIRECTORY:
        return FailureCause::kNameRefused;
      case ERROR_FILE_NOT_FOUND:
      case ERROR_PATH_NOT_FOUND:
        return FailureCause::kMissing;
      case ERROR_FILE_EXISTS:
      case ERROR_ALREADY_EXISTS:
        return FailureCause::kExists;
      case ERROR_TOO_MANY_OPEN_FILES:
        return FailureCause::kTooManyFiles;
      default:
        return FailureCause::kOther;
    }
  }
#endif
  // Elsewhere, system_category values are errno values, like generic_category, so both go through
  // CauseOfErrno. Any other category gives kOther.
  if (ec.category() == std::generic_category() ||
      ec.category() == std::system_category()) {
    return CauseOfErrno(ec.value());
  }
  return FailureCause::kOther;
}

// The only way to build a failure. A default-constructed Status is a success with kOther and an
// empty message.
Status Status::Failed(FailureCause cause, std::string message) {
  Status s;
  s.ok_ = false;
  s.cause_ = cause;
  s.message_ = std::move(message);
  return s;
}

Status Status::FromErrno(std::string_view what, int error) {
  std::string message(what);
  message += ": ";
  // For example, "cannot open a.txt" with ENOENT becomes "cannot open a.txt: " followed by the
  // system's text, with cause kMissing.
  message += std::strerror(error);
  return Failed(CauseOfErrno(error), std::move(message));
}

Status Status::FromError(std::string_view what, const std::error_code& ec) {
  std::string message(what);
  message += ": ";
  message += ec.message();
  return Failed(CauseOf(ec), std::move(message));
}

// A success comes back unchanged. A failure whose cause is in `causes` becomes a plain success and
// its message is dropped. For example, a kExists failure with {kExists} gives ok().
Status Status::Ignoring(std::initializer_list<FailureCause> causes) const {
  if (ok_) return *this;
  for (FailureCause c : causes) {
    if (c == cause_) return Status();
  }
  return *this;
}

// kOther, kMissing, kNoMatch and kExists have no case here and get the default line.
std::string_view AdviceFor(FailureCause cause) {
  switch (cause) {
    case FailureCause::kNoRoom:
      return "Free some room on the disk, then start the program again.";
    case FailureCause::kNoRights:
      return "Fix the folder's rights so that the program may write there, "
             "then start the program again.";
    case FailureCause::kNameRefused:
      return "The system refuses that name: rename the text in txt_in (a "
             "shorter name, plain letters and digits), then start the program "
             "again.";
    case FailureCause::kFolder:
      return "A folder has the name of a file the run needs: move the folder "
             "away, then start the program again.";
    case FailureCause::kTooLarge:
      return "Split the texts of txt_in into smaller collections, each in a "
             "program folder of its own, then start the program again.";
    case FailureCause::kTooManyFiles:
      return "The system allows the program too few open files: raise the "
             "limit (ulimit -n) or give a smaller --sort-merge-width, then "
             "start the program again.";
    default:
      return "Free some room or fix the folder's rights, then start the "
             "program again.";
  }
}

}  // namespace docbase
