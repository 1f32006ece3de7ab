#include "report/Log.h"

#include <string>

#include "report/Screens.h"
#include "run/Run.h"
#include "text/Text.h"

namespace morvel {
namespace {

constexpr std::uint64_t kMarkWindow = 128;

}  // namespace

void lockLog(Run& run, const LockWait& wait) {
  try {
    run.log = run.platform.files().openForUpdate(run.context.logPath, wait);
  } catch (const LockWaitOver&) {
    throw;
  } catch (const std::exception&) {
    // A log that cannot be opened fails where the entry is written, after
    // the rewrite, as it always has: its entry is all that it would lose.
  }
}

void appendLogLines(Run& run, std::initializer_list<std::string_view> lines,
                    std::string_view status) {
  if (!run.log) {
    WaitOnStatusLine wait(run, status);
    LockWait lockWait = wait.lockWait();
    if (status.empty()) lockWait.notice = nullptr;
    run.log = run.platform.files().openForUpdate(run.context.logPath, lockWait);
    wait.over();
  }
  const std::unique_ptr<UpdateFile> log = std::move(run.log);
  const std::uint64_t length = log->length();
  std::uint64_t position = length;
  if (length > 0) {
    const std::uint64_t from = length > kMarkWindow ? length - kMarkWindow : 0;
    const std::string tail = log->readAt(from, static_cast<std::size_t>(length - from));
    const auto mark = tail.find(kTextEnd);
    if (mark != std::string::npos) position = from + mark;
  }
  std::string entry;
  for (std::string_view line : lines) {
    entry += line;
    entry += "\r\n";
  }
  log->writeAndClose(position, entry);
}

void updateLog(Run& run) {
  appendLogLines(run, {"Morvel created Y2K message without error", ""}, kUpdatingLogStatus);
}

}  // namespace morvel
