// morvel-check: reads a coordinator's setup as Morvel would and says what a
// run would do, changing nothing on disk.
#include <cstdio>
#include <string>
#include <string_view>

#include "app/Driver.h"
#include "check/CheckReport.h"
#include "check/SetupCheck.h"
#include "console/Terminal.h"
#include "dos/Cp437.h"
#include "platform/Process.h"
#include "platform/ProcessEntry.h"
#include "platform/StandardOutput.h"
#include "platform/SystemPlatform.h"
#include "report/Screens.h"

namespace {

constexpr std::string_view kUsage =
    "usage: morvel-check <control file> [LOG:<log file>]\n"
    "       morvel-check -h | --help | --version\n";

constexpr std::string_view kHelp =
    "Runs Morvel itself on the setup, on a file system that changes nothing: it\n"
    "reads from disk, keeps what the run would change in memory, and asks the\n"
    "system whether each change would be allowed. It says what the run would do:\n"
    "the five values and the lines they come from, the paths they map to, each\n"
    "step of the run, the header it would write, and every trap found on the way;\n"
    "the last line is how the run would end. Nothing on disk is changed, and it\n"
    "never waits for another run.\n"
    "The command line is Morvel's own, taken as Morvel takes it. Without its LOG:\n"
    "part Morvel shows its usage; the check then says so on its last line, with\n"
    "what a run with a log would do, and exits 1.\n"
    "\n"
    "Exit status: 0 when the run would end on \"Finished\" and there is no warning,\n"
    "3 when it would end on \"Finished\" with warnings, 1 when it would not or cannot\n"
    "be foreseen (the last line says why), 2 when no command line is given. So\n"
    "  morvel-check n442.ctl LOG:net442.log && morvel n442.ctl LOG:net442.log\n"
    "runs Morvel only on a clean check.\n";

// Writes by length, since a string_view need not end in a NUL as puts would require.
void print(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
}

}  // namespace

// NOLINTNEXTLINE(performance-unnecessary-value-param): ProcessEntry.h's, shared with morvel
int morvel::programMain(std::string commandTail) {
  const std::string_view tail = commandTail;
  const std::string_view first = tail.substr(0, tail.find(' '));
  if (first == "--help" || first == "-h") {
    print(kUsage);
    print("\n");
    print(kHelp);
    return 0;
  }
  if (first == "--version") {
    print("morvel-check, from Morvel " + cp437ToUtf8(kVersionText) + "\n");
    return 0;
  }
  if (tail.find_first_not_of(' ') == std::string_view::npos) {
    std::fwrite(kUsage.data(), 1, kUsage.size(), stderr);
    return kCheckUsage;
  }
  CheckReport report;
  // Each line as it comes: what the check read stands before a long walk.
  report.onLine([](const std::string& line) {
    print(cp437ToUtf8(line) + "\n");
    std::fflush(stdout);
  });
  // On a terminal, the run's status line shows that the check is at work.
  ByteSink* const terminal = standardErrorTerminal();
  const auto progress = terminal ? makeStatusEcho(*terminal) : nullptr;
  int status = 1;
  try {
    SystemPlatform platform(currentFolder());
    status = checkSetup(platform, tail, report, runMorvel, progress.get());
  } catch (const std::exception& error) {
    // What was found so far still stands; only the verdict is wanting.
    report.item(std::string("the check itself failed: ") + error.what());
    report.unforeseen("the check itself failed");
    report.finish({});
  }
  return std::fflush(stdout) == 0 && !std::ferror(stdout) ? status : 1;
}
