// morvel-check: reads a coordinator's setup as Morvel would and says what a
// run would do, changing nothing on disk.
#include <cstdio>
#include <string>
#include <string_view>

#include "check/CheckReport.h"
#include "check/SetupCheck.h"
#include "dos/Cp437.h"
#include "platform/Process.h"
#include "platform/ProcessEntry.h"
#include "platform/SystemPlatform.h"
#include "report/Screens.h"

namespace {

// Kept apart from 1, which already stands for a run that would rewrite nothing and for a check
// that failed itself.
constexpr int kUsageError = 2;

constexpr std::string_view kUsage =
    "usage: morvel-check <control file> [LOG:<log file>]\n"
    "       morvel-check -h | --help | --version\n";

constexpr std::string_view kHelp =
    "Reads the nodelist compiler's control file and the netmail folder exactly as\n"
    "Morvel will, and says what a run would do: the five values and the lines they\n"
    "come from, the paths they map to, the message it would rewrite and the header\n"
    "it would write, and every trap found on the way. Nothing on disk is changed.\n"
    "The command line is Morvel's own, taken as Morvel takes it. Without its LOG:\n"
    "part Morvel shows its usage; the check then says so on its last line, with\n"
    "what a run with a log would do, and exits 1.\n"
    "\n"
    "Exit status: 0 when a run would rewrite a message, 1 when it would not (the\n"
    "last line says why), 2 when no command line is given.\n";

// Writes by length, since a string_view need not end in a NUL as puts would require.
void print(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
}

}  // namespace

// Only the text before the first blank is tested for an option: "--help x" still shows the help,
// while a tail with "--help" as its second word goes whole to checkSetup.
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
  // Usage shown for want of a command line goes to stderr, so stdout stays empty; the help above
  // goes to stdout.
  if (tail.find_first_not_of(' ') == std::string_view::npos) {
    std::fwrite(kUsage.data(), 1, kUsage.size(), stderr);
    return kUsageError;
  }
  try {
    SystemPlatform platform(currentFolder());
    CheckReport report;
    // Lines are printed only after checkSetup returns, so an exception in it leaves no half report
    // ahead of the error text.
    const int status = checkSetup(platform, tail, report);
    for (const std::string& line : report.lines()) print(cp437ToUtf8(line) + "\n");
    // Output is buffered, so a failed write may show only at the flush; the result is then 1 even
    // if the check gave 0.
    return std::fflush(stdout) == 0 ? status : 1;
  } catch (const std::exception& error) {
    print(std::string("morvel-check: the check itself failed: ") + error.what() + "\n");
    return 1;
  }
}
