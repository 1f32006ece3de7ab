#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/DryRunFileSystem.h"
#include "platform/Platform.h"

namespace morvel {

// A run that changes nothing: the dry-run file system over the machine's,
// and the machine's own clock and COMSPEC. No program is ever started.
class DryRunPlatform final : public Platform {
 public:
  explicit DryRunPlatform(Platform& system)
      : system_(system), files_(system.files().currentFolder()) {}

  DryRunFileSystem& files() override { return files_; }
  ClockReading readClock() override { return system_.readClock(); }
  // Never waited on: the dry run asks each lock without waiting.
  WaitClock& waitClock() override { return system_.waitClock(); }
  std::optional<std::string> commandInterpreter() override { return system_.commandInterpreter(); }
  // Fails where the run could not start the program. Where it could, what
  // the program lists cannot be foreseen: the built-in listing stands in.
  void runProgram(const std::string& program, const std::vector<std::string>& arguments) override;
  bool canStart(const std::string& program) override { return system_.canStart(program); }

 private:
  Platform& system_;
  DryRunFileSystem files_;
};

}  // namespace morvel
