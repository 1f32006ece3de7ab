#include <windows.h>

#include <random>

#include "platform/Cp437.h"
#include "platform/DosPath.h"
#include "platform/Failure.h"
#include "platform/FileSystem.h"

namespace morvel {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool isLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isSeparator(char c) {
  return c == '\\' || c == '/';
}

bool hasDrive(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' && isLetter(path[0]);
}

// "C:" of a folder on a drive, "\\server\share" of one on a share.
std::string rootOf(const std::string& folder) {
  if (hasDrive(folder)) return folder.substr(0, 2);
  if (folder.size() > 2 && isSeparator(folder[0]) && isSeparator(folder[1])) {
    std::size_t end = folder.find_first_of("\\/", 2);
    if (end != std::string::npos) end = folder.find_first_of("\\/", end + 1);
    return folder.substr(0, end);
  }
  return std::string();
}

std::string joined(std::string base, const std::vector<std::string>& steps) {
  for (const std::string& step : steps) {
    if (base.empty() || !isSeparator(base.back())) base += '\\';
    base += step;
  }
  return base;
}

std::wstring wide(const std::string& path) {
  return cp437ToWide(path);
}

FileHandle openOrFail(const std::string& path, DWORD access, DWORD disposition, const char* what) {
  const HANDLE file = CreateFileW(wide(path).c_str(), access, kShareAll, nullptr, disposition,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) failWithLastError(std::string(what) + " " + path);
  return FileHandle(file);
}

std::string parentOf(const std::string& path) {
  const auto separator = path.find_last_of("\\/");
  if (separator == std::string::npos) return std::string();
  return path.substr(0, separator + 1);
}

std::string temporaryNameBeside(const std::string& path) {
  static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::random_device random;
  std::string name = parentOf(path) + ".morvel-";
  for (int i = 0; i < 10; ++i) name += kDigits[random() % 36];
  return name + ".tmp";
}

// The name as it stands on disk, whatever the case in which it was written.
std::string spellingOnDisk(const std::string& path) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileExW(wide(path).c_str(), FindExInfoBasic, &found,
                                         FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return path;
  FindClose(search);
  return parentOf(path) + wideToCp437(found.cFileName);
}

}  // namespace

FileSystem::FileSystem(std::string currentFolder) : currentFolder_(std::move(currentFolder)) {
  while (currentFolder_.size() > 1 && isSeparator(currentFolder_.back()) &&
         !(currentFolder_.size() == 3 && hasDrive(currentFolder_))) {
    currentFolder_.pop_back();
  }
}

// Drive letters and separators as written; the file system itself ignores case.
std::string FileSystem::hostPath(std::string_view dosPath) {
  const DosPath path = parseDosPath(dosPath);
  if (hasDrive(dosPath)) {
    const std::string drive(dosPath.substr(0, 2));
    const bool sameDrive =
        hasDrive(currentFolder_) && (currentFolder_[0] | 0x20) == (drive[0] | 0x20);
    if (path.fromRoot) return joined(drive + "\\", path.steps);
    // The current folder of another drive is the system's to know.
    return sameDrive ? joined(currentFolder_, path.steps) : joined(drive, path.steps);
  }
  if (path.fromRoot) return joined(rootOf(currentFolder_) + "\\", path.steps);
  return joined(currentFolder_, path.steps);
}

void FileSystem::touch(std::string_view dosPath) {
  openOrFail(hostPath(dosPath), FILE_APPEND_DATA, OPEN_ALWAYS, "touch").close();
}

InputFile FileSystem::openForReading(std::string_view dosPath) {
  return InputFile(openOrFail(hostPath(dosPath), GENERIC_READ, OPEN_EXISTING, "open"));
}

UpdateFile FileSystem::openForUpdate(std::string_view dosPath) {
  return UpdateFile(
      openOrFail(hostPath(dosPath), GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS, "open"));
}

OutputFile FileSystem::createForWriting(std::string_view dosPath) {
  return OutputFile(openOrFail(hostPath(dosPath), GENERIC_WRITE, CREATE_ALWAYS, "create"));
}

void FileSystem::remove(std::string_view dosPath) {
  const std::string path = hostPath(dosPath);
  if (!DeleteFileW(wide(path).c_str())) failWithLastError("delete " + path);
}

void FileSystem::replace(std::string_view dosPath, std::string_view bytes) {
  const std::string path = spellingOnDisk(hostPath(dosPath));
  const std::string temporary = temporaryNameBeside(path);
  FileHandle file = openOrFail(temporary, GENERIC_WRITE, CREATE_NEW, "create");
  try {
    writeAll(file.fd(), bytes, 0);
    if (!FlushFileBuffers(file.fd())) failWithLastError("FlushFileBuffers");
    file.close();
    if (!MoveFileExW(wide(temporary).c_str(), wide(path).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      failWithLastError("MoveFileExW");
    }
  } catch (...) {
    file = FileHandle();
    DeleteFileW(wide(temporary).c_str());
    throw;
  }
}

}  // namespace morvel
