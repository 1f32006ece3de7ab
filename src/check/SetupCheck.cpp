/*
 * Foretells how a run would go and turns that into a report and an exit code. It first looks at
 * the command line, the control file and the paths for itself, then drives Morvel's own Run over a
 * dry-run platform that records steps instead of changing files. The steps are put into words, and
 * the verdict is read off the screen that the run left in its Console. The order matters: the
 * command line yields the paths that the control file check opens, and the control file yields the
 * settings that the path check maps. A failed read in those two middle parts is reported and does
 * not keep the dry run from going ahead.
 */
#include "check/SetupCheck.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "check/ControlTraps.h"
#include "check/MessagePreview.h"
#include "config/CommandLine.h"
#include "config/ControlFile.h"
#include "console/Console.h"
#include "dos/MessageName.h"
#include "netmail/FolderScan.h"
#include "platform/DryRunPlatform.h"
#include "platform/MailerPath.h"
#include "platform/NullDevice.h"
#include "report/Failures.h"
#include "report/Screens.h"
#include "run/HeaderLayout.h"
#include "run/Run.h"
#include "text/Failure.h"
#include "text/Text.h"

namespace morvel {
namespace {

using Step = DryRunFileSystem::Step;

// Keyword names are padded to this width so that their values line up; a longer name would be cut
// to it.
constexpr std::size_t kNameColumn = 12;
// Enough of a long run to see its shape.
constexpr std::size_t kShownSteps = 14;
// A gap of missing numbers this long below a message is worth a word: a stray
// high number makes the walk probe each one.
constexpr std::uint64_t kStrayGap = 1000;
constexpr std::string_view kLogMark = "LOG:";

// Every kind but Other returns inside the switch. The null device comes in as Other, so its flag
// is looked at after the switch.
std::string describe(const EntryState& entry) {
  switch (entry.kind) {
    case EntryState::Missing:
      return entry.link ? "a link to nothing" : "does not exist";
    case EntryState::File:
      return "a file of " + std::to_string(entry.size) + " bytes" +
             (entry.link ? ", through a link" : "");
    case EntryState::Folder:
      return entry.link ? "a folder, through a link" : "a folder";
    case EntryState::Other:
      break;
  }
  return entry.nullDevice ? "the null device" : "neither a file nor a folder";
}

// Takes both separators. Without one, find_last_of gives npos, and npos + 1 wraps to 0, so the
// whole text is the name: "/mail/17.msg" gives "17.msg", and so does "17.msg".
std::string nameIn(const std::string& hostPath) {
  return hostPath.substr(hostPath.find_last_of("\\/") + 1);
}

// The number goes through a float because messageDigits is also what prints the run's own float
// message number, so both look alike in the report. A name that is no message name comes back as
// it is.
std::string numberIn(const std::string& hostPath) {
  const auto message = parseMessageName(nameIn(hostPath));
  return message ? messageDigits(static_cast<float>(message->number)) : nameIn(hostPath);
}

// "message 17" for a message's path, the path itself for any other.
std::string shownAs(const std::string& hostPath) {
  return parseMessageName(nameIn(hostPath)) ? "message " + numberIn(hostPath) : hostPath;
}

// The widths of the header's texts.
constexpr std::size_t kNameWidth = HeaderField::toUserName - HeaderField::fromUserName;
// Each width is the distance to the offset of the following field, so a field put in between would
// widen the text that is read. kNameWidth also serves for toUserName, which counts on both names
// being equally wide.
constexpr std::size_t kSubjectWidth = HeaderField::dateTime - HeaderField::subject;
constexpr std::size_t kDateWidth = HeaderField::timesRead - HeaderField::dateTime;

// Made for a single run(): read_ and success_ are set along the way and not set back. Platform,
// report and files are held by reference and must outlive the object.
class SetupCheck {
 public:
  SetupCheck(Platform& platform, CheckReport& report, RunDriver driver, ConsoleObserver* progress)
      : platform_(platform),
        files_(platform.files()),
        report_(report),
        driver_(driver),
        progress_(progress) {}

  // Only the two middle parts are guarded; an exception out of commandLine() or dryRun() leaves
  // checkSetup. finish() must come last, as success_ and the traps are complete only after the dry
  // run.
  int run(std::string_view commandTail) {
    commandLine(commandTail);
    guarded("the control file", [&] { controlFile(); });
    guarded("the paths", [&] { paths(); });
    dryRun(commandTail);
    report_.finish(success_, usageInstead_ ? "Morvel would show its usage, as the command line "
                                             "has no LOG: part"
                                           : "");
    // Without LOG: the dry run is given a log of its own and may well finish, yet the real command
    // would stop at its usage, so that still counts as a failure. Traps alone give a warning.
    if (report_.failed() || !report_.foreseen() || usageInstead_) return kCheckFails;
    return report_.trapCount() > 0 ? kCheckWarns : kCheckFinishes;
  }

 private:
  // What the check reads for itself may fail where the run's own reads do not
  // (or fail first): the report says so and goes on to the run.
  template <typename Part>
  void guarded(const char* what, Part part) {
    // A part ends at its first exception, but what it has reported and stored until then stays. If
    // reading the control file throws, for instance, read_ is still false and paths() leaves out
    // the folders that the settings name.
    try {
      part();
    } catch (const std::exception& error) {
      report_.item(std::string("the check could not read ") + what + ": " + error.what());
    }
  }

  // Reports the DOS path and the host path it maps to; false when the mapping
  // refuses it.
  bool mapped(const char* what, const std::string& dosPath) {
    // hostPath() is worked out before item() is called, so a refused path gives one line, not two.
    // Anything other than a Failure passes through to guarded().
    try {
      report_.item(std::string(what) + " " + visible(dosPath) + " -> " + files_.hostPath(dosPath));
      return true;
    } catch (const Failure&) {
      report_.item(std::string(what) + " " + visible(dosPath) + ": refused by the path mapping");
      return false;
    }
  }

  void commandLine(std::string_view commandTail) {
    const std::string text = commandTextOf(commandTail);
    report_.heading("Command line, as Morvel takes it: " + visible(text));
    // logPath_ is set only in this branch. Without a LOG: part it stays unset, and paths() then
    // says nothing of a log.
    if (auto paths = cutAtLog(text)) {
      controlPath_ = paths->controlPath;
      logPath_ = paths->logPath;
      logPathTraps(*logPath_);
    } else {
      // The whole text stands in for the control path, so that the later parts have a file to look
      // at.
      controlPath_ = trimBlanks(text);
      report_.item(
          "no LOG: part: Morvel shows its usage and reads nothing (morvel <control file> "
          "LOG:<log file>); the check goes on as for a run whose log is the null device");
    }
    // The form is asked for apart from the cut, because a line with a good LOG: part can still
    // hold "?" or "VER". Those two forms leave usageInstead_ false: the dry run gets their tail
    // unchanged, and ending() reports the banner.
    const CommandForm form = commandFormOf(text);
    form_ = form;
    usageInstead_ = form == CommandForm::NoLog;
    if (form == CommandForm::Usage) {
      report_.trap(0,
                   "the command line holds \"?\": Morvel shows its banner and usage and "
                   "reads nothing; instead: name the control file and the log without a ?");
    } else if (form == CommandForm::Version) {
      report_.trap(0,
                   "the command line holds \"VER\" (a folder called SERVER, say): Morvel shows "
                   "its banner and reads nothing; instead: run Morvel from a folder whose path "
                   "holds no VER in any letter case, with paths relative to it, or reach the "
                   "files through a link of another name");
    }
  }

  // The shell hands Morvel what follows LOG: as it stands.
  void logPathTraps(const std::string& logPath) {
    const std::string trimmed = trimBlanks(logPath);
    // Trimming takes blanks from the ends alone, so comparing sizes is enough: "LOG: run.log"
    // leaves " run.log", 8 characters against 7 once trimmed.
    if (!logPath.empty() && trimmed.size() != logPath.size()) {
      report_.trap(0, "the log path " + visible(logPath) +
                          " begins or ends with a blank, which Morvel keeps: it writes the log "
                          "under that name; instead: write the path right after LOG:, as LOG:" +
                          std::string(trimmed));
    }
    // logPath is already what follows the mark where the line was cut, so a mark found in it is a
    // further one: "LOG:a LOG:b" leaves "a LOG:b".
    if (contains(logPath, kLogMark)) {
      report_.trap(0, "the log path " + visible(logPath) +
                          " holds a second LOG:, which Morvel takes as part of the path; "
                          "instead: give LOG: once, as morvel <control file> LOG:<log file>");
    }
  }

  void controlFile() {
    report_.heading("Control file");
    // Each early return leaves read_ false. The dry run still goes ahead and shows what Morvel
    // makes of such a file.
    if (!mapped("control file", controlPath_)) return;
    const EntryState entry = files_.state(controlPath_);
    report_.item("  " + describe(entry));
    if (entry.kind != EntryState::File || entry.size < kShortestControlFile) return;
    const auto file = files_.openUntouched(controlPath_);
    // The settings are derived from the values just read, and read_ turns true only once both are
    // there, so paths() never works from half a reading. A failure in showValues() comes too late
    // to undo that.
    reading_ = readControlTraps(*file, report_);
    settings_ = settingsFrom(reading_.values);
    read_ = true;
    showValues();
  }

  void showValues() {
    report_.heading("Values, as Morvel reads them (\xFA is a blank, \xAF a tab)");
    // One index serves the keyword names, the lines and the values, so all three must keep the
    // order of ControlKeyword. A line of 0 means that the keyword was not found.
    for (std::size_t k = 0; k < kKeywordTexts.size(); ++k) {
      std::string name(keywordName(static_cast<ControlKeyword>(k)));
      name.resize(kNameColumn, ' ');
      const int line = reading_.lineOf[k];
      report_.item(
          name + (line == 0 ? "no line"
                            : "line " + std::to_string(line) + " " + visible(reading_.values[k])));
    }
    // The line above shows SUBMIT as written; this one shows the address, flags and attribute that
    // were split out of it.
    if (!reading_.values[kSubmit].empty()) {
      report_.item("SUBMIT gives the destination " + visible(settings_.submitAddress) +
                   ", the flags " + visible(settings_.submitFlags) + ", attribute extra " +
                   std::to_string(settings_.attributeExtra));
    }
    valuesUsable(reading_, report_);
  }

  void paths() {
    report_.heading("Paths, as Morvel maps them");
    if (read_ && !reading_.values[kMessages].empty()) {
      // A refused MESSAGES folder becomes a trap tied to its line in the control file. For the
      // master folder and the log, the line that mapped() writes is all.
      if (mapped("netmail folder", settings_.messagesDir)) {
        const EntryState folder = files_.state(settings_.messagesDir);
        report_.item("  " + describe(folder));
        warnIfOthersWrite(folder, "netmail folder", files_.hostPath(settings_.messagesDir),
                          "could put a message of their own where Morvel looks for the "
                          "compiler's, and replace what it writes");
      } else {
        report_.trap(reading_.lineOf[kMessages],
                     "the MESSAGES folder " + visible(settings_.messagesDir) +
                         " is refused by the path mapping (it holds * ? < > | \" or a byte "
                         "below 0x20, or a : past the drive letter)");
      }
    }
    // Morvel only wants a MASTER value; it never opens the folder.
    if (read_ && !reading_.values[kMaster].empty()) {
      mapped("master folder (never opened)", settings_.masterDir);
    }
    const std::string& current = files_.currentFolder();
    // The folder is looked up through the listing file's name and reported as the current folder,
    // which counts on that name having no folder part.
    const EntryState folder = files_.folderState(kListingFile);
    report_.item("current folder " + current + ": " + describe(folder));
    warnIfOthersWrite(folder, "current folder", current,
                      "could edit the control file in it, or hard-link a file of yours as "
                      "x.lax between Morvel's delete and the interpreter's >x.lax, which then "
                      "overwrites that file");
    // The log may be unset (no LOG: part) or empty (nothing after LOG:). mapped() stands last
    // because it writes to the report as it tests.
    if (logPath_ && !logPath_->empty() && mapped("log file", *logPath_)) {
      report_.item("  " + describe(files_.state(*logPath_)));
      warnIfOthersWrite(files_.folderState(*logPath_), "log's folder",
                        files_.hostFolderOf(*logPath_),
                        "could replace the log, or put a link in its place");
    }
    if (const auto interpreter = platform_.commandInterpreter()) {
      report_.item("COMSPEC names " + visible(*interpreter) +
                   ": Morvel starts it to list the netmail folder");
    }
  }

  // Whoever else can write such a folder can change what a run reads or
  // writes there; Morvel's care with links cannot stop all of it.
  void warnIfOthersWrite(const EntryState& folder, const char* what, const std::string& host,
                         const char* because) {
    // Written with item() and not trap(), whose count is what run() turns into kCheckWarns.
    if (!folder.othersMayWrite) return;
    report_.item("  warning: other users can write the " + std::string(what) + " " + host +
                 " (group or others may write, no sticky bit): they " + because +
                 "; let only the coordinator write it");
  }

  // Morvel's own run, on a file system that changes nothing.
  void dryRun(std::string_view commandTail) {
    // The recorded steps and file contents belong to this local object, so everything that looks
    // at them has to happen before dryRun() returns.
    DryRunPlatform dry(platform_);
    Console console(progress_);
    std::string tail(commandTail);
    // With the null device as its log, the run gets past the usage screen and shows what the rest
    // of the setup would do: "morvel.ctl" becomes "morvel.ctl LOG:" and the device's path.
    if (usageInstead_) tail += " LOG:" + std::string(nullDevicePath());
    Run run(dry, console, std::move(tail));
    // The steps and the screen are filled in by this call; nothing below has anything to report
    // before it.
    driver_(run);

    report_.heading("What a run would do, step by step (nothing is changed here)");
    showSteps(dry.files());
    // The item shows the reason, and unforeseen() is what makes run() return kCheckFails. The
    // general remark on I/O errors after the loop holds for every run, so it is an item alone.
    for (const std::string& what : dry.files().unforeseen()) {
      report_.item("cannot be foreseen: " + what);
      report_.unforeseen(what);
    }
    report_.item(
        "cannot be foreseen: an I/O error, or a disk that fills, at the moment a run writes");
    ending(run, console, dry.files());
  }

  void showSteps(const DryRunFileSystem& files) {
    const auto& steps = files.steps();
    // stepText() needs this for the Opened steps, which look through the whole list for a later
    // rewrite.
    steps_ = &steps;
    for (std::size_t i = 0; i < steps.size(); ++i) {
      // With 20 steps and none merged, 0 to 13 are shown; at 14 the line says 20 - 14 - 1 = 5
      // more, and i jumps to 19 so that the last step still appears. With 15 steps nothing is cut,
      // as the line would take the place of a single step.
      if (i == kShownSteps && steps.size() > kShownSteps + 1) {
        report_.item("... " + std::to_string(steps.size() - i - 1) + " more steps ...");
        i = steps.size() - 1;
      }
      // An empty message is recorded as opened and then removed. The pair is told in one line, and
      // the removal is skipped below.
      const bool emptied = steps[i].kind == Step::Opened && i + 1 < steps.size() &&
                           steps[i + 1].kind == Step::Removed && steps[i + 1].path == steps[i].path;
      report_.item(stepText(steps[i], emptied));
      if (emptied) ++i;
    }
    // A second pass over all the steps, so that traps are also found among those that the listing
    // left out.
    for (std::size_t i = 0; i < steps.size(); ++i) {
      const Step& step = steps[i];
      // The gap counts only right below an opened message. With messages 5000 and 20, the walk
      // opens 5000 and probes 4999 down to 21, which is 4979 numbers, so 5000 is called stray and
      // 20 is named as the next below it.
      if (step.kind == Step::Probed && step.count >= kStrayGap && i > 0 &&
          steps[i - 1].kind == Step::Opened) {
        const bool next = i + 1 < steps.size() && steps[i + 1].kind == Step::Opened;
        report_.trap(0, shownAs(steps[i - 1].path) +
                            " stands far above the others (the next below it: " +
                            (next ? numberIn(steps[i + 1].path) : std::string("none")) +
                            "): the walk would make " + std::to_string(step.count) +
                            " probes, each an empty file created and deleted");
      }
      if (step.kind == Step::LockHeld) {
        // The current folder is mapped from ".".
        std::string held = step.path;
        if (held.ends_with("/.") || held.ends_with("\\.")) held.resize(held.size() - 2);
        const std::string who = step.holder.empty() ? "" : " (" + step.holder + ")";
        report_.trap(0, "another run is under way: it holds the lock on " + held + who +
                            ", and a run now would wait for it, " +
                            std::to_string(kLockWaitSeconds) + " s at most");
      }
    }
  }

  // Needs steps_ to be set. emptied matters for Opened alone and must be true only when the next
  // step removes the same file.
  std::string stepText(const Step& step, bool emptied) {
    switch (step.kind) {
      case Step::Created:
        return "creates " + step.path + ", empty";
      case Step::Wrote:
        return "writes " + step.path + " (" + std::to_string(step.size) + " bytes)";
      case Step::Removed:
        return "deletes " + step.path;
      case Step::Probed:
        // A Probed step stands for a whole stretch of numbers, from path to lastPath. With a count
        // of 1 there is no range to show.
        if (step.count == 1)
          return shownAs(step.path) + ": no file; made as an empty probe and deleted";
        return "messages " + numberIn(step.path) + " to " + numberIn(step.lastPath) +
               ": no file (" + std::to_string(step.count) +
               " numbers); each made as an empty probe and deleted";
      case Step::Opened:
        if (emptied) return shownAs(step.path) + ": empty; deleted";
        return shownAs(step.path) + ": " + std::to_string(step.size) + " bytes, from " +
               visible(senderOf(step.path)) +
               (rewritten(step.path) ? ", the compiler's message" : "");
      case Step::Replaced:
        return "rewrites " + step.path + " (" + std::to_string(step.size) + " bytes)";
      case Step::Entry:
        return "writes the log entry into " + step.path + " at byte " +
               std::to_string(step.offset) + " (" + std::to_string(step.size) + " bytes)";
      case Step::LockHeld:
        return "finds the lock on " + step.path + " held by another run, and does not wait";
    }
    return {};
  }

  // Looks at the whole list, not just at what came before: a message is opened before it is
  // replaced, so the step that marks it as the compiler's lies further on.
  bool rewritten(const std::string& hostPath) const {
    return std::any_of(steps_->begin(), steps_->end(), [&](const Step& step) {
      return step.kind == Step::Replaced && step.path == hostPath;
    });
  }

  // Reads the file on disk by its host path. The dry run leaves that file alone, so this is the
  // sender before any rewrite. The read starts at byte 0 and is one name long, which counts on the
  // sender being the first header field. On failure "?" keeps the step's line in the report.
  static std::string senderOf(const std::string& hostPath) {
    try {
      return headerText(openUntouched(hostPath)->readAt(0, kNameWidth), HeaderField::fromUserName,
                        kNameWidth);
    } catch (const std::exception&) {
      return "?";
    }
  }

  // The verdict is how the run ended: its screen, and what its trap caught.
  void ending(const Run& run, const Console& console, const DryRunFileSystem& files) {
    // The screen is judged in a fixed order: the finished status, the fatal line, the alerts, and
    // last the form of the command line. Both sides are trimmed, so blanks around the texts make
    // no difference.
    const std::string status(trimBlanks(console.rowText(3)));
    const std::string alert(trimBlanks(console.rowText(2)));
    if (status == trimBlanks(kFinishedStatus)) {
      const std::string path =
          messagePath(run.context.settings.messagesDir, run.context.messageNumber);
      // The preview is built from the bytes that the dry run kept for the replaced file, since the
      // file on disk still holds the old message.
      for (const Step& step : files.steps()) {
        if (step.kind != Step::Replaced) continue;
        if (const auto bytes = files.bytesAt(step.path)) {
          // The DOS path the run names, and the file on disk.
          previewMessage(run.context, *bytes, path + " (" + step.path + ")", report_);
        }
      }
      // success_ is set nowhere else, so finish() gets an empty text for a run that ended in any
      // other way. The warnings that follow can still turn the result into kCheckWarns.
      success_ = "A run would rewrite message " + messageDigits(run.context.messageNumber) + " (" +
                 path + ").";
      submissionWarnings(run, files);
      return;
    }
    // The fatal line is searched for on every row, as its place is not fixed here. The status line
    // tells how far the run had come and so picks the advice, which is given before the failure
    // itself.
    for (int row = 1; row <= Console::kRows; ++row) {
      if (trimBlanks(console.rowText(row)) != trimBlanks(kFatalErrorLine)) continue;
      const std::string stage = stageOf(status, run);
      if (stage.starts_with("Rewriting")) nameWordsThatDoNotFit(run.context, reading_, report_);
      if (stage == trimBlanks(kReadingStatus)) controlFileAdvice(run);
      report_.fail("the fatal screen, under \"" + stage + "\": " +
                   (run.trapped.empty() ? "a value of the control file is missing" : run.trapped));
      return;
    }
    // From here on the run has neither finished nor stopped on the fatal screen. The alert about
    // the control file is compared by its beginning, so more text may follow it on the row.
    if (alert == trimBlanks(kNoMessageAlert)) {
      report_.fail("no message of the compiler: " + quotedScreenText(kNoMessageAlert));
    } else if (alert.starts_with(trimBlanks(kNoControlFileAlert))) {
      report_.fail("no usable control file: " + quotedScreenText(kNoControlFileAlert));
    } else if (form_ == CommandForm::Usage) {
      report_.fail("the command line holds \"?\": Morvel shows its banner and usage");
    } else if (form_ == CommandForm::Version) {
      report_.fail("the command line holds \"VER\": Morvel shows its banner");
    } else {
      report_.fail("Morvel would show its usage");
    }
  }

  // The status line as the run last wrote it: a shorter text leaves the end
  // of a longer one standing after it.
  static std::string stageOf(const std::string& row, const Run& run) {
    // Returns the known text in place of the row, which drops the leftover: "Done" written over
    // "Working" would stand as "Doneing". The rewriting status carries a number, so it is built
    // anew from the run's message number. An unknown row is returned as it is.
    for (const std::string_view status : {kReadingStatus, kUpdatingLogStatus}) {
      if (row.starts_with(trimBlanks(status))) return std::string(trimBlanks(status));
    }
    if (row.starts_with(kRewritingStatus)) {
      return trimBlanks(rewritingStatus(run.context.messageNumber));
    }
    return row;
  }

  // The touch opens the control file to append before it is read.
  void controlFileAdvice(const Run& run) {
    // The advice is given only if the file exists, cannot be written and is named in the error
    // that the run trapped; otherwise the cause lies elsewhere. An exception here costs the advice
    // alone, as ending() reports the failure either way.
    try {
      const std::string host = files_.hostPath(controlPath_);
      const EntryState entry = files_.state(controlPath_);
      if (entry.kind != EntryState::File || entry.writable || !contains(run.trapped, host)) return;
      report_.trap(0, "the control file " + host +
                          " cannot be written, and Morvel opens it to append before it reads it; "
                          "instead: " +
                          makeWritableCommand(host));
    } catch (const std::exception&) {
    }
  }

  // What a finished run would send that a coordinator would not want.
  void submissionWarnings(const Run& run, const DryRunFileSystem& files) {
    // Keeps the last replacement. The pointer leads into the list held by files, which outlives
    // this call.
    const Step* rewrite = nullptr;
    for (const Step& step : files.steps()) {
      if (step.kind == Step::Replaced) rewrite = &step;
    }
    if (!rewrite) return;
    const std::string number = messageDigits(run.context.messageNumber);
    if (run.context.messageNumber == 1) {
      report_.trap(0,
                   "the run would rewrite message 1, and crashmail never exports message 1 of a "
                   "*.msg folder (the first message is its own): the submission would stay "
                   "unsent; instead: keep message 1 of the netmail folder taken by another "
                   "message, so that the compiler's goes to 2 or above");
    }
    notASubmission(files, *rewrite, number);
    attachmentWarnings(run);
  }

  void notASubmission(const DryRunFileSystem& files, const Step& rewrite,
                      const std::string& number) {
    std::string original;
    // The two versions are compared here: the original comes from the disk by its host path, the
    // rewritten one from the dry run's memory. If the original cannot be read there is nothing to
    // compare, and no trap is set.
    try {
      original = openUntouched(rewrite.path)->readAt(0, HeaderField::size);
    } catch (const std::exception&) {
      return;
    }
    const std::string written = files.bytesAt(rewrite.path).value_or(std::string());
    std::vector<std::string> reasons;
    // The attribute word is a set of bits, so the mask tests this one whatever else is set.
    if (!(headerWord(original, HeaderField::attribute) & kFileAttached)) {
      reasons.emplace_back("it is not marked file-attached");
    }
    // SUBMIT's net and node as the run's own header holds them.
    const auto netNode = [](const std::string& bytes) {
      return std::to_string(headerWord(bytes, HeaderField::destNet)) + "/" +
             std::to_string(headerWord(bytes, HeaderField::destNode));
    };
    // Compares the texts "net/node", such as "280/1", which then also serve in the message. Zone
    // and point are not looked at.
    if (netNode(original) != netNode(written)) {
      reasons.push_back("it is addressed to net/node " + netNode(original) + ", not to SUBMIT's " +
                        netNode(written));
    }
    // The walk goes downwards, so an opened message other than the rewritten one has a higher
    // number. Its sender must be exactly "Morvel", and the first such message is enough.
    for (const Step& step : files.steps()) {
      if (step.kind != Step::Opened || step.path == rewrite.path) continue;
      if (senderOf(step.path) == "Morvel") {
        reasons.push_back(shownAs(step.path) +
                          " above it carries Morvel's header already: a run has rewritten this "
                          "submission before");
        break;
      }
    }
    if (reasons.empty()) return;
    std::string why;
    // All reasons go into one trap, parted by "; ".
    for (const std::string& reason : reasons) why += (why.empty() ? "" : "; ") + reason;
    report_.trap(
        0, "message " + number +
               ", which the run would rewrite, does not look like the "
               "compiler's submission: " +
               why + ". It is from " +
               visible(headerText(original, HeaderField::fromUserName, kNameWidth)) + " to " +
               visible(headerText(original, HeaderField::toUserName, kNameWidth)) + ", subject " +
               visible(headerText(original, HeaderField::subject, kSubjectWidth)) + ", dated " +
               visible(headerText(original, HeaderField::dateTime, kDateWidth)) +
               ", and the run would turn it into a file-attach to the SUBMIT address; "
               "instead: run Morvel only right after the compiler has submitted");
  }

  // The mailer sends the files that the subject names; one that is not there
  // goes missing without a word, and a kill-sent message leaves nothing to
  // send again.
  void attachmentWarnings(const Run& run) {
    const std::string_view subject = run.context.subject;
    std::string missing;
    std::size_t at = 0;
    bool named = false;
    // Names are parted by blanks. In "a.seg  b.seg" the first runs from 0 to 5; the search then
    // skips to 7, finds no further blank, and min() turns npos into the size, 12. A subject that
    // is empty or all blanks never enters the loop, so named stays false.
    while ((at = subject.find_first_not_of(' ', at)) != std::string_view::npos) {
      const std::size_t end = std::min(subject.find(' ', at), subject.size());
      const std::string name(subject.substr(at, end - at));
      at = end;
      named = true;
      // A DOS path sets its own trap inside attachmentProblem() and comes back as no problem, so
      // missing gathers only names that were looked up as paths of this system.
      if (const std::string problem = attachmentProblem(name); !problem.empty()) {
        missing += (missing.empty() ? "" : ", ") + problem;
      }
    }
    if (!named) {
      report_.trap(0,
                   "the subject names no file, so the mailer would send the netmail without "
                   "the segment; instead: let the compiler submit the segment file it makes");
    } else if (!missing.empty()) {
      report_.trap(0, "the subject names " + missing +
                          ": the mailer would send the netmail without the segment, and the "
                          "kill-sent message leaves nothing to send again; instead: make sure "
                          "the compiler's segment file stands there (OUTFILE, and the folder "
                          "the compiler writes to), and run Morvel where the compiler runs");
    }
  }

  // Why the mailer could not send the file a subject's name stands for;
  // nothing where it could.
  std::string attachmentProblem(const std::string& name) {
    // The name is resolved as the mailer would do it, from the current folder, and not by Morvel's
    // DOS mapping. No result means a name that the mailer would have to map first.
    const auto path = mailerPath(files_.currentFolder(), name);
    if (!path) {
      // Stands unless the whole text below can be built: when the mapping or the lookup throws,
      // the assignment does not happen.
      std::string found = "refuses it";
      try {
        found = "finds " + files_.hostPath(name) + ": " + describe(files_.state(name));
      } catch (const std::exception&) {
      }
      report_.trap(0, "the subject names " + visible(name) +
                          ", a DOS path: the mailer must map it itself (binkd's ftrans) to find "
                          "the segment file; Morvel's own mapping " +
                          found +
                          "; instead: have the mailer map such paths, or the compiler write a "
                          "path of this system");
      return {};
    }
    try {
      // The first reason that applies is the one reported, so being readable is asked only of a
      // regular file. A lookup that fails counts as a problem too, since the file could not be
      // confirmed.
      const EntryState entry = entryState(*path);
      if (entry.kind == EntryState::Missing) return *path + ", which does not exist";
      if (entry.kind != EntryState::File) return *path + ", which is not a regular file";
      if (!entry.readable) return *path + ", which this user cannot read";
    } catch (const std::exception& error) {
      return *path + ", which cannot be looked up (" + error.what() + ")";
    }
    return {};
  }

  Platform& platform_;
  FileSystem& files_;
  CheckReport& report_;
  RunDriver driver_;
  ConsoleObserver* progress_;
  // Points into the dry run's own list: set by showSteps() and valid only until dryRun() returns.
  const std::vector<Step>* steps_ = nullptr;
  std::string controlPath_;
  // Unset means no LOG: part; an empty text means that nothing follows it.
  std::optional<std::string> logPath_;
  ControlReading reading_;
  ControlSettings settings_;
  // True once reading_ and settings_ are both filled; until then their values mean nothing.
  bool read_ = false;
  bool usageInstead_ = false;
  CommandForm form_ = CommandForm::Paths;
  std::string success_;
};

}  // namespace

// Returns kCheckFinishes, kCheckWarns or kCheckFails. The caller's driver carries out the run, and
// progress goes to the Console as its observer.
int checkSetup(Platform& platform, std::string_view commandTail, CheckReport& report,
               RunDriver driver, ConsoleObserver* progress) {
  return SetupCheck(platform, report, driver, progress).run(commandTail);
}

}  // namespace morvel
