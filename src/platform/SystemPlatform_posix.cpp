#include "platform/SystemPlatform.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/SystemError.h"

// NOLINTNEXTLINE(readability-redundant-declaration): POSIX has a program declare it
extern char** environ;

namespace morvel {

SystemPlatform::SystemPlatform(std::string currentFolder) : files_(std::move(currentFolder)) {}

ClockReading SystemPlatform::readClock() {
  // Not std::chrono::system_clock: 32-bit libstdc++ reads the clock through
  // the 32-bit call, whose overflow after 2038 it ignores. This one is the
  // 64-bit call where _TIME_BITS=64 asks for it.
  timespec now{};
  if (clock_gettime(CLOCK_REALTIME, &now) != 0) failWithSystemError("read the clock");
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  // tm counts years from 1900 and months from 0, so 126 and 0 become 2026 and 1. Nanoseconds are
  // cut, not rounded: 987,654,321 gives 98 hundredths.
  return ClockReading{local.tm_year + 1900,
                      local.tm_mon + 1,
                      local.tm_mday,
                      local.tm_hour,
                      local.tm_min,
                      local.tm_sec,
                      static_cast<int>(now.tv_nsec / 10'000'000)};
}

std::optional<std::string> SystemPlatform::commandInterpreter() {
  return comspec();
}

void SystemPlatform::runProgram(const std::string& program,
                                const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  // argv only borrows these strings, which outlive the spawn call; the null added last marks its
  // end.
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  // The child's own output would scribble over our screen.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // The child changes folder before the program is looked up, so a relative name starts from
  // there.
  posix_spawn_file_actions_addchdir_np(&actions, files_.currentFolder().c_str());
  pid_t child = 0;
  const int error = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    // posix_spawn returns its error instead of setting errno, which failWithSystemError reads.
    errno = error;
    failWithSystemError("start " + program);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    // A signal can interrupt the wait; the child is still running then, so wait again.
    if (errno != EINTR) failWithSystemError("wait");
  }
  // Whatever it did, the folders may have changed under us.
  files_.forgetFolders();
}

bool SystemPlatform::canStart(const std::string& program) {
  if (program.empty()) return false;
  const std::string path =
      program.front() == '/' ? program : files_.currentFolder() + "/" + program;
  struct stat st {};
  // A folder can carry execute permission too, hence the regular file test. AT_EACCESS checks the
  // effective user, the one a start would use.
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) == 0;
}

}  // namespace morvel
