#include "platform/FileSystem.h"

#include <windows.h>

#include <optional>
#include <tuple>

#include "dos/DosPath.h"
#include "platform/FindFiles_win32.h"
#include "platform/FolderLock_win32.h"
#include "platform/NameOnDisk_win32.h"
#include "platform/SystemError.h"
#include "platform/TemporaryName.h"
#include "platform/WidePath_win32.h"

namespace morvel {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// "C:" of a folder on a drive, "\\server\share" of one on a share.
std::string rootOf(const std::string& folder) {
  if (hasDriveLetter(folder)) return folder.substr(0, 2);
  if (folder.size() > 2 && isDosSeparator(folder[0]) && isDosSeparator(folder[1])) {
    std::size_t end = folder.find_first_of("\\/", 2);
    if (end != std::string::npos) end = folder.find_first_of("\\/", end + 1);
    return folder.substr(0, end);
  }
  return std::string();
}

std::string joined(std::string base, const std::vector<std::string>& steps) {
  for (const std::string& step : steps) {
    // "C:" names the drive's current folder: nothing goes between.
    if (!base.empty() && !isDosSeparator(base.back()) && base.back() != ':') base += '\\';
    base += step;
  }
  return base;
}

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

// A folder's volume and file number, which its lock is named by. Only a
// folder that is not there has none, and goes unlocked: there is nothing in
// it to share.
std::optional<FolderIdentity> folderIdentity(const std::string& path) {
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
  return FolderIdentity{information.dwVolumeSerialNumber, information.nFileIndexHigh,
                        information.nFileIndexLow};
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

FileSystem::FileSystem(std::string currentFolder) : currentFolder_(std::move(currentFolder)) {
  while (currentFolder_.size() > 1 && isDosSeparator(currentFolder_.back()) &&
         !(currentFolder_.size() == 3 && hasDriveLetter(currentFolder_))) {
    currentFolder_.pop_back();
  }
}

// Drive letters and separators as written; the file system itself ignores case.
std::string FileSystem::hostPath(std::string_view dosPath) {
  const DosPath path = parseDosPath(dosPath);
  // "\\server\share\...": a share, not a folder under the root.
  if (dosPath.size() > 2 && isDosSeparator(dosPath[0]) && isDosSeparator(dosPath[1])) {
    // The share itself is its root, as "C:\\" is a drive's.
    const std::string share = joined("\\\\", path.steps);
    return path.steps.size() == 2 ? share + "\\" : share;
  }
  if (hasDriveLetter(dosPath)) {
    const std::string drive(dosPath.substr(0, 2));
    const bool sameDrive =
        hasDriveLetter(currentFolder_) && (currentFolder_[0] | 0x20) == (drive[0] | 0x20);
    if (path.fromRoot) return joined(drive + "\\", path.steps);
    // The current folder of another drive is the system's to know.
    return sameDrive ? joined(currentFolder_, path.steps) : joined(drive, path.steps);
  }
  if (path.fromRoot) return joined(rootOf(currentFolder_) + "\\", path.steps);
  return joined(currentFolder_, path.steps);
}

}  // namespace morvel
