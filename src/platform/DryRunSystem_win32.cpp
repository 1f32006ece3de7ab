#include "platform/DryRunSystem.h"

#include <windows.h>
// After windows.h, whose declarations it needs.
#include <aclapi.h>

#include <cwchar>
#include <string>

#include "dos/DosPath.h"
#include "dos/TemporaryName.h"
#include "platform/EntryState.h"
#include "platform/FolderLock_win32.h"
#include "platform/Lock.h"
#include "platform/SystemError.h"
#include "platform/WidePath_win32.h"

namespace morvel {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

[[noreturn]] void refuse(DWORD error, const std::string& what) {
  SetLastError(error);
  failWithSystemError(what);
}

bool isAbsence(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// With its separator, so that a drive's or a share's root stays one.
std::string folderOf(const std::string& path) {
  const auto separator = path.find_last_of("\\/");
  if (separator == std::string::npos) return path.substr(0, path.find(':') + 1);
  return path.substr(0, separator + 1);
}

// The operation's own open, closed at once: with OPEN_EXISTING it makes and
// writes nothing, and meets the sharing, attributes and access of the entry
// exactly as the operation would.
bool probe(const std::string& path, DWORD access, DWORD flags = FILE_ATTRIBUTE_NORMAL) {
  const HANDLE file = CreateFileW(widePath(path).c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                                  flags, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

// A new file in the folder: it must be there, be a folder, and let this
// user add a file by its security descriptor. A folder's read-only
// attribute keeps nothing out.
void askNewEntryIn(const std::string& folder, const std::string& what) {
  const EntryState state = entryState(folder);
  if (state.kind != EntryState::Folder) refuse(ERROR_PATH_NOT_FOUND, what);
  if (!state.writable) refuse(ERROR_ACCESS_DENIED, what);
}

// Shared: runs hold theirs exclusively, and two checks leave each other be.
LockState sharedLockState(const FileHandle& file) {
  OVERLAPPED whole{};
  if (LockFileEx(file.fd(), LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole)) {
    UnlockFileEx(file.fd(), 0, MAXDWORD, MAXDWORD, &whole);
    return LockState::Free;
  }
  return GetLastError() == ERROR_LOCK_VIOLATION ? LockState::HeldElsewhere : LockState::Free;
}

}  // namespace

FoundEntry findEntry(const std::string& hostPath) {
  FoundEntry found;
  // Never opened: a port or a printer may block.
  if (const auto device = deviceNamed(hostPath)) {
    found.kind = isNullDevice(*device) ? FoundEntry::NullDevice : FoundEntry::Other;
    return found;
  }
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(widePath(hostPath).c_str(), GetFileExInfoStandard, &data)) {
    if (isAbsence(GetLastError())) return found;
    failWithSystemError("look up " + hostPath);
  }
  DWORD attributes = data.dwFileAttributes;
  std::uint64_t size = static_cast<std::uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
  // The attributes were the link's own: an open reaches what it names.
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    const HANDLE target = CreateFileW(widePath(hostPath).c_str(), FILE_READ_ATTRIBUTES, kShareAll,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (target == INVALID_HANDLE_VALUE) {
      if (!isAbsence(GetLastError())) failWithSystemError("look up " + hostPath);
      found.kind = FoundEntry::LinkToNothing;
      return found;
    }
    const FileHandle opened(target);
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(target, &information)) {
      failWithSystemError("look up " + hostPath);
    }
    attributes = information.dwFileAttributes;
    size = static_cast<std::uint64_t>(information.nFileSizeHigh) << 32 | information.nFileSizeLow;
  }
  found.kind = attributes & FILE_ATTRIBUTE_DIRECTORY ? FoundEntry::Folder
               : attributes & FILE_ATTRIBUTE_DEVICE  ? FoundEntry::Other
                                                     : FoundEntry::File;
  found.size = size;
  return found;
}

// The file system ignores letter case itself: the name as written finds it.
std::string entryPath(FileSystem&, const std::string& hostFolder, const std::string& name) {
  const bool separated = !hostFolder.empty() && isDosSeparator(hostFolder.back());
  return hostFolder + (separated ? "" : "\\") + name;
}

void askCreate(const std::string& hostPath) {
  askNewEntryIn(folderOf(hostPath), "create " + hostPath);
}

void askOpenForWriting(const std::string& hostPath, WriteAccess access) {
  if (const auto device = deviceNamed(hostPath); device && !isNullDevice(*device)) {
    throw Failure("not a regular file: " + hostPath);
  }
  // The touch's open and the log's, with their sharing: a program that
  // keeps the file open without write sharing refuses either.
  const DWORD wanted =
      access == WriteAccess::Append ? FILE_APPEND_DATA : GENERIC_READ | GENERIC_WRITE;
  if (!probe(hostPath, wanted)) failWithSystemError("open " + hostPath);
}

// DeleteFileW: the entry itself, not what a link names.
void askRemove(const std::string& hostPath, bool made) {
  const std::string what = "delete " + hostPath;
  // This run's own file: made in a folder that takes new files, by this user.
  if (made) return;
  if (deviceNamed(hostPath)) throw Failure("not a regular file: " + hostPath);
  const DWORD attributes = GetFileAttributesW(widePath(hostPath).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) failWithSystemError(what);
  // The delete's open lets both through; the delete itself refuses them.
  if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) {
    refuse(ERROR_ACCESS_DENIED, what);
  }
  if (!probe(hostPath, DELETE | FILE_READ_ATTRIBUTES, FILE_FLAG_OPEN_REPARSE_POINT)) {
    failWithSystemError(what);
  }
}

// A new file beside it, then ReplaceFileW over a file that is there, or
// MoveFileExW to a name that is free.
void askReplace(const std::string& hostPath, std::uint64_t size) {
  const std::string beside = folderOf(hostPath) + newTemporaryName();
  askNewEntryIn(folderOf(hostPath), "create " + beside);
  askRoom(beside, 0, size);
  const DWORD attributes = GetFileAttributesW(widePath(hostPath).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    if (isAbsence(GetLastError())) return;
    failWithSystemError("look up " + hostPath);
  }
  // ReplaceFileW refuses a read-only file, and opens the one it replaces to
  // read and delete: a program that keeps it open without delete sharing
  // refuses that.
  if (attributes & FILE_ATTRIBUTE_READONLY) refuse(ERROR_ACCESS_DENIED, "ReplaceFileW");
  if (!probe(hostPath, GENERIC_READ | DELETE | SYNCHRONIZE)) failWithSystemError("ReplaceFileW");
}

void askRoom(const std::string& hostPath, std::uint64_t oldSize, std::uint64_t newSize) {
  if (newSize <= oldSize) return;
  const std::wstring folder = widePath(folderOf(hostPath));
  ULARGE_INTEGER available{};
  if (!GetDiskFreeSpaceExW(folder.c_str(), &available, nullptr, nullptr)) return;
  // A file takes whole clusters, whose size only a volume's root tells.
  wchar_t volume[MAX_PATH + 1];
  DWORD sectors = 0, bytes = 0, freeClusters = 0, clusters = 0;
  const bool told = GetVolumePathNameW(folder.c_str(), volume, MAX_PATH + 1) &&
                    GetDiskFreeSpaceW(volume, &sectors, &bytes, &freeClusters, &clusters);
  const std::uint64_t cluster =
      told && sectors && bytes ? static_cast<std::uint64_t>(sectors) * bytes : 1;
  const std::uint64_t needed =
      ((newSize + cluster - 1) / cluster - (oldSize + cluster - 1) / cluster) * cluster;
  if (needed > available.QuadPart) refuse(ERROR_DISK_FULL, "write " + hostPath);
}

// A file that opens for writing takes the bytes: Windows has no kernel
// files that refuse them.
bool mayRefuseWrites(const std::string&) {
  return false;
}

LockState folderLockState(const std::string& hostFolder) {
  // The run opens the folder to learn its volume and file number, which
  // order its locks; nothing by a device name is a folder.
  if (deviceNamed(hostFolder)) throw Failure("not a folder: " + hostFolder);
  const HANDLE folder = CreateFileW(widePath(hostFolder).c_str(), FILE_READ_ATTRIBUTES, kShareAll,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) {
    if (isAbsence(GetLastError())) return LockState::NoFolder;
    failWithSystemError("open folder " + hostFolder);
  }
  const FileHandle opened(folder);
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(folder, &information)) {
    failWithSystemError("look up folder " + hostFolder);
  }
  if (!(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    throw Failure("not a folder: " + hostFolder);
  }
  // The lock file as it stands, neither made nor removed: where none is
  // there, nobody holds the lock.
  const std::string path = folderLockPath(hostFolder);
  const HANDLE file = CreateFileW(widePath(path).c_str(), kFolderLockAccess, kFolderLockSharing,
                                  nullptr, OPEN_EXISTING, kFolderLockFlags, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (isAbsence(error)) return LockState::Free;
    return refusedFolderLock(path, error) == LockAttempt::HeldElsewhere ? LockState::HeldElsewhere
                                                                        : LockState::Free;
  }
  return sharedLockState(FileHandle(file));
}

LockState fileLockState(const std::string& hostPath) {
  if (deviceNamed(hostPath)) return LockState::Free;
  const HANDLE file = CreateFileW(widePath(hostPath).c_str(), GENERIC_READ, kShareAll, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return LockState::Free;
  return sharedLockState(FileHandle(file));
}

void askOpenFolder(const std::string& hostFolder) {
  const DWORD attributes = GetFileAttributesW(widePath(hostFolder).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) failWithSystemError("open folder " + hostFolder);
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) throw Failure("not a folder: " + hostFolder);
}

// A folder's lock is held by whoever made its lock file, who owns it. A
// file's (the log's) by whoever opened it, which its owner is not.
std::string lockHolder(const std::string& hostPath) {
  const DWORD attributes = GetFileAttributesW(widePath(hostPath).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return {};
  const HANDLE file = CreateFileW(widePath(folderLockPath(hostPath)).c_str(), READ_CONTROL,
                                  kShareAll, nullptr, OPEN_EXISTING, kFolderLockFlags, nullptr);
  // Another user's refuses it.
  if (file == INVALID_HANDLE_VALUE) return {};
  const FileHandle opened(file);
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                      nullptr, &descriptor) != ERROR_SUCCESS) {
    return {};
  }
  DWORD nameSize = 0;
  DWORD domainSize = 0;
  SID_NAME_USE use{};
  LookupAccountSidW(nullptr, owner, nullptr, &nameSize, nullptr, &domainSize, &use);
  std::wstring name(nameSize, L'\0');
  std::wstring domain(domainSize, L'\0');
  const bool told = nameSize > 0 && LookupAccountSidW(nullptr, owner, name.data(), &nameSize,
                                                      domain.data(), &domainSize, &use);
  LocalFree(descriptor);
  if (!told) return {};
  name.resize(std::wcslen(name.c_str()));
  domain.resize(std::wcslen(domain.c_str()));
  return "user " + (domain.empty() ? "" : wideToAnsi(domain) + "\\") + wideToAnsi(name);
}

}  // namespace morvel
