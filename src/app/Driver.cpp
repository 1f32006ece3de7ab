#include "app/Driver.h"

#include <exception>
#include <string>

#include "config/CommandLine.h"
#include "config/ControlFile.h"
#include "message/DateStamp.h"
#include "message/SplitAddress.h"
#include "message/StoredMessageWriter.h"
#include "netmail/FolderScan.h"
#include "netmail/MessageLocator.h"
#include "report/Failures.h"
#include "report/Log.h"
#include "report/Screens.h"
#include "run/Run.h"

namespace morvel {
namespace {

void mainSequence(Run& run) {
  run.context.versionText = std::string(kVersionText);
  run.console.clearScreen();
  prepareRun(run);
  showStatus(run, rewritingStatus(run.context.messageNumber));
  composeMessage(run);
  showStatus(run, kUpdatingLogStatus);
  updateLog(run);
  showStatus(run, kFinishedStatus);
  showFinalScreen(run);
  endRun();
}

}  // namespace

void prepareRun(Run& run) {
  showStatus(run, kReadingStatus);
  parseCommandLine(run);
  readControlFile(run);
  buildDateStamp(run);
  scanNetmailFolder(run);
  locateCompilerMessage(run);
}

void composeMessage(Run& run) {
  run.context.origin = splitAddress(run.context.settings.netAddress);
  run.context.destination = splitAddress(run.context.settings.submitAddress);
  writeStoredMessage(run);
}

void runMorvel(Run& run) {
  try {
    try {
      mainSequence(run);
    } catch (const EndRun&) {
      throw;
    } catch (const std::exception& error) {
      // The error trap: whatever failed, the cause is neither shown nor logged.
      run.trapped = error.what();
      failFatal(run);
    } catch (...) {
      run.trapped = "a failure of no known kind";
      failFatal(run);
    }
  } catch (const EndRun&) {
  }
  // A log opened for an entry that was never written is put back now, under
  // its lock, and the locks go before the screen's last word.
  run.log.reset();
  run.netmailLock.release();
  run.console.finish();
}

}  // namespace morvel
