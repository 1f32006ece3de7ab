/*
 * Counts context.messageNumber down from the scan's result until a message's first line shows the
 * compiler's mark. The number stays in the context as the result, next to the subject, and reaches
 * 0 when there is no such message.
 */
#include "netmail/MessageLocator.h"

#include "dos/MessageName.h"
#include "report/Failures.h"
#include "report/Screens.h"
#include "run/Run.h"
#include "text/Failure.h"
#include "text/TextReader.h"

namespace morvel {

std::string subjectOf(std::string_view messageStart) {
  std::string subject;
  for (std::size_t offset = HeaderField::subject;; ++offset) {
    // Offset 32,766 itself is still allowed: 32,766 bytes without a NUL give a subject, 32,767
    // throw.
    if (offset > kLastSubjectOffset) throw Failure("subject does not end");
    if (offset >= messageStart.size() || messageStart[offset] == '\0') return subject;
    subject += messageStart[offset];
  }
}

bool writtenByCompiler(TextReader& reader) {
  return reader.lineHolds("MAKENL");
}

namespace {

// Down from the highest number to the compiler's message; false where none is.
bool walkDown(Run& run) {
  RunContext& context = run.context;
  const auto folder = run.platform.files().folderAt(context.settings.messagesDir);
  WalkOnStatusLine walk(run, kReadingStatus);
  while (context.messageNumber > 0) {
    walk.at(context.messageNumber);
    Folder::Entry entry = folder->touchAndOpen(messageFileName(context.messageNumber));
    if (entry.file->length() == 0) {
      // Closed first, since some systems refuse to delete an open file. The entry's own name is
      // used because its spelling on disk may differ.
      entry.file->close();
      folder->remove(entry.name);
      context.messageNumber -= 1;
      continue;
    }
    TextReader reader(*entry.file);
    const bool fromCompiler = writtenByCompiler(reader);
    if (!fromCompiler) {
      entry.file->close();
      context.messageNumber -= 1;
      continue;
    }
    // Reads from offset 0 again, wherever the search for the mark stopped.
    context.subject = subjectOf(entry.file->readAt(0, kLastSubjectOffset + 1));
    entry.file->close();
    return true;
  }
  return false;
}

}  // namespace

void locateCompilerMessage(Run& run) {
  // The walk's status is back before the alert clears the screen.
  if (!walkDown(run)) failNoMessage(run);
}

}  // namespace morvel
