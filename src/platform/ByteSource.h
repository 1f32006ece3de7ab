#pragma once

#include <cstddef>
#include <string_view>

namespace morvel {

// Where a text reader takes its bytes from: a file, or bytes in memory.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Fills up to `capacity` bytes; 0 means the end.
  virtual std::size_t readSome(char* buffer, std::size_t capacity) = 0;
};

class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  std::size_t readSome(char* buffer, std::size_t capacity) override;

 private:
  std::string_view bytes_;
};

}  // namespace morvel
