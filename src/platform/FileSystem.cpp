#include "platform/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "platform/DosPath.h"
#include "platform/Failure.h"

namespace morvel {
namespace {

constexpr mode_t kNewFileMode = 0666;

bool entryExists(const std::string& path) {
  struct stat st {};
  return fstatat(AT_FDCWD, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

std::string parentOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

FileHandle openOrFail(const std::string& path, int flags, const char* what) {
  const int fd = open(path.c_str(), flags | O_CLOEXEC, kNewFileMode);
  if (fd < 0) failWithErrno(std::string(what) + " " + path);
  return FileHandle(fd);
}

std::string temporaryNameBeside(const std::string& path) {
  static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::random_device random;
  std::string name = parentOf(path) + "/.morvel-";
  for (int i = 0; i < 10; ++i) name += kDigits[random() % 36];
  return name + ".tmp";
}

}  // namespace

FileSystem::FileSystem(std::string currentFolder) : currentFolder_(std::move(currentFolder)) {
  while (currentFolder_.size() > 1 && currentFolder_.back() == '/') currentFolder_.pop_back();
}

FolderIndex& FileSystem::indexOf(const std::string& hostFolder) {
  auto it = folders_.find(hostFolder);
  if (it == folders_.end()) it = folders_.emplace(hostFolder, FolderIndex::read(hostFolder)).first;
  return it->second;
}

std::string FileSystem::hostPath(std::string_view dosPath) {
  const DosPath path = parseDosPath(dosPath);
  std::string host = path.fromRoot ? std::string() : currentFolder_;
  if (host == "/") host.clear();
  if (path.steps.empty()) return host.empty() ? "/" : host;
  for (const std::string& step : path.steps) {
    const std::string folder = host.empty() ? "/" : host;
    std::string exact = host + "/" + step;
    if (step == "." || step == ".." || entryExists(exact)) {
      host = std::move(exact);
      continue;
    }
    const auto other = indexOf(folder).find(step);
    if (other && entryExists(host + "/" + *other)) {
      host += "/" + *other;
    } else {
      host = std::move(exact);
    }
  }
  return host;
}

void FileSystem::noteAdded(const std::string& hostPath) {
  const auto it = folders_.find(parentOf(hostPath));
  if (it != folders_.end()) it->second.added(baseOf(hostPath));
}

void FileSystem::noteRemoved(const std::string& hostPath) {
  const auto it = folders_.find(parentOf(hostPath));
  if (it != folders_.end()) it->second.removed(baseOf(hostPath));
}

void FileSystem::touch(std::string_view dosPath) {
  const std::string path = hostPath(dosPath);
  const bool existed = entryExists(path);
  const int fd =
      open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, kNewFileMode);
  if (fd >= 0) {
    FileHandle(fd).close();
    if (!existed) noteAdded(path);
    return;
  }
  if (errno != ELOOP) failWithErrno("touch " + path);
  // A link is never created through: one to nothing is left for what follows
  // the touch (a delete, or an open that fails), and its target stays unmade.
  const int target = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (target < 0 && errno == ENOENT) return;
  if (target < 0) failWithErrno("touch " + path);
  FileHandle(target).close();
}

InputFile FileSystem::openForReading(std::string_view dosPath) {
  return InputFile(openOrFail(hostPath(dosPath), O_RDONLY, "open"));
}

UpdateFile FileSystem::openForUpdate(std::string_view dosPath) {
  const std::string path = hostPath(dosPath);
  const bool existed = entryExists(path);
  UpdateFile file(openOrFail(path, O_RDWR | O_CREAT, "open"));
  if (!existed) noteAdded(path);
  return file;
}

OutputFile FileSystem::createForWriting(std::string_view dosPath) {
  const std::string path = hostPath(dosPath);
  const bool existed = entryExists(path);
  OutputFile file(openOrFail(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, "create"));
  if (!existed) noteAdded(path);
  return file;
}

void FileSystem::remove(std::string_view dosPath) {
  const std::string path = hostPath(dosPath);
  if (unlink(path.c_str()) != 0) failWithErrno("delete " + path);
  noteRemoved(path);
}

void FileSystem::replace(std::string_view dosPath, std::string_view bytes) {
  const std::string path = hostPath(dosPath);
  struct stat old {};
  const bool existed = stat(path.c_str(), &old) == 0;
  const std::string temporary = temporaryNameBeside(path);
  FileHandle file = openOrFail(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, "create");
  try {
    writeAll(file.fd(), bytes, 0);
    if (existed) {
      if (fchmod(file.fd(), old.st_mode & 07777) != 0) failWithErrno("fchmod");
      // Only root can give a file away; for anyone else this keeps the owner already.
      if (geteuid() == 0 && fchown(file.fd(), old.st_uid, old.st_gid) != 0) failWithErrno("fchown");
    }
    if (fsync(file.fd()) != 0) failWithErrno("fsync");
    file.close();
    if (rename(temporary.c_str(), path.c_str()) != 0) failWithErrno("rename");
  } catch (...) {
    unlink(temporary.c_str());
    throw;
  }
  if (!existed) noteAdded(path);
  // The rename is done; flushing the folder only makes it last across a crash.
  const int folder = open(parentOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    fsync(folder);
    ::close(folder);
  }
}

}  // namespace morvel
