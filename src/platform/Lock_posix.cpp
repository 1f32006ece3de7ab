#include "platform/Lock.h"

#include <sys/file.h>

#include <cerrno>

#include "platform/SystemError.h"

namespace morvel {

void takeLock(const FileHandle& handle, const WaitNotice& onWait) {
  if (flock(handle.fd(), LOCK_EX | LOCK_NB) == 0) return;
  if (errno != EWOULDBLOCK) failWithSystemError("lock");
  if (onWait) onWait();
  while (flock(handle.fd(), LOCK_EX) != 0) {
    if (errno != EINTR) failWithSystemError("lock");
  }
}

}  // namespace morvel
