#include "platform/Files.h"

#include <string_view>

namespace morvel {
namespace {

constexpr std::size_t kOutputBuffer = 1 << 16;

}  // namespace

void DiskOutputFile::write(std::string_view bytes) {
  buffer_.append(bytes);
  if (buffer_.size() >= kOutputBuffer) flushBuffer();
}

void DiskOutputFile::flushBuffer() {
  writeAll(handle_.fd(), buffer_, written_);
  written_ += buffer_.size();
  buffer_.clear();
}

void DiskOutputFile::close() {
  flushBuffer();
  handle_.close();
}

}  // namespace morvel
