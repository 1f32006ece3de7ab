#include "dos/DosPath.h"

#include "dos/Failure.h"

namespace morvel {
namespace {

bool isLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isSeparator(char c) {
  return c == '\\' || c == '/';
}

}  // namespace

DosPath parseDosPath(std::string_view text) {
  if (text.empty()) throw Failure("empty path");
  if (text.size() >= 2 && text[1] == ':' && isLetter(text[0])) text.remove_prefix(2);
  for (unsigned char c : text) {
    if (c < 0x20 || c == '*' || c == '?' || c == '<' || c == '>' || c == '|' || c == '"' ||
        c == ':') {
      throw Failure("refused path");
    }
  }
  DosPath path;
  path.fromRoot = !text.empty() && isSeparator(text.front());
  std::string step;
  for (char c : text) {
    if (!isSeparator(c)) {
      step += c;
    } else if (!step.empty()) {
      path.steps.push_back(std::move(step));
      step.clear();
    }
  }
  if (!step.empty()) path.steps.push_back(std::move(step));
  return path;
}

}  // namespace morvel
