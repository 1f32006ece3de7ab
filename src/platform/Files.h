#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/ByteSource.h"

namespace morvel {

// The system's name for an open file: a descriptor, or a Windows HANDLE.
#ifdef _WIN32
using NativeFile = void*;
inline constexpr NativeFile kNoFile = nullptr;
#else
using NativeFile = int;
inline constexpr NativeFile kNoFile = -1;
#endif

// An open file descriptor, closed when the owner goes away.
class FileHandle {
 public:
  FileHandle() = default;
  explicit FileHandle(NativeFile fd) : fd_(fd) {}
  FileHandle(FileHandle&& other) noexcept : fd_(other.release()) {}
  FileHandle& operator=(FileHandle&& other) noexcept;
  ~FileHandle();

  NativeFile fd() const { return fd_; }
  NativeFile release() {
    const NativeFile fd = fd_;
    fd_ = kNoFile;
    return fd;
  }
  // Closes now and reports a failing close (a delayed write error).
  void close();

 private:
  NativeFile fd_ = kNoFile;
};

// An open file that tells its length and is read at offsets: one on disk,
// or one that a dry run keeps in memory.
class ReadableFile {
 public:
  virtual ~ReadableFile() = default;
  virtual std::uint64_t length() const = 0;
  // Up to `count` bytes from `offset`; fewer at the end of the file.
  virtual std::string readAt(std::uint64_t offset, std::size_t count) const = 0;
  virtual void close() = 0;
};

// A file open for reading, also as a source of bytes from its start.
class InputFile : public ReadableFile, public ByteSource {};

// A file open for reading and writing at offsets (the log).
class UpdateFile : public ReadableFile {
 public:
  // Writes all of `bytes` at `offset`, flushes them to disk and closes: all
  // or nothing. When any step fails, the file is put back byte for byte as
  // it was (removed, when this open created it) before the Failure goes on.
  virtual void writeAndClose(std::uint64_t offset, std::string_view bytes) = 0;
};

// A file being written from its start.
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  virtual void write(std::string_view bytes) = 0;
  virtual void close() = 0;  // writes out what is buffered first
};

// What the disk's open files share: a handle, its length, reads at offsets.
class DiskReadable {
 protected:
  explicit DiskReadable(FileHandle handle) : handle_(std::move(handle)) {}
  std::uint64_t lengthOnDisk() const;
  std::string readOnDisk(std::uint64_t offset, std::size_t count) const;

  FileHandle handle_;
};

class DiskInputFile final : public InputFile, private DiskReadable {
 public:
  explicit DiskInputFile(FileHandle handle) : DiskReadable(std::move(handle)) {}

  std::uint64_t length() const override { return lengthOnDisk(); }
  std::string readAt(std::uint64_t offset, std::size_t count) const override {
    return readOnDisk(offset, count);
  }
  void close() override { handle_.close(); }
  std::size_t readSome(char* buffer, std::size_t capacity) override;
};

class DiskUpdateFile final : public UpdateFile, private DiskReadable {
 public:
  // `created`: this open made the file. `device`: the null device, with
  // nothing on it to put back.
  DiskUpdateFile(FileHandle handle, std::string hostPath, bool created, bool device)
      : DiskReadable(std::move(handle)),
        hostPath_(std::move(hostPath)),
        created_(created),
        device_(device) {}
  // A file this open made goes again unless its entry was written whole.
  ~DiskUpdateFile() override {
    if (created_ && handle_.fd() != kNoFile) putBack(handle_.fd(), 0, 0, {}, 0);
  }

  std::uint64_t length() const override { return lengthOnDisk(); }
  std::string readAt(std::uint64_t offset, std::size_t count) const override {
    return readOnDisk(offset, count);
  }
  void close() override { handle_.close(); }
  void writeAndClose(std::uint64_t offset, std::string_view bytes) override;

 private:
  void putBack(NativeFile fd, std::uint64_t offset, std::uint64_t length, std::string_view saved,
               std::uint64_t written) noexcept;

  std::string hostPath_;
  bool created_;
  bool device_;
};

// A file on disk written from its start, through a buffer.
class DiskOutputFile final : public OutputFile {
 public:
  explicit DiskOutputFile(FileHandle handle) : handle_(std::move(handle)) {}

  void write(std::string_view bytes) override;
  void close() override;

 private:
  void flushBuffer();

  FileHandle handle_;
  std::string buffer_;
  std::uint64_t written_ = 0;
};

// Writes all of `bytes` to `fd`, failing on any short or refused write.
void writeAll(NativeFile fd, std::string_view bytes, std::uint64_t offset);

// What each system gives the file code that both share.
// Writes at least one byte of `bytes` at `offset`, and says how many; a
// Failure where it writes none.
std::size_t writeSomeAt(NativeFile fd, std::string_view bytes, std::uint64_t offset);
// Flushes what was written to the disk; a device has nothing to flush.
void flushToDisk(NativeFile fd, bool device);
FileHandle duplicateHandle(const FileHandle& handle);
std::uint64_t sizeOf(NativeFile fd);
// Best effort, for a file being put back: false where it is refused.
bool truncateTo(NativeFile fd, std::uint64_t length);
// Removes the file open on `fd` by its path, and only while the path names
// it; where the system will not (another program keeps it open without
// delete sharing), empties it. Best effort.
void removeOrEmpty(const std::string& hostPath, NativeFile fd);

}  // namespace morvel
