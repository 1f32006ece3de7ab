#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/DiskFileSystem.h"
#include "platform/Platform.h"

namespace morvel {

// The real machine, with its file system seen from `currentFolder`.
class SystemPlatform : public Platform {
 public:
  explicit SystemPlatform(std::string currentFolder);

  FileSystem& files() override { return files_; }
  ClockReading readClock() override;
  WaitClock& waitClock() override { return waitClock_; }
  std::optional<std::string> commandInterpreter() override;
  void runProgram(const std::string& program, const std::vector<std::string>& arguments) override;
  bool canStart(const std::string& program) override;

 protected:
  // The environment's COMSPEC, which a test sets for itself; only Linux asks
  // for it.
  virtual std::optional<std::string> comspec() {
    const char* value = std::getenv("COMSPEC");
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  }

 private:
  DiskFileSystem files_;
  SystemWaitClock waitClock_;
};

}  // namespace morvel
