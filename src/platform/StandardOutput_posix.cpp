/*
 * Implements the standard streams over file descriptors; screen output goes out as bytes, so there
 * is no console observer.
 */
#include "platform/StandardOutput.h"

#include <unistd.h>

#include <cerrno>

namespace morvel {

std::size_t writeToStream(NativeFile out, std::string_view bytes) {
  for (;;) {
    const ssize_t n = ::write(out, bytes.data(), bytes.size());
    // A signal arrived before any byte was written: not a failure, so the same bytes are tried
    // again.
    if (n < 0 && errno == EINTR) continue;
    // Errors become 0, which makes StreamOutput drop the rest.
    return n > 0 ? static_cast<std::size_t>(n) : 0;
  }
}

ByteSink& standardOutput() {
  // Holds no state: one sink serves the process.
  static StreamOutput out(STDOUT_FILENO);
  return out;
}

ByteSink* standardErrorTerminal() {
  static StreamOutput error(STDERR_FILENO);
  // Asked anew on each call, while the sink itself is made once.
  return isatty(STDERR_FILENO) ? &error : nullptr;
}

bool standardOutputIsTerminal() {
  return isatty(STDOUT_FILENO) != 0;
}

std::unique_ptr<ConsoleObserver> systemConsole() {
  return nullptr;
}

}  // namespace morvel
