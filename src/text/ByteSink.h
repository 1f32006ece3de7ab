#pragma once

#include <string_view>

namespace morvel {

// Where bytes go piece by piece: standard output, a file, or a string in a test.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void write(std::string_view bytes) = 0;
};

}  // namespace morvel
