/*
 * Finds what in a control file would surprise its writer, in two passes. The first follows the
 * run's own reader line by line, looks at the lines it matched and at those it passed over, and
 * records which line gave each value. The second takes the finished values together, looks for
 * missing ones, odd SUBMIT flags and addresses that cannot be split, and tells whether a run would
 * get past them. It needs the line numbers of the first, so the order is fixed.
 */
#include "check/ControlTraps.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "message/SplitAddress.h"
#include "text/Text.h"

namespace morvel {
namespace {

constexpr std::size_t kShortestAbbreviation = 3;

std::string named(ControlKeyword keyword) {
  return std::string(keywordName(keyword));
}

std::string_view trimmedOfBlanksAndTabs(std::string_view text) {
  const auto first = text.find_first_not_of(kBlankOrTab);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlankOrTab) - first + 1);
}

// The keyword line Morvel reads, to write in place of one it passes over.
std::string lineToWrite(ControlKeyword keyword, std::string_view value) {
  return " write instead: " + named(keyword) + " " + std::string(trimmedOfBlanksAndTabs(value));
}

std::string quoted(std::string_view text) {
  std::string shown(1, '"');
  shown.append(text);
  shown += '"';
  return shown;
}

// The cast keeps bytes from 0x80 up out of the negative range, for which std::ispunct is
// undefined. The comment mark is left out because what follows it is not meant as a setting.
bool isMark(char c) {
  return c != kCommentMark && std::ispunct(static_cast<unsigned char>(c));
}

// A line that gives no keyword but looks meant for one: a keyword followed
// by a tab or by nothing, one abbreviated as the compiler allows, or one
// behind a mark. The comment is left alone: nothing in it is meant.
void trapNearMiss(int number, std::string_view line, CheckReport& report) {
  const std::string_view text = withoutComment(line);
  const auto start = text.find_first_not_of(kBlankOrTab);
  if (start == std::string_view::npos) return;
  std::string_view rest = text.substr(start);
  const auto marks =
      static_cast<std::size_t>(std::find_if_not(rest.begin(), rest.end(), isMark) - rest.begin());
  const std::string_view mark = rest.substr(0, marks);
  rest.remove_prefix(marks);
  // "* MASTER m" is meant as much as "*MASTER m".
  if (!mark.empty()) rest.remove_prefix(std::min(rest.find_first_not_of(kBlankOrTab), rest.size()));
  const auto end = std::min(rest.find_first_of(kBlankOrTab), rest.size());
  const std::string word = upperCased(rest.substr(0, end));
  const std::string_view after = rest.substr(end);
  // The first keyword that fits ends the search, so a line gives at most one near-miss trap.
  for (std::size_t k = 0; k < kKeywordTexts.size(); ++k) {
    const auto keyword = static_cast<ControlKeyword>(k);
    const std::string_view name = keywordName(keyword);
    const bool whole = word == name;
    const bool abbreviated =
        word.size() >= kShortestAbbreviation && word.size() < name.size() && name.starts_with(word);
    if (!whole && !abbreviated) continue;
    const bool valueAfter = !trimmedOfBlanksAndTabs(after).empty();
    // An abbreviated or marked keyword with nothing after it is too weak a sign to warn about:
    // "mess;age" is cut to "mess" at the comment and gives no trap. A whole, unmarked keyword goes
    // on to its own warning below.
    if ((!whole || !mark.empty()) && !valueAfter) return;
    // The mark is tested before the abbreviation, so "#mast\tm" is reported for its mark, and the
    // line to write already spells MASTER out.
    if (!mark.empty()) {
      report.trap(number, "the mark " + quoted(mark) + " before " + named(keyword) +
                              " hides the line from Morvel, which reads a line only from its "
                              "keyword on (a comment starts with ;);" +
                              lineToWrite(keyword, after));
    } else if (!whole) {
      report.trap(number, quoted(rest.substr(0, end)) + " looks like " + named(keyword) +
                              " abbreviated: the compiler takes it, Morvel reads only the "
                              "whole keyword and passes the line over;" +
                              lineToWrite(keyword, after));
    } else if (!valueAfter) {
      report.trap(number, named(keyword) + " stands without a value: Morvel passes the line over");
    } else {
      report.trap(number, named(keyword) +
                              " is followed by a tab: Morvel needs a blank after the keyword "
                              "and passes the line over;" +
                              lineToWrite(keyword, after));
    }
    return;
  }
}

// Without the cast, bytes from 0x80 up would be negative where char is signed and would count as
// control bytes.
bool isControlByte(char c) {
  return static_cast<unsigned char>(c) < 0x20;
}

// SUBMIT's flags stand after the first blank: behind a tab or another control
// byte they are part of the address, and no flag is set.
void trapSubmitControlByte(int number, const KeywordMatch& match, CheckReport& report) {
  const std::string& value = match.value;
  const ControlSettings settings = settingsFrom([&] {
    ControlValues values;
    values[kSubmit] = value;
    return values;
  }());
  std::string words;  // the value with each run of blanks and control bytes as one blank
  std::string lost;
  bool gap = false;
  for (const char c : value) {
    if (c == ' ' || isControlByte(c)) {
      // The blank is only noted here and written before the next ordinary byte, so neither leading
      // nor trailing gaps reach the text.
      gap = !words.empty();
      continue;
    }
    if (gap) words += ' ';
    gap = false;
    words += c;
  }
  for (const SubmitFlag& flag : kSubmitFlags) {
    if (contains(upperCased(words), flag.word) && !contains(settings.submitFlags, flag.word)) {
      lost += lost.empty() ? "" : " and ";
      lost += flag.word;
    }
  }
  std::string text = "the SUBMIT value " + visible(value) +
                     " holds a tab or another control byte: Morvel takes " +
                     visible(settings.submitAddress) + " as the address";
  text += lost.empty() ? "" : " and sets no " + lost + " flag";
  report.trap(number, text + ";" + lineToWrite(kSubmit, words));
}

// At most one trap per value. SUBMIT is tested before the general tab case, since a tab there also
// changes where the address ends and which flags are set.
void trapValue(int number, const KeywordMatch& match, CheckReport& report) {
  const std::string what = named(match.keyword);
  if (match.value.empty()) {
    report.trap(number, what + " has no value here");
  } else if (match.keyword == kSubmit &&
             std::any_of(match.value.begin(), match.value.end(), isControlByte)) {
    trapSubmitControlByte(number, match, report);
  } else if (match.value.find('\t') != std::string::npos) {
    report.trap(number,
                "the " + what + " value holds a tab, which Morvel keeps: " + visible(match.value));
  }
}

// The zone with its colon, ready to put in front of an address: "2:24/0" gives "2:". An address
// without a colon, or with nothing before it, gives an empty string.
std::string zoneOf(const std::string& address) {
  const auto colon = address.find(':');
  return colon == std::string::npos || colon == 0 ? std::string() : address.substr(0, colon + 1);
}

// `zone` is the one to write in front of an address that lacks it.
void trapAddress(ControlKeyword keyword, const std::string& address, const std::string& value,
                 const std::string& zone, int line, CheckReport& report, bool& usable) {
  try {
    // Only the exception matters here; the parts are not kept. `usable` is lowered on a refusal
    // and otherwise left as it was, so one flag can serve several calls.
    splitAddress(address);
  } catch (const AddressOutOfOrder&) {
    const bool noZone = address.find(':') == std::string::npos;
    // The first thing lacking is named: "442/0" has no zone, "2:442" has no node, and "2:442.1/0"
    // has both marks but not in a form the split takes.
    const char* fault = noZone                                   ? " has no zone"
                        : address.find('/') == std::string::npos ? " has no node"
                                                                 : " is not zone:net/node";
    std::string text = "the " + named(keyword) + " address " + visible(address) + fault +
                       ": Morvel's split refuses it and the run ends on the fatal screen";
    if (noZone) {
      // The zone goes before the whole value rather than the address, which keeps the flags: zone
      // "2:" and value "442/0 crash" give "SUBMIT 2:442/0 crash". With no zone to borrow, the
      // advice shows only the form.
      text += zone.empty() ? "; write it with its zone in front, as zone:" + address
                           : ";" + lineToWrite(keyword, zone + value);
    }
    report.trap(line, text);
    usable = false;
  }
}

}  // namespace

ControlReading readControlTraps(ByteSource& bytes, CheckReport& report) {
  ControlReading reading;
  int number = 0;
  const auto seen = [&](std::string_view line, const std::optional<KeywordMatch>& match) {
    // Counted before anything can return, so that lines without a keyword count too and the
    // numbers match the file.
    ++number;
    if (!match) {
      trapNearMiss(number, line, report);
      return;
    }
    trapValue(number, *match, report);
    // A reference into the array: it still holds the earlier line, or 0 for none, until the
    // current number is stored below.
    int& from = reading.lineOf[match->keyword];
    if (from != 0) {
      report.trap(number, "replaces the " + named(match->keyword) + " value of line " +
                              std::to_string(from) + " (the last line wins)");
    }
    from = number;
  };
  reading.values = readControlValues(bytes, seen);
  return reading;
}

bool valuesUsable(const ControlReading& reading, CheckReport& report) {
  bool usable = true;
  for (std::size_t k = 0; k < kKeywordTexts.size(); ++k) {
    const auto keyword = static_cast<ControlKeyword>(k);
    // A line that gave an empty value is named by its number; a keyword that no line gave has 0
    // there, and its trap carries no number.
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
      // A word must equal a flag to be left out here, so NOCRASH is listed although it holds CRASH
      // and counts as that flag.
      const bool flag = std::any_of(kSubmitFlags.begin(), kSubmitFlags.end(),
                                    [&](const SubmitFlag& f) { return word == f.word; });
      // Two blanks in a row give an empty word, which is skipped.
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
  // An empty value was already reported in the loop above, and splitting it would only add a
  // second trap for the same cause. Each address borrows its zone from the other one.
  if (!reading.values[kNetAddress].empty()) {
    trapAddress(kNetAddress, settings.netAddress, reading.values[kNetAddress],
                zoneOf(settings.submitAddress), reading.lineOf[kNetAddress], report, usable);
  }
  if (!settings.submitAddress.empty()) {
    trapAddress(kSubmit, settings.submitAddress, reading.values[kSubmit],
                zoneOf(settings.netAddress), reading.lineOf[kSubmit], report, usable);
  }
  return usable;
}

}  // namespace morvel
