#include "platform/MailerPath.h"

#include "dos/DosPath.h"

namespace morvel {

std::optional<std::string> mailerPath(const std::string& currentFolder, std::string_view name) {
  const bool fromRoot = !name.empty() && isDosSeparator(name.front());
  // A drive's own current folder is the system's to know.
  if (hasDriveLetter(name) || fromRoot) return std::string(name);
  const bool separated = !currentFolder.empty() && isDosSeparator(currentFolder.back());
  return currentFolder + (separated ? "" : "\\") + std::string(name);
}

std::string makeWritableCommand(const std::string& hostPath) {
  return "attrib -r \"" + hostPath + "\"";
}

}  // namespace morvel
