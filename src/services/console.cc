// The console on standard input and output, and the scripted console of the
// tests. On a terminal a key is polled without waiting and without echo, and
// a cursor or function key (an escape sequence on POSIX, a 0 or 0xE0 prefix
// on the Windows console) arrives as one key; when standard input is a pipe
// or a file, every byte is one key. The terminal's settings are restored on
// every way out, Ctrl+C and SIGTERM (Ctrl+Break, closing the window)
// included.
//
// All platform code of the console lives in this file; the POSIX or the
// Windows part is chosen when the program is built.
#include "services/console.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#ifdef _WIN32
#include <conio.h>
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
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

namespace {

// Standard input read ahead into a buffer: the keys and lines of a pipe or
// a file, and the lines typed at a POSIX terminal. Each platform's console
// says how the buffer is filled.
class BufferedInputConsole : public Console {
 protected:
  // Reads what standard input holds into the buffer; with `wait` blocks
  // until something comes. False when nothing was read.
  virtual bool Fill(bool wait) = 0;

  // Every byte is one key; nothing waiting is no key.
  int PollBufferedKey() {
    if (at_ == end_ && !Fill(false)) return ended_ ? kInputEnded : kNoKey;
    return static_cast<unsigned char>(buf_[at_++]);
  }

  // One line up to its LF, a CR before the LF dropped; false when nothing
  // at all was read.
  bool ReadBufferedLine(std::string* line) {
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

  bool ended_ = false;
  char buf_[4096];
  size_t at_ = 0;
  size_t end_ = 0;
};

}  // namespace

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

class TerminalConsole : public BufferedInputConsole {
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
    return PollBufferedKey();  // a pipe or a file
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
    return ReadBufferedLine(line);
  }

  bool Echoes() const override { return tty_; }

  void ClearScreen() override {
    if (screen_) Write("\x1b[H\x1b[2J");
  }

  void Flush() override { std::fflush(stdout); }

 private:
  bool Fill(bool wait) override {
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
};

}  // namespace

std::unique_ptr<Console> MakeTerminalConsole() {
  return std::make_unique<TerminalConsole>();
}
#endif  // !_WIN32

#ifdef _WIN32
namespace {

// The console as it was before the program changed it: its output code page
// and the modes of standard input, output and error. Put back by the exit
// handler, by the console's destructor and by the handler of Ctrl+C, which
// runs on a thread of its own; the exchange on g_armed lets only one of them
// do it.
constexpr DWORD kStdHandles[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE,
                                 STD_ERROR_HANDLE};
UINT g_saved_output_cp = 0;  // 0: there is no console
DWORD g_saved_modes[3] = {};
bool g_saved_valid[3] = {};
volatile LONG g_armed = 0;

void SaveConsole() {
  for (int i = 0; i < 3; ++i) {
    g_saved_valid[i] =
        GetConsoleMode(GetStdHandle(kStdHandles[i]), &g_saved_modes[i]) != 0;
  }
  g_saved_output_cp = GetConsoleOutputCP();
}

void RestoreConsole() {
  if (InterlockedExchange(&g_armed, 0) == 0) return;
  for (int i = 0; i < 3; ++i) {
    if (g_saved_valid[i]) {
      SetConsoleMode(GetStdHandle(kStdHandles[i]), g_saved_modes[i]);
    }
  }
  if (g_saved_output_cp != 0) SetConsoleOutputCP(g_saved_output_cp);
}

// Ctrl+C ends the program with 130 as SIGINT does on POSIX; Ctrl+Break,
// closing the window, logging off and shutting down end it with 143 as
// SIGTERM does. The process ends at once, as after _exit: the main thread
// may hold a lock of the C runtime that an orderly exit would wait for.
BOOL WINAPI OnConsoleEvent(DWORD event) {
  RestoreConsole();
  TerminateProcess(GetCurrentProcess(), event == CTRL_C_EVENT ? 130 : 143);
  return TRUE;
}

void OnExit() { RestoreConsole(); }

/// Converts UTF-16 from the console into UTF-8 bytes.
std::string Utf8(const std::wstring& wide) {
  if (wide.empty()) return std::string();
  int size = static_cast<int>(wide.size());
  int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0,
                              nullptr, nullptr);
  std::string out(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0) {
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, out.data(), n, nullptr,
                        nullptr);
  }
  return out;
}

class TerminalConsole : public BufferedInputConsole {
 public:
  TerminalConsole() {
    in_ = GetStdHandle(STD_INPUT_HANDLE);
    out_ = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    console_in_ = GetConsoleMode(in_, &mode) != 0;
    screen_ = GetConsoleMode(out_, &mode) != 0;
    // The console functions do not see piped input; a pipe is polled by
    // peeking, anything else (a file, the NUL device) is simply read.
    pipe_ = !console_in_ && GetFileType(in_) == FILE_TYPE_PIPE;
    // Lines end in CR LF already: the C runtime must not add a CR of its own.
    _setmode(_fileno(stdout), _O_BINARY);
    if (InterlockedCompareExchange(&g_armed, 0, 0) == 0) {
      SaveConsole();
      // UTF-8 text shows as written; the escape sequences of the live
      // record count (erase the line) work as on a POSIX terminal.
      if (g_saved_output_cp != 0) SetConsoleOutputCP(CP_UTF8);
      for (int i = 1; i < 3; ++i) {
        if (g_saved_valid[i]) {
          SetConsoleMode(GetStdHandle(kStdHandles[i]),
                         g_saved_modes[i] | ENABLE_PROCESSED_OUTPUT |
                             ENABLE_VIRTUAL_TERMINAL_PROCESSING);
        }
      }
      InterlockedExchange(&g_armed, 1);
    }
    static const bool installed = [] {
      std::atexit(OnExit);
      SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
      return true;
    }();
    (void)installed;
  }
  ~TerminalConsole() override {
    Flush();
    RestoreConsole();
  }

  void Write(std::string_view text) override {
    std::fwrite(text.data(), 1, text.size(), stdout);
  }

  int PollKey() override {
    if (console_in_) return PollConsole();
    return PollBufferedKey();  // a pipe or a file
  }

  void Pause() override {
    Flush();
    Sleep(20);
  }

  bool ReadLine(std::string* line) override {
    Flush();
    line->clear();
    if (console_in_) return ReadConsoleLine(line);
    return ReadBufferedLine(line);
  }

  bool Echoes() const override { return console_in_; }

  void ClearScreen() override {
    if (!screen_) return;
    Flush();
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(out_, &info)) return;
    DWORD cells = static_cast<DWORD>(info.dwSize.X) *
                  static_cast<DWORD>(info.dwSize.Y);
    COORD home = {0, 0};
    DWORD done = 0;
    FillConsoleOutputCharacterA(out_, ' ', cells, home, &done);
    FillConsoleOutputAttribute(out_, info.wAttributes, cells, home, &done);
    SetConsoleCursorPosition(out_, home);
  }

  void Flush() override { std::fflush(stdout); }

 private:
  // A key from the console, if one is waiting. A cursor or function key
  // comes as 0 or 0xE0 followed by its scan code: both bytes make one key.
  int PollConsole() {
    if (!_kbhit()) return kNoKey;
    int c = _getch();
    if (c == 0 || c == 0xE0) {
      if (_kbhit()) _getch();
      return kSpecialKey;
    }
    // _getch reads Ctrl+C as a key instead of raising the event.
    if (c == 3) OnConsoleEvent(CTRL_C_EVENT);
    return c & 0xff;
  }

  // One line typed at the console, echoed and editable as the console
  // itself offers; read as UTF-16 so that any letter arrives as UTF-8.
  bool ReadConsoleLine(std::string* line) {
    DWORD mode = 0;
    bool have_mode = GetConsoleMode(in_, &mode) != 0;
    if (have_mode) {
      SetConsoleMode(in_, mode | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                              ENABLE_PROCESSED_INPUT);
    }
    std::wstring wide;
    wchar_t chunk[512];
    bool any = false;
    for (;;) {
      DWORD n = 0;
      if (!ReadConsoleW(in_, chunk, 512, &n, nullptr) || n == 0) break;
      any = true;
      wide.append(chunk, n);
      if (wide.back() == L'\n') break;
    }
    if (have_mode) SetConsoleMode(in_, mode);
    while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r')) {
      wide.pop_back();
    }
    // Ctrl+Z alone on a line is the console's end of input.
    if (!any || wide == L"\x1a") return false;
    *line = Utf8(wide);
    return true;
  }

  bool Fill(bool wait) override {
    if (ended_) return false;
    DWORD want = sizeof buf_;
    if (pipe_) {
      DWORD avail = 0;
      if (!PeekNamedPipe(in_, nullptr, 0, nullptr, &avail, nullptr)) {
        if (GetLastError() == ERROR_BROKEN_PIPE) {
          ended_ = true;  // the writer has closed its end
          return false;
        }
      } else if (avail == 0 && !wait) {
        return false;
      } else if (avail > 0 && avail < want) {
        want = avail;  // never wait for more than is there
      }
    }
    DWORD n = 0;
    if (!ReadFile(in_, buf_, want, &n, nullptr)) {
      ended_ = true;  // a broken pipe, or no usable standard input at all
      return false;
    }
    if (n == 0) {
      if (!pipe_) ended_ = true;  // a file's end; a pipe may send nothing
      return false;
    }
    at_ = 0;
    end_ = n;
    return true;
  }

  HANDLE in_ = nullptr;
  HANDLE out_ = nullptr;
  bool console_in_ = false;
  bool screen_ = false;
  bool pipe_ = false;
};

}  // namespace

std::unique_ptr<Console> MakeTerminalConsole() {
  return std::make_unique<TerminalConsole>();
}
#endif  // _WIN32

}  // namespace docbase
