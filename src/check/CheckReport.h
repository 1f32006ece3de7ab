#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace morvel {

inline constexpr std::size_t kReportWidth = 80;

// A value in quotes, each blank shown as a middle dot and each tab as a
// double angle, so that what trails or pads a value can be seen.
std::string visible(std::string_view value);
// A screen text in quotes, without the blanks that pad it there.
std::string quotedScreenText(std::string_view text);

// What morvel-check prints: lines of code page 437 bytes, none wider than 80
// columns. The traps are kept apart and listed at the end, then the verdict.
class CheckReport {
 public:
  // Told each line as it is added, so that a reader sees the report grow
  // while a long run is being checked.
  void onLine(std::function<void(const std::string&)> sink) { onLine_ = std::move(sink); }

  void heading(std::string_view title);
  // An indented line; a long one wraps at a blank, or inside a long word,
  // and goes on four columns further in.
  void item(std::string_view text);
  // A trap, named by the control file's line where it has one (line 0).
  void trap(int line, std::string_view text);
  std::size_t trapCount() const { return traps_.size(); }
  // Why a run would not rewrite a message; the first reason found is the
  // one the run meets first, since the check goes in the run's order.
  void fail(std::string_view reason);
  bool failed() const { return !failure_.empty(); }
  // What decides the run but cannot be known without running it: the
  // verdict says so, and no success is claimed.
  void unforeseen(std::string_view reason);
  bool foreseen() const { return unforeseen_.empty(); }
  // The traps, then the verdict as the last line: the failure's reason, or
  // `success` when there is none; after `instead`, when a run does that
  // instead, as what a run with a log would do.
  void finish(std::string_view success, std::string_view instead = {});

  const std::vector<std::string>& lines() const { return lines_; }

 private:
  void add(std::string_view text, std::size_t indent);
  void push(std::string line);

  std::vector<std::string> lines_;
  std::vector<std::string> traps_;
  std::string failure_;
  std::string unforeseen_;
  std::function<void(const std::string&)> onLine_;
};

}  // namespace morvel
