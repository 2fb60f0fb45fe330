// Temporary folders and file helpers for the tests.
#include "test_util.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace docbase_test {

// Draws random names until create_directory succeeds; it returns false when the name is already
// taken, so a collision just tries another name.
TempDir::TempDir() {
  std::random_device rd;
  fs::path base = fs::temp_directory_path();
  for (;;) {
    fs::path p = base / ("docbase_test_" + std::to_string(rd()));
    std::error_code ec;
    if (fs::create_directory(p, ec)) {
      path_ = p.string();
      break;
    }
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing, and any failure to remove is
  // ignored.
  fs::remove_all(path_, ec);
}

ScopedCwd::ScopedCwd(const std::string& dir) {
  // The old directory is saved before the change so that the destructor can return to it.
  old_ = fs::current_path().string();
  fs::current_path(dir);
}

ScopedCwd::~ScopedCwd() { fs::current_path(old_); }

ScopedEnv::ScopedEnv(const std::string& name, const std::string& value) : name_(name) {
#ifdef _WIN32
  _putenv_s(name.c_str(), value.c_str());
#else
  setenv(name.c_str(), value.c_str(), 1);
#endif
}

ScopedEnv::~ScopedEnv() {
#ifdef _WIN32
  // On Windows, setting an empty value with _putenv_s removes the variable.
  _putenv_s(name_.c_str(), "");
#else
  unsetenv(name_.c_str());
#endif
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool Exists(const std::string& path) {
  std::error_code ec;
  // symlink_status does not follow links, so a dangling link still counts as existing.
  return fs::exists(fs::symlink_status(path, ec));
}

std::vector<std::string> ReadCrlfLines(const std::string& path) {
  std::string all = ReadFile(path);
  std::vector<std::string> lines;
  size_t pos = 0;
  // A final CR LF adds no empty line: "a\r\nb\r\n" and "a\r\nb" both give {"a","b"}. A lone LF
  // stays inside its line.
  while (pos < all.size()) {
    size_t end = all.find("\r\n", pos);
    if (end == std::string::npos) {
      lines.push_back(all.substr(pos));
      break;
    }
    lines.push_back(all.substr(pos, end - pos));
    pos = end + 2;
  }
  return lines;
}

std::vector<std::string> ListDir(const std::string& path) {
  std::vector<std::string> names;
  std::error_code ec;
  // A missing folder yields an empty list, and sorting makes the order independent of the file
  // system.
  for (const auto& e : fs::directory_iterator(path, ec)) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace docbase_test
