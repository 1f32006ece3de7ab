#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace morvel {

// Where a text reader takes its bytes from: a file, or bytes in memory.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Fills up to `capacity` bytes; 0 means the end.
  virtual std::size_t readSome(char* buffer, std::size_t capacity) = 0;
};

// Bytes in memory. A `chunk` limit hands them out a few at a time, so that a
// test can put every refill of a reader's buffer between two bytes of interest.
class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes, std::size_t chunk = SIZE_MAX)
      : bytes_(bytes), chunk_(chunk) {}
  std::size_t readSome(char* buffer, std::size_t capacity) override;

 private:
  std::string_view bytes_;
  std::size_t chunk_;
};

}  // namespace morvel
