// Helpers shared by the tests: temporary program folders and small files.
#pragma once

#include <string>
#include <vector>

namespace docbase_test {

/// A fresh temporary folder, removed (with everything in it) at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

/// Changes the current directory for the lifetime of the object.
class ScopedCwd {
 public:
  explicit ScopedCwd(const std::string& dir);
  ~ScopedCwd();

 private:
  std::string old_;
};

/// Sets an environment variable for the lifetime of the object (programs
/// the test starts meanwhile inherit it), then removes it.
class ScopedEnv {
 public:
  ScopedEnv(const std::string& name, const std::string& value);
  ~ScopedEnv();

 private:
  std::string name_;
};

void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);
/// Lines of a file split at CR LF (the terminators removed).
std::vector<std::string> ReadCrlfLines(const std::string& path);
/// Names in a folder, sorted.
std::vector<std::string> ListDir(const std::string& path);

}  // namespace docbase_test
