/*
 * Hands out bytes from a view that shrinks from the front; once it is empty, readSome returns 0.
 */
#include "text/ByteSource.h"

#include <algorithm>
#include <cstring>

namespace morvel {

std::size_t MemorySource::readSome(char* buffer, std::size_t capacity) {
  const std::size_t n = std::min({capacity, chunk_, bytes_.size()});
  std::memcpy(buffer, bytes_.data(), n);
  bytes_.remove_prefix(n);
  return n;
}

}  // namespace morvel
