#include "netmail/FolderScan.h"

#include <cmath>
#include <string>

#include "dos/ListingCommand.h"
#include "dos/MessageName.h"
#include "platform/CommandInterpreter.h"
#include "report/Failures.h"
#include "report/Log.h"
#include "report/Screens.h"
#include "run/Run.h"
#include "text/Failure.h"
#include "text/NumericValue.h"

namespace morvel {
namespace {

constexpr std::size_t kNameField = 8;

}  // namespace

float highestListedNumber(TextReader& listing, float start) {
  float highest = start;
  std::string line;
  while (!listing.atTextEnd()) {
    listing.readTextLine(line);
    if (line.empty() || line.front() == ' ') continue;
    const float value =
        static_cast<float>(numericValue(std::string_view(line).substr(0, kNameField)));
    // Anything else could never be walked down to or named as a message.
    if (value > highest && value <= kHighestMessageNumber && value == std::floor(value)) {
      highest = value;
    }
  }
  return highest;
}

void scanNetmailFolder(Run& run) {
  FileSystem& files = run.platform.files();
  const std::string& messagesDir = run.context.settings.messagesDir;
  // Runs at once take their turns: the current folder while x.lax is in it,
  // the netmail folder from its listing to the rewrite of the message, the
  // log until the entry. All before the first change, the log last, in the
  // one order of every run.
  WaitOnStatusLine wait(run, kReadingStatus);
  auto [netmail, here] = files.lockFolders(messagesDir, ".", wait.lockWait());
  lockLog(run, wait.lockWait());
  wait.over();
  run.netmailLock = std::move(netmail);

  touchFile(files, kListingFile);
  files.remove(kListingFile);

  const std::string command = formatListingCommand(messagesDir, kListingFile);
  if (command.size() > kLongestCommand) throw Failure("listing command too long");
  runInterpreterCommand(run.platform, command);

  const auto listing = files.openForReading(kListingFile);
  TextReader reader(*listing);
  run.context.messageNumber = highestListedNumber(reader, run.context.messageNumber);
  listing->close();
  files.remove(kListingFile);
  here.release();
  // After the listing, which never shows them, so that its pass over the folder serves.
  files.removeLeftoverTemporaries(messagesDir);

  if (run.context.messageNumber == 0) failNoMessage(run);
}

}  // namespace morvel
