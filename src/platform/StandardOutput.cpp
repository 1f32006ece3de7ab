/*
 * Keeps writing after a partial write; once the stream takes nothing, the remaining bytes are
 * dropped.
 */
#include "platform/StandardOutput.h"

namespace morvel {

void StreamOutput::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t n = writeToStream(out_, bytes);
    if (n == 0) return;
    bytes.remove_prefix(n);
  }
}

}  // namespace morvel
