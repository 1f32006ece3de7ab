#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace morvel {

// The file that a name in a message's subject stands for, as a mailer on this
// system takes it: a path of this system's own, relative to the current
// folder. Nothing where the name is in a form the mailer must map itself (on
// Linux a DOS path, with a drive letter or backslashes).
std::optional<std::string> mailerPath(const std::string& currentFolder, std::string_view name);

// The command that lets this user write the file at `hostPath`.
std::string makeWritableCommand(const std::string& hostPath);

}  // namespace morvel
