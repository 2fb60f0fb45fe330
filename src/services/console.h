// The console: lines out, keys and one typed line in, screen clearing.
// Two implementations: the real terminal (POSIX termios, or bytes from a
// pipe or file when standard input is not a terminal) and a scripted one for
// tests.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "common/live_count.h"

namespace docbase {

/// What a key poll found.
enum : int {
  kNoKey = -1,        ///< nothing is waiting
  kInputEnded = -2,   ///< standard input has ended; no key will ever come
  kSpecialKey = 256,  ///< a cursor or function key (never "1" or "2")
};

class Console {
 public:
  virtual ~Console() = default;
  /// Writes bytes as they are.
  virtual void Write(std::string_view text) = 0;
  /// Writes one console line ended by CR LF.
  void Line(std::string_view text) {
    LiveCountErase();
    Write(text);
    Write("\r\n");
  }
  /// Returns the key that is waiting (0-255, or kSpecialKey), kNoKey, or
  /// kInputEnded; never waits for a key.
  virtual int PollKey() = 0;
  /// Pauses briefly between two polls of a waiting prompt.
  virtual void Pause() = 0;
  /// Reads one typed line (without its terminator); false at end of input.
  virtual bool ReadLine(std::string* line) = 0;
  /// True when typed input is echoed by the terminal itself.
  virtual bool Echoes() const = 0;
  virtual void ClearScreen() = 0;
  virtual void Flush() = 0;
};

/// The real console on standard input and output. Restores the terminal's
/// settings on exit, including after SIGINT and SIGTERM.
std::unique_ptr<Console> MakeTerminalConsole();

/// A console that reads its keys and lines from `input` (every byte one
/// key) and collects its output.
class ScriptedConsole : public Console {
 public:
  explicit ScriptedConsole(std::string input = "") : input_(std::move(input)) {}
  void Write(std::string_view text) override { output_.append(text); }
  int PollKey() override;
  void Pause() override { ++pauses_; }
  bool ReadLine(std::string* line) override;
  bool Echoes() const override { return false; }
  void ClearScreen() override { output_ += "<clear>"; }
  void Flush() override {}

  const std::string& output() const { return output_; }
  size_t polls() const { return polls_; }
  size_t pauses() const { return pauses_; }

 private:
  std::string input_;
  size_t at_ = 0;
  std::string output_;
  size_t polls_ = 0;
  size_t pauses_ = 0;
};

}  // namespace docbase
