#pragma once

#include <functional>

#include "platform/Files.h"

namespace morvel {

// Called once, before a run starts to wait for a lock that another run holds.
using WaitNotice = std::function<void()>;

// An exclusive lock on a file or folder. Only other Morvel runs honour it;
// it is let go when released, or when its owner goes away.
class Lock {
 public:
  Lock() = default;
  explicit Lock(FileHandle handle) : handle_(std::move(handle)) {}

  bool held() const { return handle_.fd() != kNoFile; }
  void release() { handle_ = FileHandle(); }

 private:
  FileHandle handle_;
};

// Takes the exclusive lock on an open file or folder, waiting for another
// run to let it go, after telling `onWait`.
void takeLock(const FileHandle& handle, const WaitNotice& onWait);

}  // namespace morvel
