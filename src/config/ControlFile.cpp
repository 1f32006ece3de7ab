#include "config/ControlFile.h"

#include <algorithm>

#include "report/Failures.h"
#include "report/Screens.h"
#include "run/Run.h"
#include "text/Text.h"

namespace morvel {
namespace {

void endWithBackslash(std::string& folder) {
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
}

}  // namespace

std::string_view withoutComment(std::string_view line) {
  return line.substr(0, line.find(kCommentMark));
}

std::optional<KeywordMatch> matchKeyword(std::string_view line) {
  const std::string_view text = withoutComment(line);
  const auto start = text.find_first_not_of(kBlankOrTab);
  if (start == std::string_view::npos) return std::nullopt;
  const std::string_view rest = text.substr(start);
  for (std::size_t keyword = 0; keyword < kKeywordTexts.size(); ++keyword) {
    const std::string_view keywordText = kKeywordTexts[keyword];
    // The keyword text includes its blank, so "MESSAGES" at a line end or before a tab fails here.
    // A line shorter than the keyword simply compares unequal.
    if (upperCased(rest.substr(0, keywordText.size())) != keywordText) continue;
    std::string_view value = trimLeadingBlanks(rest.substr(keywordText.size()));
    // With only blanks and tabs left, find_last_not_of gives npos and npos + 1 wraps to 0, so the
    // value is empty, yet it still replaces an earlier one.
    value = value.substr(0, value.find_last_not_of(kBlankOrTab) + 1);
    return KeywordMatch{static_cast<ControlKeyword>(keyword), start, std::string(value)};
  }
  return std::nullopt;
}

bool allPresent(const ControlValues& values) {
  return std::none_of(values.begin(), values.end(),
                      [](const std::string& value) { return value.empty(); });
}

ControlSettings settingsFrom(const ControlValues& values) {
  ControlSettings settings;
  settings.outFile = values[kOutFile];
  settings.netAddress = values[kNetAddress];
  settings.masterDir = values[kMaster];
  settings.messagesDir = values[kMessages];
  endWithBackslash(settings.masterDir);
  endWithBackslash(settings.messagesDir);

  const std::string_view submit = trimTrailingBlanks(values[kSubmit]);
  const auto blank = submit.find(' ');
  settings.submitAddress = std::string(submit.substr(0, blank));
  if (blank != std::string_view::npos) {
    settings.submitFlags = upperCased(trimLeadingBlanks(submit.substr(blank + 1)));
  }
  for (const SubmitFlag& flag : kSubmitFlags) {
    if (contains(settings.submitFlags, flag.word)) {
      settings.attributeExtra = static_cast<std::int16_t>(settings.attributeExtra + flag.bit);
    }
  }
  return settings;
}

ControlValues readControlValues(ByteSource& bytes, const ControlLineSeen& seen) {
  TextReader reader(bytes, kControlLineEnds);
  ControlValues values;
  while (!reader.atTextEnd()) {
    const std::string line = reader.readTextLine();
    auto match = matchKeyword(line);
    if (seen) seen(line, match);
    if (match) values[match->keyword] = std::move(match->value);
  }
  return values;
}

std::optional<ControlSettings> readControlSettings(ByteSource& bytes) {
  const ControlValues values = readControlValues(bytes);
  if (!allPresent(values)) return std::nullopt;
  return settingsFrom(values);
}

void readControlFile(Run& run) {
  FileSystem& files = run.platform.files();
  const std::string& path = run.context.controlPath;
  touchFile(files, path);
  {
    const auto file = files.openForReading(path);
    const auto length = file->length();
    file->close();
    if (length < kShortestControlFile) failNoControlFile(run);
  }
  const auto file = files.openForReading(path);
  auto settings = readControlSettings(*file);
  file->close();
  if (!settings) failFatal(run);
  run.context.settings = std::move(*settings);
}

}  // namespace morvel
