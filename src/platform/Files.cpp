#include "platform/Files.h"

#include <limits>
#include <string_view>

#include "text/Failure.h"

namespace morvel {
namespace {

constexpr std::size_t kOutputBuffer = 1 << 16;

// Writes all of `bytes`, counting in `written` how far it came when it fails.
void writeCounting(NativeFile fd, std::string_view bytes, std::uint64_t offset,
                   std::size_t& written) {
  while (written < bytes.size()) {
    written += writeSomeAt(fd, bytes.substr(written), offset + written);
  }
}

}  // namespace

void writeAll(NativeFile fd, std::string_view bytes, std::uint64_t offset) {
  std::size_t written = 0;
  writeCounting(fd, bytes, offset, written);
}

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

std::uint64_t DiskReadable::lengthOnDisk() const {
  return sizeOf(handle_.fd());
}

void DiskUpdateFile::writeAndClose(std::uint64_t offset, std::string_view bytes) {
  const std::uint64_t length = lengthOnDisk();
  // On a 32-bit system a file may hold more than memory can.
  if (offset < length && length - offset > std::numeric_limits<std::size_t>::max()) {
    throw Failure("too large to keep for putting back");
  }
  const std::string saved =
      offset < length ? readOnDisk(offset, static_cast<std::size_t>(length - offset)) : "";
  // A second handle keeps the file, and its lock, for putting it back when
  // the close itself reports a failed write.
  const FileHandle spare = duplicateHandle(handle_);
  std::size_t written = 0;
  try {
    writeCounting(handle_.fd(), bytes, offset, written);
    flushToDisk(handle_.fd(), device_);
    handle_.close();
  } catch (...) {
    if (!device_) putBack(spare.fd(), offset, length, saved, written);
    throw;
  }
}

// Best effort: the Failure that brought us here goes on whatever this meets.
void DiskUpdateFile::putBack(NativeFile fd, std::uint64_t offset, std::uint64_t length,
                             std::string_view saved, std::uint64_t written) noexcept {
  try {
    if (created_) {
      // Still under its lock, and holding nothing but this run's bytes: only
      // then may it go, and another run that waits for it finds its name gone.
      if (sizeOf(fd) <= written) removeOrEmpty(hostPath_, fd);
      return;
    }
    if (offset + written > length && !truncateTo(fd, length)) return;
    std::size_t done = 0;
    writeCounting(fd, saved.substr(0, static_cast<std::size_t>(written)), offset, done);
    flushToDisk(fd, false);
  } catch (...) {
  }
}

}  // namespace morvel
