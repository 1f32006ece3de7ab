/*
 * Foresees which message in the netmail folder a run would pick, without writing to the folder. It
 * checks the conditions in turn (listing command, interpreter, folder), takes the highest number
 * from a listing, and then goes down number by number until it meets the compiler's message or
 * something that would end the run. The report keeps the first failure it is given, so the order
 * of these checks decides the verdict. Steps are collected during the walk and shown together when
 * it ends.
 */
#include "check/NetmailWalk.h"

#include <stdexcept>
#include <vector>

#include "dos/Failure.h"
#include "dos/MessageName.h"
#include "message/MessageHeader.h"
#include "netmail/FolderScan.h"
#include "netmail/MessageLocator.h"
#include "platform/CommandInterpreter.h"
#include "platform/DirListing.h"
#include "report/Failures.h"
#include "text/TextReader.h"

namespace morvel {
namespace {

// Enough of a long walk to see its shape.
constexpr std::size_t kShownSteps = 12;
// A gap of missing numbers this long below a message is worth a word: a stray
// high number makes the walk probe each one.
constexpr float kStrayGap = 1000;

std::string digits(float number) {
  return messageDigits(number);
}

std::string fieldText(std::string_view bytes, std::size_t offset, std::size_t width) {
  if (offset >= bytes.size()) return {};
  const std::string_view field = bytes.substr(offset, width);
  return std::string(field.substr(0, field.find('\0')));
}

// One object serves one walk: the probe count and the stray message are not reset. It keeps
// references to the file system, the folder's path and the report, which must outlive it. In the
// number fields 0 means none, which works because the walk ends before reaching 0.
class Walk {
 public:
  Walk(FileSystem& files, const std::string& messagesDir, bool folderWritable, CheckReport& report)
      : files_(files),
        messagesDir_(messagesDir),
        folderWritable_(folderWritable),
        report_(report) {}

  std::optional<CompilerMessage> from(float highest) {
    for (float number = highest; number > 0; number -= 1) {
      // A found message is returned even when visit has also recorded a failure, so the caller can
      // still show it.
      if (auto found = visit(number)) {
        flushMissing();
        showSteps();
        reportStray();
        return found;
      }
      if (stopped_) break;
    }
    // A gap that runs down to number 1 has no message below it to close it, so it is closed here.
    flushMissing();
    showSteps();
    reportStray();
    // After a stop the walk has not seen the lower numbers, and the reason for the stop is already
    // recorded.
    if (!stopped_) {
      report_.fail("no message of the compiler: " + quotedScreenText(kNoMessageAlert));
    }
    return std::nullopt;
  }

 private:
  // The tests go from what the directory tells to what needs the file's content, and the file is
  // opened only once it is known to be regular, writable and not empty. An empty result means "go
  // on" unless stop was called.
  std::optional<CompilerMessage> visit(float number) {
    const std::string path = messagePath(messagesDir_, number);
    const EntryState entry = files_.state(path);
    if (entry.kind == EntryState::Missing) {
      ++probes_;
      // The walk goes downward, so the first missing number is the top of the gap and each further
      // one moves its lower end.
      if (missingFrom_ == 0) missingFrom_ = number;
      missingTo_ = number;
      // Probing a missing number creates a file, so in a folder that cannot be written the first
      // gap ends the run.
      if (!folderWritable_) {
        stop("message " + digits(number) + " would be probed in a folder that cannot be written");
      }
      return std::nullopt;
    }
    // Must come before the steps below, to keep them in the walk's order, and before the next
    // line, because closing the gap is what may set stray_. With messages 5000 and 12, stray_
    // becomes 5000 here and strayNext_ then becomes 12.
    flushMissing();
    if (stray_ != 0 && strayNext_ == 0) strayNext_ = number;
    if (entry.kind != EntryState::File) {
      step(digits(number) + ": not a regular file; Morvel's probe fails on it");
      stop("message " + digits(number) + " is not a regular file");
      return std::nullopt;
    }
    if (!entry.writable) {
      step(digits(number) + ": cannot be written; Morvel's probe opens it for appending");
      stop("message " + digits(number) + " cannot be written (Morvel opens it to append)");
      return std::nullopt;
    }
    if (entry.size == 0) {
      step(digits(number) + ": empty; Morvel would delete it");
      // An empty file that can be deleted is no obstacle: the walk goes on with the next lower
      // number.
      if (!entry.removable) stop("message " + digits(number) + " is empty and cannot be deleted");
      return std::nullopt;
    }
    const auto file = files_.openUntouched(path);
    TextReader reader(*file);
    // Empty files were dealt with above, so a text that ends at once here begins with the end mark
    // 0x1A.
    if (reader.atTextEnd()) {
      step(digits(number) + ": begins with 0x1A, so it has no first line");
      stop("message " + digits(number) + " begins with 0x1A: it has no first line");
      return std::nullopt;
    }
    // One read covers the header's sender field and the longest stretch in which the subject may
    // end.
    const std::string start = file->readAt(0, kLastSubjectOffset + 1);
    const std::string sender = fieldText(start, HeaderField::fromUserName, 36);
    if (!writtenByCompiler(reader)) {
      step(digits(number) + ": from " + visible(sender) + ", not the compiler's");
      return std::nullopt;
    }
    CompilerMessage message{number, path, sender, {}};
    try {
      message.subject = subjectOf(start);
    } catch (const Failure&) {
      step(digits(number) + ": the compiler's, but its subject never ends");
      stop("the subject of message " + digits(number) + " does not end by offset 32,766");
      return std::nullopt;
    }
    step(digits(number) + ": from " + visible(sender) + ", the compiler's message");
    // The message is found but could not be replaced, so the failure is recorded and the message
    // still returned. Removability is tested only in a writable folder; the caller reports a
    // folder that cannot be written.
    if (entry.fixed || (folderWritable_ && !entry.removable)) {
      // Nothing written yet: the rename over it is what fails, on the fatal screen.
      stop("message " + digits(number) +
           (entry.fixed ? " is append-only or immutable, so the rewrite cannot replace it"
                        : " is another user's in a sticky folder, so the rewrite cannot replace "
                          "it"));
    }
    return message;
  }

  // Turns the current gap, if there is one, into a single step, however many numbers it spans.
  void flushMissing() {
    if (missingFrom_ == 0) return;
    const std::string numbers = missingFrom_ == missingTo_
                                    ? digits(missingFrom_)
                                    : digits(missingFrom_) + " to " + digits(missingTo_);
    step(numbers + ": no file; Morvel would create each as an empty probe and delete it");
    // Both ends count: 4999 down to 13 is 4987 numbers. Only the first gap of at least kStrayGap
    // marks a stray message, the one just above it.
    const float gap = missingFrom_ - missingTo_ + 1;
    if (gap >= kStrayGap && stray_ == 0) {
      stray_ = missingFrom_ + 1;
    }
    missingFrom_ = 0;
  }

  // Called when the walk has ended, since only then are the probe count complete and the next
  // lower message known. The count covers all gaps, not just the long one.
  void reportStray() {
    if (stray_ == 0) return;
    const std::string next = strayNext_ == 0 ? "none" : digits(strayNext_);
    report_.trap(0, "message " + digits(stray_) +
                        " stands far above the others (the next below it: " + next +
                        "): the walk would make " + digits(probes_) +
                        " probes, each an empty file created and deleted");
  }

  void step(std::string text) { steps_.push_back(std::move(text)); }

  void stop(const std::string& reason) {
    report_.fail(reason);
    stopped_ = true;
  }

  void showSteps() {
    for (std::size_t i = 0; i < steps_.size(); ++i) {
      // With 20 steps the first 12 are shown, then "7 more steps", then the last, which tells how
      // the walk ended. Thirteen steps are shown in full, as there would be nothing between the
      // twelfth and the last to leave out.
      if (i == kShownSteps && steps_.size() > kShownSteps + 1) {
        report_.item("... " + std::to_string(steps_.size() - i - 1) + " more steps ...");
        i = steps_.size() - 1;
      }
      report_.item("message " + steps_[i]);
    }
    steps_.clear();
  }

  FileSystem& files_;
  const std::string& messagesDir_;
  bool folderWritable_;
  CheckReport& report_;
  std::vector<std::string> steps_;
  float missingFrom_ = 0;
  float missingTo_ = 0;
  float probes_ = 0;
  float stray_ = 0;      // the message above the first long gap
  float strayNext_ = 0;  // and the one below it
  bool stopped_ = false;
};

}  // namespace

// Returns the message the run would rewrite, or nothing when it would find none or end first. A
// returned message does not mean success: the report may hold a failure as well.
std::optional<CompilerMessage> walkNetmailFolder(Platform& platform, const std::string& messagesDir,
                                                 CheckReport& report) {
  FileSystem& files = platform.files();
  report.heading("Netmail folder");
  const std::string command = listingCommand(messagesDir);
  // The length is tested before the command is offered for refusal, so a folder name that is too
  // long gets its own reason.
  if (command.size() > kLongestCommand) {
    report.item("the listing command has " + std::to_string(command.size()) +
                " bytes; the interpreter takes at most " + std::to_string(kLongestCommand));
    report.fail("the MESSAGES folder is too long for the listing command");
    return std::nullopt;
  }
  try {
    refuseCommand(platform, command);
  } catch (const Failure&) {
    report.item("the listing command " + visible(command) + " is refused");
    report.fail("the listing command for the MESSAGES folder is refused");
    return std::nullopt;
  }
  // Without an interpreter the walk relies on the built-in listing alone. With one that can be
  // started the check goes on as well, but marks the outcome as unforeseen, since that program's
  // listing decides it.
  if (const auto interpreter = platform.commandInterpreter()) {
    if (!platform.canStart(*interpreter)) {
      report.item("COMSPEC names " + visible(*interpreter) +
                  ": not a program Morvel can start (missing, a folder, or not executable)");
      report.fail("COMSPEC names nothing Morvel can start (the fatal screen)");
      return std::nullopt;
    }
    report.trap(0, "COMSPEC names " + visible(*interpreter) +
                       ": Morvel starts it to list the folder, so it must be a program Morvel can "
                       "start; this check cannot know what that program lists, and reads the "
                       "folder as the built-in DIR would list it");
    report.unforeseen("what COMSPEC's " + visible(*interpreter) + " lists decides it");
  }

  const EntryState folder = files.state(messagesDir);
  if (folder.kind == EntryState::Missing) {
    report.item("the folder does not exist");
    report.fail("no netmail folder: " + quotedScreenText(kNoMessageAlert));
    return std::nullopt;
  }
  // Morvel opens it as a folder to lock it, which fails on anything else.
  if (folder.kind != EntryState::Folder) {
    report.item("this is not a folder");
    report.fail("the netmail folder is not a folder (the fatal screen)");
    return std::nullopt;
  }
  if (!folder.readable) {
    report.item("the folder cannot be read, so it cannot be listed");
    report.fail("the netmail folder cannot be read (the fatal screen)");
    return std::nullopt;
  }

  // The listing is made as text and read back for its numbers, so the walk starts from what the
  // listing shows rather than from a separate search of the folder.
  const std::string listing = dirListing(files, messagesDir, "*.MSG");
  MemorySource source(listing);
  TextReader reader(source);
  const float highest = highestListedNumber(reader, 0);
  if (highest == 0) {
    report.item("no message number in the listing");
    report.fail("no message number: " + quotedScreenText(kNoMessageAlert));
    return std::nullopt;
  }
  report.item("highest message number: " + digits(highest));
  Walk walk(files, messagesDir, folder.writable, report);
  auto found = walk.from(highest);
  // Reached when no missing number lay above the message, since a gap would already have stopped
  // the walk in such a folder. If the walk recorded a failure of its own, that one stays the
  // verdict.
  if (found && !folder.writable) {
    report.fail("the netmail folder cannot be written (the rewrite goes beside)");
  }
  return found;
}

}  // namespace morvel
