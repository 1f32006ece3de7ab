#include "platform/StandardOutput.h"

#include <unistd.h>

#include <cerrno>

namespace morvel {
namespace {

class Descriptor : public ByteSink {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  void write(std::string_view bytes) override {
    while (!bytes.empty()) {
      const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

 private:
  int fd_;
};

}  // namespace

ByteSink& standardOutput() {
  // Holds no state: one sink serves the process.
  static Descriptor out(STDOUT_FILENO);
  return out;
}

ByteSink* standardErrorTerminal() {
  static Descriptor error(STDERR_FILENO);
  return isatty(STDERR_FILENO) ? &error : nullptr;
}

bool standardOutputIsTerminal() {
  return isatty(STDOUT_FILENO) != 0;
}

std::unique_ptr<ConsoleObserver> systemConsole() {
  return nullptr;
}

}  // namespace morvel
