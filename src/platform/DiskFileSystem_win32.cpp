#include "platform/DiskFileSystem.h"

#include <windows.h>

#include <optional>
#include <tuple>

#include "dos/TemporaryName.h"
#include "platform/FolderLock_win32.h"
#include "platform/LeftoverTemporaries.h"
#include "platform/LockOrder.h"
#include "platform/NameOnDisk_win32.h"
#include "platform/SystemError.h"
#include "platform/WidePath_win32.h"

namespace morvel {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

std::wstring wide(const std::string& path) {
  return widePath(path);
}

// Opens a host path: only a regular file, or the null device where `nullDevice`
// allows it. A folder does not open without backup semantics; another device
// is not opened at all, as a port or a printer may block or take the bytes.
FileHandle openOrFail(const std::string& path, DWORD access, DWORD disposition, const char* what,
                      bool nullDevice = false, bool* existed = nullptr) {
  if (const auto device = deviceNamed(path); device && !(nullDevice && isNullDevice(*device))) {
    throw Failure("not a regular file: " + path);
  }
  const HANDLE file = CreateFileW(wide(path).c_str(), access, kShareAll, nullptr, disposition,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) failWithSystemError(std::string(what) + " " + path);
  if (existed) *existed = GetLastError() == ERROR_ALREADY_EXISTS;
  FileHandle handle(file);
  const DWORD type = GetFileType(file);
  if (type != FILE_TYPE_DISK && !(nullDevice && type == FILE_TYPE_CHAR)) {
    throw Failure("not a regular file: " + path);
  }
  return handle;
}

std::string parentOf(const std::string& path) {
  const auto separator = path.find_last_of("\\/");
  if (separator == std::string::npos) return std::string();
  return path.substr(0, separator + 1);
}

std::string temporaryNameBeside(const std::string& path) {
  return parentOf(path) + newTemporaryName();
}

bool isAbsence(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// A folder by its path and as the system tells it from every other: volume
// and file number, which order the locks. Only a folder that is not there has
// none, and goes unlocked: there is nothing in it to share.
struct LockableFolder {
  std::string path;
  std::tuple<DWORD, DWORD, DWORD> identity;
};

std::optional<LockableFolder> lockableFolder(std::string path) {
  const HANDLE folder = CreateFileW(wide(path).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) {
    if (isAbsence(GetLastError())) return std::nullopt;
    failWithSystemError("open folder " + path);
  }
  BY_HANDLE_FILE_INFORMATION information{};
  const FileHandle opened(folder);
  if (!GetFileInformationByHandle(folder, &information))
    failWithSystemError("look up folder " + path);
  if (!(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    throw Failure("not a folder: " + path);
  }
  return LockableFolder{
      std::move(path),
      {information.dwVolumeSerialNumber, information.nFileIndexHigh, information.nFileIndexLow}};
}

std::tuple<DWORD, DWORD, DWORD> identityOf(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(file, &information)) return {};
  return {information.dwVolumeSerialNumber, information.nFileIndexHigh, information.nFileIndexLow};
}

// Whether the name still names the file open on `handle`: another run may
// have removed it while this one waited. A name whose file is on its way out
// does not open at all.
bool stillNames(const std::string& path, const FileHandle& handle) {
  const HANDLE named = CreateFileW(wide(path).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (named == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (isAbsence(error) || error == ERROR_ACCESS_DENIED) return false;
    failWithSystemError("look up " + path);
  }
  const bool same = identityOf(named) == identityOf(handle.fd());
  CloseHandle(named);
  return same;
}

}  // namespace

void DiskFileSystem::touch(std::string_view dosPath) {
  openOrFail(hostPath(dosPath), FILE_APPEND_DATA, OPEN_ALWAYS, "touch").close();
}

std::unique_ptr<InputFile> DiskFileSystem::openForReading(std::string_view dosPath) {
  return std::make_unique<DiskInputFile>(
      openOrFail(hostPath(dosPath), GENERIC_READ, OPEN_EXISTING, "open"));
}

std::unique_ptr<UpdateFile> DiskFileSystem::openForUpdate(std::string_view dosPath,
                                                          const LockWait& wait) {
  const std::string path = hostPath(dosPath);
  // "NUL", "nul.txt", "C:\\LOGS\\NUL": the null device wherever the system reads one.
  if (const auto device = deviceNamed(path); device && isNullDevice(*device)) {
    // Nothing on it to share or to put back.
    return std::make_unique<DiskUpdateFile>(
        openOrFail(path, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING, "open", true), path, false,
        true);
  }
  for (;;) {
    bool existed = false;
    // No delete access: a log viewer's or another logger's open lacks delete sharing.
    FileHandle handle =
        openOrFail(path, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS, "open", false, &existed);
    // Not removed when this fails: without the lock, another run may be
    // writing its entry into it.
    takeLock(handle, wait);
    // The run before may have removed what it had created, while this one waited.
    if (!stillNames(path, handle)) continue;
    // Another run that opened it first may have written its entry already.
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handle.fd(), &size)) failWithSystemError("GetFileSizeEx " + path);
    const bool created = !existed && size.QuadPart == 0;
    return std::make_unique<DiskUpdateFile>(std::move(handle), path, created, false);
  }
}

std::unique_ptr<OutputFile> DiskFileSystem::createForWriting(std::string_view dosPath) {
  return std::make_unique<DiskOutputFile>(
      openOrFail(hostPath(dosPath), GENERIC_WRITE, CREATE_NEW, "create"));
}

void DiskFileSystem::remove(std::string_view dosPath) {
  const std::string path = hostPath(dosPath);
  if (!DeleteFileW(wide(path).c_str())) failWithSystemError("delete " + path);
}

void DiskFileSystem::replace(std::string_view dosPath, std::string_view bytes) {
  const std::string path = nameOnDisk(hostPath(dosPath));
  const DWORD attributes = GetFileAttributesW(wide(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES && !isAbsence(GetLastError())) {
    failWithSystemError("look up " + path);
  }
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE))) {
    throw Failure("not a regular file: " + path);
  }
  const std::string temporary = temporaryNameBeside(path);
  const bool there = attributes != INVALID_FILE_ATTRIBUTES;
  // Made with the message's attributes too, for a system whose ReplaceFileW
  // does not carry them over (wine); read-only would keep the bytes out.
  constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                          FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  const DWORD made = there && (attributes & kKept) ? attributes & kKept : FILE_ATTRIBUTE_NORMAL;
  const HANDLE created = CreateFileW(wide(temporary).c_str(), GENERIC_WRITE, kShareAll, nullptr,
                                     CREATE_NEW, made, nullptr);
  if (created == INVALID_HANDLE_VALUE) failWithSystemError("create " + temporary);
  FileHandle file(created);
  try {
    writeAll(file.fd(), bytes, 0);
    if (!FlushFileBuffers(file.fd())) failWithSystemError("FlushFileBuffers");
    file.close();
    // ReplaceFileW keeps the message's attributes, security and creation time.
    if (there ? !ReplaceFileW(wide(path).c_str(), wide(temporary).c_str(), nullptr,
                              REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
              : !MoveFileExW(wide(temporary).c_str(), wide(path).c_str(), MOVEFILE_WRITE_THROUGH)) {
      failWithSystemError(there ? "ReplaceFileW" : "MoveFileExW");
    }
  } catch (...) {
    file = FileHandle();
    DeleteFileW(wide(temporary).c_str());
    throw;
  }
}

// The file system ignores letter case itself: entries are reached by their
// path under the folder.
std::unique_ptr<Folder> DiskFileSystem::folderAt(std::string_view dosFolder) {
  std::string host = hostPath(dosFolder);
  const DWORD attributes = GetFileAttributesW(wide(host).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) failWithSystemError("open folder " + host);
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) throw Failure("not a folder: " + host);
  return std::make_unique<DiskFolder>(FileHandle(), std::move(host), *this);
}

void DiskFileSystem::removeLeftoverTemporaries(std::string_view dosFolder) {
  for (const std::string& path : leftoverTemporaries(*this, hostPath(dosFolder))) {
    if (!DeleteFileW(wide(path).c_str()) && !isAbsence(GetLastError())) {
      failWithSystemError("delete " + path);
    }
  }
}

std::pair<Lock, Lock> DiskFileSystem::lockFolders(std::string_view first, std::string_view second,
                                                  const LockWait& wait) {
  return lockInOrder(
      lockableFolder(hostPath(first)), lockableFolder(hostPath(second)),
      [&](const LockableFolder& folder) { return Lock(takeFolderLock(folder.path, wait)); });
}

}  // namespace morvel
