#include "netmail/MessageLocator.h"

#include "platform/Failure.h"
#include "report/Failures.h"
#include "run/MessagePath.h"
#include "run/Run.h"
#include "text/TextReader.h"

namespace morvel {

std::string subjectOf(std::string_view messageStart) {
  std::string subject;
  for (std::size_t offset = kSubjectOffset;; ++offset) {
    if (offset > kLastSubjectOffset) throw Failure("subject does not end");
    if (offset >= messageStart.size() || messageStart[offset] == '\0') return subject;
    subject += messageStart[offset];
  }
}

bool writtenByCompiler(TextReader& reader) {
  return reader.lineHolds("MAKENL");
}

void locateCompilerMessage(Run& run) {
  FileSystem& files = run.platform.files();
  RunContext& context = run.context;
  while (context.messageNumber > 0) {
    const std::string path = messagePath(context.settings.messagesDir, context.messageNumber);
    touchFile(files, path);
    InputFile file = files.openForReading(path);
    if (file.length() == 0) {
      file.close();
      files.remove(path);
      context.messageNumber -= 1;
      continue;
    }
    TextReader reader(file);
    const bool fromCompiler = writtenByCompiler(reader);
    file.close();
    if (!fromCompiler) {
      context.messageNumber -= 1;
      continue;
    }
    InputFile message = files.openForReading(path);
    context.subject = subjectOf(message.readAt(0, kLastSubjectOffset + 1));
    message.close();
    return;
  }
  failNoMessage(run);
}

}  // namespace morvel
