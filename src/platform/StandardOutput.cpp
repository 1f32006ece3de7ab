#include <unistd.h>

#include <cerrno>

#include "platform/Terminal.h"

namespace morvel {
namespace {

// Standard output may be gone (a closed pipe); the run goes on regardless.
class StandardOutput : public ByteSink {
 public:
  void write(std::string_view bytes) override {
    while (!bytes.empty()) {
      const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }
};

}  // namespace

std::unique_ptr<ConsoleObserver> makeStandardOutputTerminal() {
  // Holds no state: one sink serves every renderer of the process.
  static StandardOutput standardOutput;
  if (isatty(STDOUT_FILENO)) return makeLiveTerminal(standardOutput);
  return makePlainOutput(standardOutput);
}

}  // namespace morvel
