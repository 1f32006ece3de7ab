/*
 * Takes DOS paths apart by their text alone, asking no file system. parseDosPath checks a path and
 * splits it into names, while dosFolderOf checks nothing and returns a view into the caller's
 * text, valid as long as that text is.
 */
#include "dos/DosPath.h"

#include "text/Failure.h"

namespace morvel {
namespace {

bool isLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

bool isDosSeparator(char c) {
  return c == '\\' || c == '/';
}

bool hasDriveLetter(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' && isLetter(path[0]);
}

std::string_view dosFolderOf(std::string_view path) {
  const std::size_t drive = hasDriveLetter(path) ? 2 : 0;
  const auto nameEnd = path.find_last_not_of("\\/");
  // No name after the drive: in "C:\\" the last byte that is no separator is the colon at 1, below
  // 2.
  if (nameEnd == std::string_view::npos || nameEnd < drive) return path;
  const auto separator = path.find_last_of("\\/", nameEnd);
  if (separator == std::string_view::npos || separator < drive) return path.substr(0, drive);
  return path.substr(0, separator + 1);
}

DosPath parseDosPath(std::string_view text) {
  if (text.empty()) throw Failure("empty path");
  // Dropped before the check, so that a colon still left is refused.
  if (hasDriveLetter(text)) text.remove_prefix(2);
  for (const char byte : text) {
    const auto c = static_cast<unsigned char>(byte);
    if (c < 0x20 || c == '*' || c == '?' || c == '<' || c == '>' || c == '|' || c == '"' ||
        c == ':') {
      throw Failure("refused path");
    }
  }
  DosPath path;
  path.fromRoot = !text.empty() && isDosSeparator(text.front());
  std::string step;
  for (char c : text) {
    if (!isDosSeparator(c)) {
      step += c;
    } else if (!step.empty()) {
      path.steps.push_back(std::move(step));
      // A moved-from string has no specified value, so it is emptied before the next name.
      step.clear();
    }
  }
  if (!step.empty()) path.steps.push_back(std::move(step));
  return path;
}

}  // namespace morvel
