#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "RunFixture.h"
#include "platform/DiskFileSystem.h"
#include "text/Failure.h"

namespace morvel::testing {

// The folder as a DOS path: a drive letter in front and backslashes. Each
// system's test file says how its folders look.
std::string dosFormOf(const std::filesystem::path& folder);

class FileSystemTest : public RunTest {
 protected:
  FileSystem& files() { return platform_.files(); }
  std::string contentsOf(const std::string& dosPath) {
    const auto file = files().openForReading(dosPath);
    return file->readAt(0, 1 << 16);
  }
  std::vector<std::string> namesIn(const std::string& relative) const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path(relative))) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  // What is not a regular file is neither touched, read nor updated; the null
  // device alone takes a log entry.
  void expectOnlyRegularFilesOpened(const std::vector<std::string>& refused,
                                    const std::vector<std::string>& refusedForUpdate,
                                    const std::string& nullDevice) {
    for (const std::string& name : refused) {
      EXPECT_THROW(files().touch(name), Failure) << name;
      EXPECT_THROW(files().openForReading(name), Failure) << name;
    }
    for (const std::string& name : refusedForUpdate) {
      EXPECT_THROW(files().openForUpdate(name, {}), Failure) << name;
    }
    files().openForUpdate(nullDevice, {})->writeAndClose(0, "gone");
  }
};

}  // namespace morvel::testing
