#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/WaitClock.h"

namespace morvel {

// A local clock reading, to the hundredth of a second.
struct ClockReading {
  int year = 2000;
  int month = 1;  // 1 to 12
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int hundredths = 0;
};

// Everything the program takes from the machine besides the screen. Tests
// point it at a temporary folder and set the clock and the environment.
class Platform {
 public:
  virtual ~Platform() = default;

  virtual FileSystem& files() = 0;
  virtual ClockReading readClock() = 0;
  // What waits for other runs' locks pass on.
  virtual WaitClock& waitClock() = 0;
  // The command interpreter that lists folders: the one COMSPEC names on
  // Linux, when it is set; none on Windows, nor without COMSPEC.
  virtual std::optional<std::string> commandInterpreter() = 0;
  // Starts a program (never through a shell) in the current folder and waits
  // for it; its exit status is not looked at. Failure if it cannot start.
  virtual void runProgram(const std::string& program,
                          const std::vector<std::string>& arguments) = 0;
  // Whether runProgram would start `program`, asked without starting it: a
  // regular file this user may execute, a relative name taken from the
  // current folder.
  virtual bool canStart(const std::string& program) = 0;
};

}  // namespace morvel
