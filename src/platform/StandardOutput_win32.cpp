#include <windows.h>

#include <string>

#include "platform/Terminal.h"

namespace morvel {
namespace {

// A pipe or a file: the bytes as they are, no CR put before an LF.
class FileOutput : public ByteSink {
 public:
  explicit FileOutput(HANDLE out) : out_(out) {}

  // Standard output may be gone (a closed pipe); the run goes on regardless.
  void write(std::string_view bytes) override {
    while (!bytes.empty()) {
      DWORD n = 0;
      const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 20));
      if (!WriteFile(out_, bytes.data(), wanted, &n, nullptr) || n == 0) return;
      bytes.remove_prefix(n);
    }
  }

 private:
  HANDLE out_;
};

// A console takes UTF-16, whatever its code page. The renderers hand over
// whole glyphs and sequences, so each piece converts on its own.
class ConsoleOutput : public ByteSink {
 public:
  explicit ConsoleOutput(HANDLE out) : out_(out) {}

  void write(std::string_view bytes) override {
    if (bytes.empty()) return;
    const int size = static_cast<int>(bytes.size());
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    const int length = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), size, wide.data(), size);
    DWORD written = 0;
    WriteConsoleW(out_, wide.data(), static_cast<DWORD>(length), &written, nullptr);
  }

 private:
  HANDLE out_;
};

}  // namespace

std::unique_ptr<ConsoleObserver> makeStandardOutputTerminal() {
  // Hold no state but the handle: one sink serves every renderer of the process.
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (out == INVALID_HANDLE_VALUE || out == nullptr || !GetConsoleMode(out, &mode)) {
    static FileOutput file(out);
    return makePlainOutput(file);
  }
  static ConsoleOutput console(out);
  // The console draws the ECMA-48 sequences itself since Windows 10; an older
  // one gets the screen as plain text at the end.
  if (SetConsoleMode(out, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
    return makeLiveTerminal(console);
  }
  return makePlainOutput(console);
}

}  // namespace morvel
