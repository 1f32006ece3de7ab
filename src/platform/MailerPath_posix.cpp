/*
 * Maps a name from a message's subject to a host path by its form alone, without asking the disk.
 */
#include "platform/MailerPath.h"

#include "dos/DosPath.h"

namespace morvel {

std::optional<std::string> mailerPath(const std::string& currentFolder, std::string_view name) {
  if (hasDriveLetter(name) || name.find('\\') != std::string_view::npos) return std::nullopt;
  if (name.starts_with('/')) return std::string(name);
  // The root folder adds no second slash: / and a.txt give /a.txt.
  return (currentFolder == "/" ? "" : currentFolder) + "/" + std::string(name);
}

std::string makeWritableCommand(const std::string& hostPath) {
  return "chmod u+w " + hostPath;
}

}  // namespace morvel
