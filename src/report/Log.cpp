#include "report/Log.h"

#include <string>

#include "report/Screens.h"
#include "run/Run.h"

namespace morvel {
namespace {

constexpr std::uint64_t kMarkWindow = 128;
constexpr char kTextEnd = 0x1A;

}  // namespace

void appendLogLines(Run& run, std::initializer_list<std::string_view> lines,
                    std::string_view status) {
  WaitOnStatusLine wait(run, status);
  const auto log = run.platform.files().openForUpdate(
      run.context.logPath, status.empty() ? WaitNotice() : wait.notice());
  wait.over();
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
