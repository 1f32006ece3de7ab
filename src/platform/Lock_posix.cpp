#include "platform/Lock.h"

#include <sys/file.h>

#include <cerrno>

#include "platform/SystemError.h"

namespace morvel {

LockAttempt tryLock(const FileHandle& handle) {
  for (;;) {
    if (flock(handle.fd(), LOCK_EX | LOCK_NB) == 0) return LockAttempt::Taken;
    switch (errno) {
      case EINTR:
        continue;
      case EWOULDBLOCK:
        return LockAttempt::HeldElsewhere;
      // NFS without its lock daemon, FUSE file systems: for flock, EINVAL
      // means a file that cannot be locked.
      case ENOLCK:
      case EINVAL:
#if EOPNOTSUPP != ENOTSUP
      case ENOTSUP:
#endif
      case EOPNOTSUPP:
        return LockAttempt::Unsupported;
      default:
        failWithSystemError("lock");
    }
  }
}

}  // namespace morvel
