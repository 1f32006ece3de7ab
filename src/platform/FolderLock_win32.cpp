#include "platform/FolderLock_win32.h"

#include <cstdint>
#include <vector>

#include "dos/DosPath.h"
#include "platform/SystemError.h"
#include "platform/WidePath_win32.h"

namespace morvel {
namespace {

bool isAbsence(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// Owned by this process's user, who alone may open it: a stranger who may
// read the folder cannot open the file, so cannot lock it or keep it there.
class MakerOnly {
 public:
  MakerOnly() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
      failWithSystemError("OpenProcessToken");
    }
    const FileHandle opened(token);
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    user_.resize(size / sizeof(std::uint64_t) + 1);
    if (!GetTokenInformation(token, TokenUser, user_.data(), size, &size)) {
      failWithSystemError("GetTokenInformation");
    }
    const PSID sid = reinterpret_cast<TOKEN_USER*>(user_.data())->User.Sid;
    const DWORD aclSize = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(sid);
    acl_.resize(aclSize / sizeof(std::uint64_t) + 1);
    const PACL acl = reinterpret_cast<PACL>(acl_.data());
    // No inherited entry: the folder's own may let others in.
    if (!InitializeAcl(acl, aclSize, ACL_REVISION) ||
        !AddAccessAllowedAce(acl, ACL_REVISION, FILE_GENERIC_READ | FILE_GENERIC_WRITE | DELETE,
                             sid) ||
        !InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) ||
        !SetSecurityDescriptorOwner(&descriptor_, sid, FALSE) ||
        !SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE) ||
        !SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED)) {
      failWithSystemError("security descriptor");
    }
    attributes_ = {sizeof(attributes_), &descriptor_, FALSE};
  }
  MakerOnly(const MakerOnly&) = delete;
  MakerOnly& operator=(const MakerOnly&) = delete;

  SECURITY_ATTRIBUTES* attributes() { return &attributes_; }

 private:
  std::vector<std::uint64_t> user_;
  std::vector<std::uint64_t> acl_;
  SECURITY_DESCRIPTOR descriptor_{};
  SECURITY_ATTRIBUTES attributes_{};
};

// Whether `path` still names the file locked on `handle`: the run that held
// it before may have let it go, and with it the name, while this one opened it.
bool stillNames(const std::wstring& path, HANDLE handle) {
  const HANDLE named = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kFolderLockSharing, nullptr,
                                   OPEN_EXISTING, kFolderLockFlags, nullptr);
  // Gone, or on its way out.
  if (named == INVALID_HANDLE_VALUE) return false;
  const FileHandle opened(named);
  BY_HANDLE_FILE_INFORMATION a{};
  BY_HANDLE_FILE_INFORMATION b{};
  return GetFileInformationByHandle(named, &a) && GetFileInformationByHandle(handle, &b) &&
         a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

// One try: the file opened, made where it is not there, locked whole, and
// still the one that the path names.
LockAttempt tryFolderLock(const std::string& path, MakerOnly& security, FileHandle& lock) {
  const std::wstring wide = widePath(path);
  // Where the run before let go just now, its file may be gone, or be one
  // that no path names any more: once more at once.
  bool again = true;
  for (;; again = false) {
    const HANDLE file = CreateFileW(
        wide.c_str(), kFolderLockAccess, kFolderLockSharing, security.attributes(), OPEN_ALWAYS,
        kFolderLockFlags | FILE_FLAG_DELETE_ON_CLOSE | FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      const LockAttempt refused = refusedFolderLock(path, GetLastError());
      if (refused == LockAttempt::Unsupported && again) continue;
      return refused;
    }
    FileHandle opened(file);
    const LockAttempt attempt = tryLock(opened);
    if (attempt != LockAttempt::Taken) return attempt;
    if (stillNames(wide, file)) {
      lock = std::move(opened);
      return LockAttempt::Taken;
    }
    if (!again) return LockAttempt::HeldElsewhere;
  }
}

}  // namespace

std::string folderLockPath(const std::string& hostFolder) {
  const bool separated =
      !hostFolder.empty() && (isDosSeparator(hostFolder.back()) || hostFolder.back() == ':');
  return hostFolder + (separated ? "" : "\\") + kFolderLockName;
}

LockAttempt refusedFolderLock(const std::string& path, DWORD error) {
  switch (error) {
    case ERROR_SHARING_VIOLATION:
      return LockAttempt::HeldElsewhere;
    case ERROR_WRITE_PROTECT:
      return LockAttempt::Unsupported;
    case ERROR_ACCESS_DENIED:
      break;
    default:
      SetLastError(error);
      failWithSystemError("open " + path);
  }
  const DWORD attributes = GetFileAttributesW(widePath(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD lookup = GetLastError();
    if (isAbsence(lookup)) return LockAttempt::Unsupported;
    // A file on its way out refuses even this.
    if (lookup == ERROR_ACCESS_DENIED) return LockAttempt::HeldElsewhere;
    failWithSystemError("look up " + path);
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) throw Failure("not a regular file: " + path);
  return LockAttempt::HeldElsewhere;
}

FileHandle takeFolderLock(const std::string& hostFolder, const LockWait& wait) {
  const std::string path = folderLockPath(hostFolder);
  MakerOnly security;
  FileHandle lock;
  waitForLock([&] { return tryFolderLock(path, security, lock); }, wait);
  return lock;
}

}  // namespace morvel
