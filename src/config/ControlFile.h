#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "run/ControlSettings.h"
#include "run/HeaderLayout.h"
#include "text/ByteSource.h"
#include "text/TextReader.h"

namespace morvel {

struct Run;

// The control file is a text file of this machine, so an LF ends a line too.
inline constexpr LineEnds kControlLineEnds = LineEnds::DosOrLineFeed;

// The keyword texts, in the order every line is tested. Each ends with its
// blank; a line is read only when it begins with one, after blanks and tabs.
enum ControlKeyword : std::size_t { kOutFile, kSubmit, kNetAddress, kMaster, kMessages };
inline constexpr std::array<std::string_view, 5> kKeywordTexts = {
    "OUTFILE ", "SUBMIT ", "NETADDRESS ", "MASTER ", "MESSAGES "};

// The keyword's name, without its blank.
constexpr std::string_view keywordName(ControlKeyword keyword) {
  return kKeywordTexts[keyword].substr(0, kKeywordTexts[keyword].size() - 1);
}

// The compiler's comments run from a ";" to the line end; a keyword in one is
// not read.
inline constexpr char kCommentMark = ';';

// The line without its comment.
std::string_view withoutComment(std::string_view line);

// What one line gives: the keyword text it begins with (in any letter case),
// where it stood after the indent, and the value after it, without the
// comment and the blanks and tabs around it.
struct KeywordMatch {
  ControlKeyword keyword;
  std::size_t position;
  std::string value;
};
std::optional<KeywordMatch> matchKeyword(std::string_view line);

// The five values as the lines left them, by keyword; the last line wins.
using ControlValues = std::array<std::string, kKeywordTexts.size()>;

// The words after the SUBMIT address that mark the message; a word holding
// one anywhere counts as it.
struct SubmitFlag {
  std::string_view word;
  AttributeBit bit;
};
inline constexpr std::array<SubmitFlag, 2> kSubmitFlags = {
    {{"CRASH", kCrash}, {"HOLD", kHoldForPickup}}};

bool allPresent(const ControlValues& values);
// The settings the values give, SUBMIT split and the flag bits derived;
// an empty folder value stays empty.
ControlSettings settingsFrom(const ControlValues& values);

// Reads the values of a control file's bytes, line by line, the last line of
// a keyword winning; `seen` hears each line, with what it gave, before that.
using ControlLineSeen =
    std::function<void(std::string_view line, const std::optional<KeywordMatch>& match)>;
ControlValues readControlValues(ByteSource& bytes, const ControlLineSeen& seen = {});

// The settings of a control file's bytes; nothing when a value is missing or
// empty.
std::optional<ControlSettings> readControlSettings(ByteSource& bytes);

// A control file shorter than this is taken as none.
inline constexpr std::uint64_t kShortestControlFile = 2;

// Checks the control file is there with at least kShortestControlFile bytes
// (failNoControlFile otherwise), reads it into settings, or ends on the fatal
// screen.
void readControlFile(Run& run);

}  // namespace morvel
