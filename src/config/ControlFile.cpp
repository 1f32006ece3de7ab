#include "config/ControlFile.h"

#include <string>
#include <string_view>

#include "report/Failures.h"
#include "report/Screens.h"
#include "run/Run.h"
#include "text/Text.h"

namespace morvel {
namespace {

struct Values {
  std::string outFile;
  std::string submit;
  std::string netAddress;
  std::string masterDir;
  std::string messagesDir;
};

struct Keyword {
  std::string_view text;  // ends with its blank, which is cut off with it
  std::string Values::*field;
};

// Tested in this order; the first found anywhere in a line decides.
constexpr Keyword kKeywords[] = {
    {"OUTFILE ", &Values::outFile},       {"SUBMIT ", &Values::submit},
    {"NETADDRESS ", &Values::netAddress}, {"MASTER ", &Values::masterDir},
    {"MESSAGES ", &Values::messagesDir},
};

void endWithBackslash(std::string& folder) {
  if (folder.back() != '\\') folder += '\\';
}

}  // namespace

std::optional<ControlSettings> readControlSettings(TextReader& reader) {
  Values values;
  while (!reader.atTextEnd()) {
    const std::string line = reader.readTextLine();
    const std::string upper = upperCased(line);
    for (const Keyword& keyword : kKeywords) {
      if (!contains(upper, keyword.text)) continue;
      // The cut counts from the start of the line, wherever the keyword stood.
      const std::string_view rest =
          std::string_view(line).substr(std::min(line.size(), keyword.text.size()));
      values.*keyword.field = std::string(trimLeadingBlanks(rest));
      break;
    }
  }
  if (values.outFile.empty() || values.submit.empty() || values.netAddress.empty() ||
      values.masterDir.empty() || values.messagesDir.empty()) {
    return std::nullopt;
  }

  ControlSettings settings;
  settings.outFile = values.outFile;
  settings.netAddress = values.netAddress;
  settings.masterDir = values.masterDir;
  settings.messagesDir = values.messagesDir;
  endWithBackslash(settings.masterDir);
  endWithBackslash(settings.messagesDir);

  const std::string_view submit = trimTrailingBlanks(values.submit);
  const auto blank = submit.find(' ');
  settings.submitAddress = std::string(submit.substr(0, blank));
  if (blank != std::string_view::npos) {
    settings.submitFlags = upperCased(trimLeadingBlanks(submit.substr(blank + 1)));
  }
  if (contains(settings.submitFlags, "CRASH")) settings.attributeExtra += 2;
  if (contains(settings.submitFlags, "HOLD")) settings.attributeExtra += 512;
  return settings;
}

void readControlFile(Run& run) {
  FileSystem& files = run.platform.files();
  const std::string& path = run.context.controlPath;
  touchFile(files, path);
  {
    InputFile file = files.openForReading(path);
    const auto length = file.length();
    file.close();
    if (length < 2) failNoControlFile(run);
  }
  InputFile file = files.openForReading(path);
  TextReader reader(file);
  auto settings = readControlSettings(reader);
  file.close();
  if (!settings) failFatal(run);
  run.context.settings = std::move(*settings);
}

}  // namespace morvel
