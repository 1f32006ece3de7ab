/*
 * Gathers the lines of a check's report, wraps them to the report width and hands each one to the
 * listener, if there is one, as soon as it is stored. Headings and items become lines at once,
 * while traps and the first reasons for failing or for not being foreseeable wait in their own
 * fields. Finishing the report lists the waiting traps and puts the verdict last, so it comes
 * after everything else has been reported.
 */
#include "check/CheckReport.h"

#include "text/Text.h"

namespace morvel {
namespace {

constexpr char kShownBlank = '\xFA';
constexpr char kShownTab = '\xAF';
constexpr std::size_t kItemIndent = 2;
constexpr std::size_t kWrapIndent = 4;

// Empty text passes through unchanged: text[0] of an empty std::string is its NUL, which is
// outside A to Z.
std::string lowerFirst(std::string text) {
  if (text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] - 'A' + 'a');
  return text;
}

}  // namespace

std::string visible(std::string_view value) {
  std::string shown = "\"";
  for (char c : value) {
    shown += c == ' ' ? kShownBlank : c == '\t' ? kShownTab : c;
  }
  return shown + "\"";
}

std::string quotedScreenText(std::string_view text) {
  std::string quoted = "\"";
  quoted += trimBlanks(text);
  quoted += '"';
  return quoted;
}

void CheckReport::heading(std::string_view title) {
  if (!lines_.empty()) push({});
  add(title, 0);
}

void CheckReport::item(std::string_view text) {
  add(text, kItemIndent);
}

void CheckReport::trap(int line, std::string_view text) {
  traps_.push_back((line > 0 ? "line " + std::to_string(line) + ": " : std::string()) +
                   std::string(text));
}

void CheckReport::fail(std::string_view reason) {
  if (failure_.empty()) failure_ = reason;
}

void CheckReport::unforeseen(std::string_view reason) {
  if (unforeseen_.empty()) unforeseen_ = reason;
}

void CheckReport::finish(std::string_view success, std::string_view instead) {
  if (!traps_.empty()) {
    heading("Warnings (" + std::to_string(traps_.size()) + ")");
    for (const std::string& trap : traps_) item(trap);
  }
  push({});
  // A failure outranks an unforeseen reason: once a run is known to fail, what else might decide
  // it no longer matters.
  std::string verdict = failed() ? "A run would fail: " + failure_ : std::string(success);
  if (!failed() && !foreseen()) {
    verdict = "A run cannot be foreseen: " + unforeseen_ +
              (verdict.empty() ? "" : "; as far as the check can tell, " + lowerFirst(verdict));
  }
  if (!instead.empty() && !verdict.empty()) {
    verdict = std::string(instead) + "; with a log, " + lowerFirst(verdict);
  }
  add(verdict, 0);
}

void CheckReport::push(std::string line) {
  lines_.push_back(std::move(line));
  if (onLine_) onLine_(lines_.back());
}

void CheckReport::add(std::string_view text, std::size_t indent) {
  std::size_t margin = indent;
  while (true) {
    const std::size_t room = kReportWidth - margin;
    if (text.size() <= room) {
      push(std::string(margin, ' ') + std::string(text));
      return;
    }
    // Break at the last blank that leaves something on this row.
    std::size_t cut = text.rfind(' ', room);
    std::size_t next = cut + 1;
    // A cut at 0 would give a row of nothing but margin, so a leading blank is treated like a
    // missing one and the row is filled to the edge.
    if (cut == std::string_view::npos || cut == 0) {
      cut = room;
      next = room;
    }
    push(std::string(margin, ' ') + std::string(text.substr(0, cut)));
    text = text.substr(next);
    margin = indent + kWrapIndent;
  }
}

}  // namespace morvel
