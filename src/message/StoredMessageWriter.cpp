/*
 * Puts the rewritten message together in memory from the run's context, then replaces the file
 * whose number the folder scan found. The netmail folder's lock, taken by that scan, is released
 * after the replacement, so the folder stays reserved from listing to rewrite.
 */
#include "message/StoredMessageWriter.h"

#include "dos/MessageName.h"
#include "message/MessageHeader.h"
#include "run/Run.h"

namespace morvel {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr char kKludge = '\x01';

}  // namespace

std::string storedMessageBytes(const RunContext& context) {
  const MessageHeader header = buildHeader(context);
  std::string bytes(header.begin(), header.end());
  bytes += kLineEnd;
  auto kludge = [&](std::string_view text) {
    bytes += kKludge;
    bytes += text;
    bytes += kLineEnd;
  };
  const FidoAddress& origin = context.origin;
  const FidoAddress& destination = context.destination;
  if (!origin.point.empty()) kludge("FMPT " + origin.point);
  if (!destination.point.empty()) kludge("TOPT " + destination.point);
  // Zones are compared as text, so "2" and "02" count as different and add this line. The
  // destination comes first, and both addresses appear in full, points included.
  if (destination.zone != origin.zone) kludge("INTL " + destination.text + " " + origin.text);
  kludge("PID: Morvel Ver " + context.versionText);
  return bytes;
}

void writeStoredMessage(Run& run) {
  const RunContext& context = run.context;
  // Built in full first: a word that does not fit ends the run before any file is touched.
  const std::string bytes = storedMessageBytes(context);
  run.platform.files().replace(messagePath(context.settings.messagesDir, context.messageNumber),
                               bytes);
  run.netmailLock.release();
}

}  // namespace morvel
