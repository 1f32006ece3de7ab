#include "check/SetupCheck.h"

#include <optional>
#include <stdexcept>
#include <string>

#include "check/ControlTraps.h"
#include "check/MessagePreview.h"
#include "check/NetmailWalk.h"
#include "config/CommandLine.h"
#include "config/ControlFile.h"
#include "dos/Failure.h"
#include "dos/MessageName.h"
#include "message/DateStamp.h"
#include "message/SplitAddress.h"
#include "netmail/FolderScan.h"
#include "report/Failures.h"
#include "report/Screens.h"
#include "text/Text.h"

namespace morvel {
namespace {

constexpr std::size_t kNameColumn = 12;

std::string describe(const EntryState& entry) {
  std::string text;
  switch (entry.kind) {
    case EntryState::Missing:
      return entry.link ? "a link to nothing" : "does not exist";
    case EntryState::File:
      text = "a file of " + std::to_string(entry.size) + " bytes";
      break;
    case EntryState::Folder:
      text = "a folder";
      break;
    case EntryState::Other:
      return "neither a file nor a folder";
  }
  if (entry.link) text += ", through a link";
  return text + (entry.writable ? ", can be written" : ", cannot be written");
}

// Reports the DOS path and the host path it maps to; false when the mapping
// refuses it.
bool mapped(FileSystem& files, const char* what, const std::string& dosPath, CheckReport& report) {
  try {
    report.item(std::string(what) + " " + visible(dosPath) + " -> " + files.hostPath(dosPath));
    return true;
  } catch (const Failure&) {
    report.item(std::string(what) + " " + visible(dosPath) + ": refused by the path mapping");
    return false;
  }
}

class SetupCheck {
 public:
  SetupCheck(Platform& platform, CheckReport& report)
      : platform_(platform), files_(platform.files()), report_(report) {}

  int run(std::string_view commandTail) {
    commandLine(commandTail);
    if (readControl()) {
      showValues();
      paths();
      if (messagesMapped_) {
        if (const auto message = walkNetmailFolder(platform_, settings_.messagesDir, report_)) {
          compose(*message);
        }
      }
      logFile();
    }
    report_.finish(
        success_.empty() ? "A run would rewrite the compiler's message." : success_,
        usageInstead_ ? "Morvel would show its usage, as the command line has no LOG: part" : "");
    return report_.failed() || !report_.foreseen() || usageInstead_ ? 1 : 0;
  }

 private:
  void commandLine(std::string_view commandTail) {
    const std::string text = commandTextOf(commandTail);
    report_.heading("Command line, as Morvel takes it: " + visible(text));
    if (auto paths = cutAtLog(text)) {
      controlPath_ = paths->controlPath;
      logPath_ = paths->logPath;
    } else {
      controlPath_ = trimBlanks(text);
      report_.item(
          "no LOG: part: Morvel shows its usage and reads nothing (morvel <control file> "
          "LOG:<log file>); the check goes on as for a run with a log");
    }
    const CommandForm form = commandFormOf(text);
    usageInstead_ = form == CommandForm::NoLog;
    if (form == CommandForm::Usage) {
      report_.trap(0,
                   "the command line holds \"?\": Morvel shows its banner and usage and "
                   "reads nothing");
      report_.fail("the command line holds \"?\"");
    } else if (form == CommandForm::Version) {
      report_.trap(0,
                   "the command line holds \"VER\" (a folder called SERVER, say): Morvel shows "
                   "its banner and reads nothing");
      report_.fail("the command line holds \"VER\"");
    }
  }

  bool readControl() {
    report_.heading("Control file");
    if (!mapped(files_, "control file", controlPath_, report_)) {
      report_.fail("the path mapping refuses the control file's path");
      return false;
    }
    const EntryState entry = files_.state(controlPath_);
    report_.item("  " + describe(entry));
    if (entry.kind == EntryState::Missing) {
      // Morvel's touch makes no file behind a link, nor in a folder it cannot write.
      const EntryState folder = files_.folderState(controlPath_);
      if (entry.link || folder.kind != EntryState::Folder || !folder.writable) {
        report_.item("  its folder " + files_.hostFolderOf(controlPath_) + ": " + describe(folder));
        report_.fail("the control file cannot be created (the fatal screen)");
        return false;
      }
      report_.item("  Morvel would create it empty, and stop there");
      report_.fail("no control file: " + quotedScreenText(kNoControlFileAlert));
      return false;
    }
    if (entry.kind != EntryState::File) {
      report_.fail("the control file is not a file");
      return false;
    }
    if (!entry.writable) {
      report_.trap(0,
                   "the control file cannot be written, and Morvel opens it to append before "
                   "it reads it");
      report_.fail("the control file cannot be written (Morvel opens it to append)");
    }
    if (entry.size < 2) {
      report_.fail("a control file under 2 bytes: " + quotedScreenText(kNoControlFileAlert));
      return false;
    }
    if (!entry.readable) {
      report_.fail("the control file cannot be read (the fatal screen)");
      return false;
    }
    const auto file = files_.openUntouched(controlPath_);
    reading_ = readControlTraps(*file, report_);
    settings_ = settingsFrom(reading_.values);
    return true;
  }

  void showValues() {
    report_.heading("Values, as Morvel reads them (\xFA is a blank, \xAF a tab)");
    for (std::size_t k = 0; k < kKeywordTexts.size(); ++k) {
      std::string name(keywordName(static_cast<ControlKeyword>(k)));
      name.resize(kNameColumn, ' ');
      const int line = reading_.lineOf[k];
      report_.item(
          name + (line == 0 ? "no line"
                            : "line " + std::to_string(line) + " " + visible(reading_.values[k])));
    }
    if (!reading_.values[kSubmit].empty()) {
      report_.item("SUBMIT gives the destination " + visible(settings_.submitAddress) +
                   ", the flags " + visible(settings_.submitFlags) + ", attribute extra " +
                   std::to_string(settings_.attributeExtra));
    }
    valuesUsable(reading_, report_);
    if (!allPresent(reading_.values)) {
      report_.fail("a control file value is missing (the fatal screen)");
    }
  }

  void paths() {
    report_.heading("Paths, as Morvel maps them");
    if (!reading_.values[kMessages].empty()) {
      messagesMapped_ = mapped(files_, "netmail folder", settings_.messagesDir, report_);
      if (messagesMapped_) {
        const std::string host = files_.hostPath(settings_.messagesDir);
        const EntryState folder = files_.state(settings_.messagesDir);
        report_.item("  " + describe(folder));
        if (folder.kind != EntryState::Folder) {
          report_.trap(
              reading_.lineOf[kMessages],
              "the netmail folder " + host +
                  (folder.kind == EntryState::Missing ? " does not exist" : " is not a folder"));
        } else if (!folder.writable) {
          report_.trap(reading_.lineOf[kMessages],
                       "the netmail folder " + host + " cannot be written");
        }
        warnIfOthersWrite(folder, "netmail folder", host,
                          "could put a message of their own where Morvel looks for the "
                          "compiler's, and replace what it writes");
      } else {
        report_.trap(reading_.lineOf[kMessages],
                     "the MESSAGES folder " + visible(settings_.messagesDir) +
                         " is refused by the path mapping (it holds * ? < > | \" or a byte "
                         "below 0x20, or a : past the drive letter)");
        report_.fail("the path mapping refuses the MESSAGES folder");
      }
    }
    // Morvel only wants a MASTER value; it never opens the folder.
    if (!reading_.values[kMaster].empty()) {
      mapped(files_, "master folder (never opened)", settings_.masterDir, report_);
    }
    const std::string& current = files_.currentFolder();
    // The folder the listing file is made in is the current one.
    const EntryState folder = files_.folderState(kListingFile);
    report_.item("current folder " + current + ": " + describe(folder));
    warnIfOthersWrite(folder, "current folder", current,
                      "could edit the control file in it, or hard-link a file of yours as "
                      "x.lax between Morvel's delete and the interpreter's >x.lax, which then "
                      "overwrites that file");
    const EntryState listing = files_.state(kListingFile);
    if (listing.kind != EntryState::Missing) {
      report_.item("  x.lax is there already: " + describe(listing) + "; Morvel deletes it");
    }
    if (!folder.writable || (listing.kind != EntryState::Missing &&
                             (listing.kind != EntryState::File || !listing.writable))) {
      report_.trap(0,
                   "the current folder " + current + " does not take Morvel's listing file x.lax");
      report_.fail("the current folder cannot hold the listing file x.lax");
    }
  }

  void compose(const CompilerMessage& message) {
    report_.item("Morvel would rewrite " + message.path + ": message " +
                 messageDigits(message.number) + " from " + visible(message.sender) + ", subject " +
                 visible(message.subject));
    RunContext context;
    context.versionText = std::string(kVersionText);
    context.settings = settings_;
    context.dateStamp = dateStampOf(platform_.readClock());
    if (!allPresent(reading_.values)) return;
    try {
      splitAddress(settings_.netAddress);
      splitAddress(settings_.submitAddress);
    } catch (const std::invalid_argument&) {
      report_.fail("an address that Morvel's split refuses (the fatal screen)");
      return;
    }
    const bool failedBefore = report_.failed();
    previewMessage(context, reading_, message, report_);
    if (!failedBefore && !report_.failed()) {
      success_ = "A run would rewrite message " + messageDigits(message.number) + " (" +
                 message.path + ").";
    }
  }

  void logFile() {
    if (!logPath_) return;
    report_.heading("Log");
    if (logPath_->empty()) {
      report_.item("LOG: names no file");
      report_.fail("the log path is empty (fatal screen, after the rewrite)");
      return;
    }
    if (!mapped(files_, "log file", *logPath_, report_)) {
      report_.fail("the path mapping refuses the log path");
      return;
    }
    const EntryState entry = files_.state(*logPath_);
    report_.item("  " + describe(entry) + (entry.nullDevice ? " (the null device)" : "") +
                 (entry.fixed ? ", append-only or immutable" : ""));
    // Morvel opens the log to read and write at a position, not to append.
    bool usable =
        (entry.kind == EntryState::File || entry.nullDevice) && entry.writable && !entry.fixed;
    warnIfOthersWrite(files_.folderState(*logPath_), "log's folder", files_.hostFolderOf(*logPath_),
                      "could replace the log, or put a link in its place");
    if (entry.kind == EntryState::Missing && !entry.link) {
      const EntryState folder = files_.folderState(*logPath_);
      report_.item("  its folder " + files_.hostFolderOf(*logPath_) + ": " + describe(folder));
      usable = folder.kind == EntryState::Folder && folder.writable;
    }
    if (!usable) {
      report_.trap(0, "the log file " + visible(*logPath_) + " cannot be written or created");
      report_.fail("the log cannot be written (fatal screen, after the rewrite)");
    }
  }

  // Whoever else can write such a folder can change what a run reads or
  // writes there; Morvel's care with links cannot stop all of it.
  void warnIfOthersWrite(const EntryState& folder, const char* what, const std::string& host,
                         const char* because) {
    if (!folder.othersMayWrite) return;
    report_.item("  warning: other users can write the " + std::string(what) + " " + host +
                 " (group or others may write, no sticky bit): they " + because +
                 "; let only the coordinator write it");
  }

  Platform& platform_;
  FileSystem& files_;
  CheckReport& report_;
  std::string controlPath_;
  std::optional<std::string> logPath_;
  ControlReading reading_;
  ControlSettings settings_;
  bool messagesMapped_ = false;
  bool usageInstead_ = false;
  std::string success_;
};

}  // namespace

int checkSetup(Platform& platform, std::string_view commandTail, CheckReport& report) {
  return SetupCheck(platform, report).run(commandTail);
}

}  // namespace morvel
