#include "platform/DiskFileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <tuple>

#include "dos/DosPath.h"
#include "dos/TemporaryName.h"
#include "platform/FolderPass.h"
#include "platform/LeftoverTemporaries.h"
#include "platform/LockOrder.h"
#include "platform/SafeOpen_posix.h"
#include "platform/SystemError.h"
#include "text/Text.h"

namespace morvel {
namespace {

std::string parentOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string temporaryNameBeside(const std::string& path) {
  return parentOf(path) + "/" + newTemporaryName();
}

// How a file system without modes and owners (FAT through fusefat or vfat,
// many network shares) answers for a file this run has just made: EPERM can
// mean nothing else there, as the run owns the file.
bool keepsNoModes(int error) {
  // NOLINTNEXTLINE(misc-redundant-expression): one number on Linux, two on other systems
  return error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP || error == EPERM;
}

struct OpenFolder {
  FileHandle handle;
  std::tuple<dev_t, ino_t> identity;
};

// Only a folder that is not there goes unlocked: there is nothing in it to share.
std::optional<OpenFolder> openFolder(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return std::nullopt;
    failWithSystemError("open folder " + path);
  }
  FileHandle handle(fd);
  struct stat st {};
  if (fstat(fd, &st) != 0) failWithSystemError("fstat " + path);
  return OpenFolder{std::move(handle), {st.st_dev, st.st_ino}};
}

}  // namespace

std::unique_ptr<Folder> DiskFileSystem::folderAt(std::string_view dosFolder) {
  std::string host = hostPath(dosFolder);
  const int fd = open(host.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) failWithSystemError("open folder " + host);
  return std::make_unique<DiskFolder>(FileHandle(fd), std::move(host), *this);
}

void DiskFileSystem::touch(std::string_view dosPath) {
  const std::string path = hostPath(dosPath);
  for (;;) {
    const Entry entry = lookAt(path);
    switch (entry.kind) {
      case EntryKind::Absent:
        if (auto created = createNew(path, O_WRONLY)) {
          created->close();
          noteMade(path);
          return;
        }
        continue;  // made by someone else meanwhile: look again
      case EntryKind::DanglingLink:
        // A link is never created through: one to nothing is left for what
        // follows the touch (a delete, or an open that fails).
        return;
      case EntryKind::RegularFile:
        reopen(entry, O_WRONLY | O_APPEND, path).close();
        return;
      default:
        throw Failure("not a regular file: " + path);
    }
  }
}

std::unique_ptr<InputFile> DiskFileSystem::openForReading(std::string_view dosPath) {
  return std::make_unique<DiskInputFile>(openRegularForReading(hostPath(dosPath)));
}

std::unique_ptr<UpdateFile> DiskFileSystem::openForUpdate(std::string_view dosPath,
                                                          const LockWait& wait) {
  const std::string path = hostPath(dosPath);
  for (;;) {
    const Entry entry = lookAt(path);
    FileHandle handle;
    bool created = false;
    switch (entry.kind) {
      case EntryKind::Absent:
        if (auto made = createNew(path, O_RDWR)) {
          handle = std::move(*made);
          created = true;
          break;
        }
        continue;
      case EntryKind::NullDevice:
        // Nothing on it to share or to put back.
        return std::make_unique<DiskUpdateFile>(reopen(entry, O_RDWR, path), path, false, true);
      case EntryKind::RegularFile:
        handle = reopen(entry, O_RDWR, path);
        break;
      default:
        throw Failure("not a regular file: " + path);
    }
    if (created) noteMade(path);
    // Not removed when this fails: without the lock, another run may be
    // writing its entry into it.
    takeLock(handle, wait);
    // The run before may have removed what it had created, while this one waited.
    if (!stillNames(path, handle)) continue;
    // Another run that opened it first may have written its entry already.
    struct stat now {};
    if (fstat(handle.fd(), &now) != 0) failWithSystemError("fstat " + path);
    if (now.st_size != 0) created = false;
    return std::make_unique<DiskUpdateFile>(std::move(handle), path, created, false);
  }
}

std::unique_ptr<OutputFile> DiskFileSystem::createForWriting(std::string_view dosPath) {
  const std::string path = hostPath(dosPath);
  auto created = createNew(path, O_WRONLY);
  if (!created) throw Failure("already there: " + path);
  noteMade(path);
  return std::make_unique<DiskOutputFile>(std::move(*created));
}

void DiskFileSystem::remove(std::string_view dosPath) {
  const std::string path = hostPath(dosPath);
  if (unlink(path.c_str()) != 0) failWithSystemError("delete " + path);
}

void DiskFileSystem::replace(std::string_view dosPath, std::string_view bytes) {
  const std::string path = hostPath(dosPath);
  struct stat old {};
  const bool existed = stat(path.c_str(), &old) == 0;
  if (!existed && errno != ENOENT) failWithSystemError("stat " + path);
  if (existed && !S_ISREG(old.st_mode)) throw Failure("not a regular file: " + path);
  const std::string temporary = temporaryNameBeside(path);
  auto created = createNew(temporary, O_WRONLY);
  if (!created) throw Failure("already there: " + temporary);
  FileHandle file = std::move(*created);
  try {
    writeAll(file.fd(), bytes, 0);
    if (existed) {
      if (fchmod(file.fd(), old.st_mode & 07777) != 0 && !keepsNoModes(errno))
        failWithSystemError("fchmod");
      // Only root can give a file away; for anyone else this keeps the owner already.
      if (geteuid() == 0 && fchown(file.fd(), old.st_uid, old.st_gid) != 0 && !keepsNoModes(errno))
        failWithSystemError("fchown");
    }
    if (fsync(file.fd()) != 0) failWithSystemError("fsync");
    file.close();
    if (rename(temporary.c_str(), path.c_str()) != 0) failWithSystemError("rename");
  } catch (...) {
    unlink(temporary.c_str());
    throw;
  }
  if (!existed) noteMade(path);
  // The rename is done; flushing the folder only makes it last across a crash.
  const int folder = open(parentOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    fsync(folder);
    ::close(folder);
  }
}

void DiskFileSystem::removeLeftoverTemporaries(std::string_view dosFolder) {
  for (const std::string& path : leftoverTemporaries(*this, hostPath(dosFolder))) {
    if (unlink(path.c_str()) != 0 && errno != ENOENT) failWithSystemError("delete " + path);
  }
}

std::pair<Lock, Lock> DiskFileSystem::lockFolders(std::string_view first, std::string_view second,
                                                  const LockWait& wait) {
  return lockInOrder(openFolder(hostPath(first)), openFolder(hostPath(second)),
                     [&](OpenFolder& folder) {
                       takeLock(folder.handle, wait);
                       return Lock(std::move(folder.handle));
                     });
}

}  // namespace morvel
