#include "check/ControlTraps.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "message/SplitAddress.h"
#include "text/Text.h"

namespace morvel {
namespace {

constexpr std::size_t kShortestAbbreviation = 3;

std::string named(ControlKeyword keyword) {
  return std::string(keywordName(keyword));
}

bool isBlankOrTab(char c) {
  return c == ' ' || c == '\t';
}

// Where a comment begins in a value: a ";" at its start or after a blank or tab.
std::optional<std::size_t> commentIn(std::string_view value) {
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == ';' && (i == 0 || isBlankOrTab(value[i - 1]))) return i;
  }
  return std::nullopt;
}

void trapPlacement(int number, std::string_view line, const KeywordMatch& match,
                   CheckReport& report) {
  if (match.position == 0) return;
  const std::string_view before = line.substr(0, match.position);
  const std::string_view lead = before.substr(before.find_first_not_of(" \t") == std::string::npos
                                                  ? before.size()
                                                  : before.find_first_not_of(" \t"));
  const std::string what = named(match.keyword);
  const std::string gives = "Morvel cuts " + std::to_string(kKeywordTexts[match.keyword].size()) +
                            " bytes from the line's start and reads " + visible(match.value);
  if (lead.empty()) {
    report.trap(number, what + " is indented: " + gives);
  } else if (lead.front() == ';') {
    report.trap(number, "a comment, yet Morvel reads it as the " + what + " line: " + gives);
  } else if (match.position > 1) {
    report.trap(number, "holds " + visible(kKeywordTexts[match.keyword]) + " " +
                            std::to_string(match.position) +
                            " bytes into the line, so Morvel reads it as the " + what +
                            " line: " + gives);
  }
}

void trapValue(int number, const KeywordMatch& match, CheckReport& report) {
  const std::string what = named(match.keyword);
  const std::string_view value = match.value;
  if (value.empty()) {
    report.trap(number, what + " has no value here");
    return;
  }
  if (const auto comment = commentIn(value)) {
    report.trap(number, "the " + what +
                            " value carries a comment, which Morvel keeps as part of it: " +
                            visible(value));
    return;
  }
  if (match.keyword != kSubmit && value.back() == ' ') {
    report.trap(number,
                "the " + what + " value ends in blanks, which stay part of it: " + visible(value));
  }
  if (value.find('\t') != std::string_view::npos) {
    report.trap(number,
                "the " + what + " value holds a tab, which Morvel keeps: " + visible(value));
  }
}

// A line that matched no keyword but looks meant for one.
void trapNearMiss(int number, std::string_view line, CheckReport& report) {
  const auto start = line.find_first_not_of(" \t");
  if (start == std::string_view::npos || line[start] == ';') return;
  const std::string_view rest = line.substr(start);
  const auto end = rest.find_first_of(" \t");
  const std::string word = upperCased(rest.substr(0, end));
  const char after = end == std::string_view::npos ? '\0' : rest[end];
  for (std::size_t k = 0; k < kKeywordTexts.size(); ++k) {
    const auto keyword = static_cast<ControlKeyword>(k);
    const std::string_view name = keywordName(keyword);
    if (word == name) {
      report.trap(number, after == '\t' ? named(keyword) +
                                              " is followed by a tab: Morvel needs a blank "
                                              "after the keyword and passes the line over"
                                        : named(keyword) +
                                              " stands without a value: Morvel passes the "
                                              "line over");
      return;
    }
    if (word.size() >= kShortestAbbreviation && word.size() < name.size() &&
        name.starts_with(word)) {
      report.trap(number, visible(rest.substr(0, end)) + " looks like " + named(keyword) +
                              " abbreviated: Morvel reads only the whole keyword and passes "
                              "the line over");
      return;
    }
  }
}

void trapAddress(const char* what, const std::string& address, int line, CheckReport& report,
                 bool& usable) {
  try {
    splitAddress(address);
  } catch (const std::invalid_argument&) {
    const char* fault = address.find(':') == std::string::npos   ? " has no zone"
                        : address.find('/') == std::string::npos ? " has no node"
                                                                 : " is not zone:net/node";
    report.trap(line, std::string("the ") + what + " address " + visible(address) + fault +
                          ": Morvel's split refuses it and the run ends on the fatal screen");
    usable = false;
  }
}

}  // namespace

ControlReading readControlTraps(ByteSource& bytes, CheckReport& report) {
  ControlReading reading;
  std::array<bool, kKeywordTexts.size()> fromLineStart{};
  int number = 0;
  const auto seen = [&](std::string_view line, const std::optional<KeywordMatch>& match) {
    ++number;
    if (!match) {
      trapNearMiss(number, line, report);
      return;
    }
    trapPlacement(number, line, *match, report);
    // Past the first byte the value is a piece of the line, shown already.
    if (match->position <= 1) trapValue(number, *match, report);
    int& from = reading.lineOf[match->keyword];
    // Replacing a value that was already named as a trap's is no news.
    if (from != 0 && fromLineStart[match->keyword]) {
      report.trap(number, "replaces the " + named(match->keyword) + " value of line " +
                              std::to_string(from) + " (the last line wins)");
    }
    from = number;
    fromLineStart[match->keyword] = match->position == 0;
  };
  reading.values = readControlValues(bytes, seen);
  return reading;
}

bool valuesUsable(const ControlReading& reading, CheckReport& report) {
  bool usable = true;
  for (std::size_t k = 0; k < kKeywordTexts.size(); ++k) {
    const auto keyword = static_cast<ControlKeyword>(k);
    if (!reading.values[k].empty()) continue;
    report.trap(reading.lineOf[k],
                "no " + named(keyword) + " value: the run ends on the fatal screen");
    usable = false;
  }
  const ControlSettings settings = settingsFrom(reading.values);
  if (!settings.submitFlags.empty()) {
    std::string others;
    std::string_view flags = settings.submitFlags;
    while (!flags.empty()) {
      const auto blank = flags.find(' ');
      const std::string_view word = flags.substr(0, blank);
      const bool flag = std::any_of(kSubmitFlags.begin(), kSubmitFlags.end(),
                                    [&](const SubmitFlag& f) { return word == f.word; });
      if (!word.empty() && !flag) {
        if (!others.empty()) others += ' ';
        others += word;
      }
      flags = blank == std::string_view::npos ? std::string_view() : flags.substr(blank + 1);
    }
    if (!others.empty()) {
      report.trap(reading.lineOf[kSubmit],
                  "SUBMIT flags other than CRASH and HOLD: " + visible(others) +
                      "; any word holding CRASH or HOLD counts as that flag");
    }
  }
  if (!reading.values[kNetAddress].empty()) {
    trapAddress("NETADDRESS", settings.netAddress, reading.lineOf[kNetAddress], report, usable);
  }
  if (!settings.submitAddress.empty()) {
    trapAddress("SUBMIT", settings.submitAddress, reading.lineOf[kSubmit], report, usable);
  }
  return usable;
}

}  // namespace morvel
