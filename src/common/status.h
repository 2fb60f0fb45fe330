// The outcome of a step that touches the file system: success, or what
// failed and why. The cause is sorted into the few kinds that call for
// different advice to the user or for a different choice by the caller.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <system_error>

namespace docbase {

/// Why a step failed, in the kinds that the program tells apart.
enum class FailureCause {
  kOther,        ///< any other cause, or one that is not known
  kNoRoom,       ///< the disk or the user's quota is full
  kNoRights,     ///< no rights, or a read-only file system
  kNameRefused,  ///< the system refuses the name (invalid, too long)
  kFolder,       ///< a folder stands where a file is needed
  kMissing,      ///< there is no file or folder of that name
  kNoMatch,      ///< a pattern matched nothing (a "del" of nothing)
  kExists,       ///< the name is taken already (an "md" of a folder there)
  kTooLarge,     ///< the texts are more than one run can index
  kTooManyFiles, ///< the limit of open files is reached
};

/// The kind of a C runtime error number (errno).
FailureCause CauseOfErrno(int error);
/// The kind of a system error: an errno value, or on Windows also a system
/// error code (ERROR_DISK_FULL, ERROR_INVALID_NAME, ...).
FailureCause CauseOf(const std::error_code& ec);

/// Success, or a failure with its message in the program's words ("cannot
/// move index.htm to htm_out/index.htm: a folder has that name") and its
/// cause. A caller must look at it: where it goes on whatever happened, it
/// says so with IgnoreError().
class [[nodiscard]] Status {
 public:
  Status() = default;
  static Status Failed(FailureCause cause, std::string message);
  /// "what: <the system's text for errno>".
  static Status FromErrno(std::string_view what, int error);
  /// "what: <the system's text for ec>".
  static Status FromError(std::string_view what, const std::error_code& ec);

  bool ok() const { return ok_; }
  FailureCause cause() const { return cause_; }
  const std::string& message() const { return message_; }
  /// This status with a failure of one of `causes` taken as success: the
  /// caller goes on after those, as the interpreter does after its
  /// complaint (an "md" of a folder that exists, a "del" of nothing).
  Status Ignoring(std::initializer_list<FailureCause> causes) const;
  /// The caller goes on whatever happened: a failed command has said so on
  /// standard error, and a failed write is recorded for the driver anyway.
  void IgnoreError() const {}

 private:
  bool ok_ = true;
  FailureCause cause_ = FailureCause::kOther;
  std::string message_;
};

/// The line of advice under a failure that ends the run. Causes without
/// advice of their own share the general line about room and rights.
std::string_view AdviceFor(FailureCause cause);

}  // namespace docbase
