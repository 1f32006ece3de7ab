#include "platform/Lock.h"

#include <sys/file.h>

#include <cerrno>

#include "platform/Failure.h"

namespace morvel {

void takeLock(const FileHandle& handle, const WaitNotice& onWait) {
  if (flock(handle.fd(), LOCK_EX | LOCK_NB) == 0) return;
  if (errno != EWOULDBLOCK) failWithErrno("lock");
  if (onWait) onWait();
  while (flock(handle.fd(), LOCK_EX) != 0) {
    if (errno != EINTR) failWithErrno("lock");
  }
}

}  // namespace morvel
