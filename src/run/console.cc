// The console on standard input and output, and the scripted console of the
// tests. On a terminal a key is polled without waiting and without echo, and
// a cursor or function key (an escape sequence) arrives as one key; when
// standard input is a pipe or a file, every byte is one key. The terminal's
// settings are restored on every way out, Ctrl+C and SIGTERM included.
//
// All platform code of the console lives in this file.
#include "run/console.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#ifndef _WIN32
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <csignal>
#endif

namespace docbase {

int ScriptedConsole::PollKey() {
  ++polls_;
  if (at_ >= input_.size()) return kInputEnded;
  return static_cast<unsigned char>(input_[at_++]);
}

bool ScriptedConsole::ReadLine(std::string* line) {
  line->clear();
  if (at_ >= input_.size()) return false;
  size_t end = input_.find('\n', at_);
  if (end == std::string::npos) {
    line->assign(input_, at_, std::string::npos);
    at_ = input_.size();
  } else {
    line->assign(input_, at_, end - at_);
    at_ = end + 1;
  }
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return true;
}

#ifndef _WIN32
namespace {

// The settings found at start; restored by the exit handler and the signal
// handlers, which may only use async-signal-safe calls.
struct termios g_saved;
volatile sig_atomic_t g_raw = 0;

void RestoreTerminal() {
  if (g_raw) {
    tcsetattr(STDIN_FILENO, TCSANOW, &g_saved);
    g_raw = 0;
  }
}

extern "C" void OnSignal(int sig) {
  RestoreTerminal();
  _exit(sig == SIGINT ? 130 : 143);
}

extern "C" void OnExit() { RestoreTerminal(); }

class TerminalConsole : public Console {
 public:
  TerminalConsole() {
    tty_ = isatty(STDIN_FILENO) == 1;
    screen_ = isatty(STDOUT_FILENO) == 1;
    if (tty_ && tcgetattr(STDIN_FILENO, &g_saved) != 0) tty_ = false;
    std::atexit(OnExit);
    struct sigaction sa = {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
  }
  ~TerminalConsole() override {
    Flush();
    RestoreTerminal();
  }

  void Write(std::string_view text) override {
    std::fwrite(text.data(), 1, text.size(), stdout);
  }

  int PollKey() override {
    if (tty_) return PollTerminal();
    // A pipe or a file: every byte is one key; nothing waiting is no key.
    if (at_ == end_ && !Fill(false)) return ended_ ? kInputEnded : kNoKey;
    return static_cast<unsigned char>(buf_[at_++]);
  }

  void Pause() override {
    Flush();
    struct timespec ts = {0, 20 * 1000 * 1000};
    nanosleep(&ts, nullptr);
  }

  bool ReadLine(std::string* line) override {
    Flush();
    line->clear();
    if (tty_) RestoreTerminal();  // typed text is echoed and can be edited
    bool any = false;
    for (;;) {
      if (at_ == end_ && !Fill(true)) break;
      char c = buf_[at_++];
      any = true;
      if (c == '\n') break;
      line->push_back(c);
    }
    if (!line->empty() && line->back() == '\r') line->pop_back();
    return any;
  }

  bool Echoes() const override { return tty_; }

  void ClearScreen() override {
    if (screen_) Write("\x1b[H\x1b[2J");
  }

  void Flush() override { std::fflush(stdout); }

 private:
  // Reads what standard input holds into the buffer; with `wait` blocks
  // until something comes. False when nothing was read.
  bool Fill(bool wait) {
    if (ended_) return false;
    if (!wait) {
      struct pollfd p = {STDIN_FILENO, POLLIN, 0};
      if (poll(&p, 1, 0) <= 0) return false;
    }
    ssize_t n = read(STDIN_FILENO, buf_, sizeof buf_);
    if (n <= 0) {
      if (n == 0 && !tty_) ended_ = true;
      return false;
    }
    at_ = 0;
    end_ = static_cast<size_t>(n);
    return true;
  }

  void EnterRaw() {
    if (g_raw) return;
    struct termios raw = g_saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) g_raw = 1;
  }

  // The next byte of a key already under way, waiting a few milliseconds
  // for the rest of an escape sequence; -1 when none comes.
  int NextByte() {
    if (at_ == end_) {
      struct pollfd p = {STDIN_FILENO, POLLIN, 0};
      if (poll(&p, 1, 30) <= 0 || !Fill(false)) return -1;
    }
    return static_cast<unsigned char>(buf_[at_++]);
  }

  int PollTerminal() {
    EnterRaw();
    if (at_ == end_ && !Fill(false)) return kNoKey;
    int c = static_cast<unsigned char>(buf_[at_++]);
    if (c != 0x1b) return c;
    int second = NextByte();
    if (second == '[') {
      // Parameters and intermediates up to the final byte 0x40..0x7e.
      for (int b = NextByte(); b >= 0; b = NextByte()) {
        if (b >= 0x40 && b <= 0x7e) break;
      }
      return kSpecialKey;
    }
    if (second == 'O') {
      NextByte();
      return kSpecialKey;
    }
    if (second >= 0) --at_;  // a lone Escape, then another key
    return c;
  }

  bool tty_ = false;
  bool screen_ = false;
  bool ended_ = false;
  char buf_[4096];
  size_t at_ = 0;
  size_t end_ = 0;
};

}  // namespace

std::unique_ptr<Console> MakeTerminalConsole() {
  return std::make_unique<TerminalConsole>();
}
#endif  // !_WIN32

}  // namespace docbase
