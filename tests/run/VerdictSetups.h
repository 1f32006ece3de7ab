#pragma once

// What the verdict tests share: the generator of coordinators' setups, and
// the rule that judges the check's verdict by the run's screen.
#include <cstddef>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace morvel::testing {

class Generator {
 public:
  explicit Generator(unsigned seed) : random_(seed) {}

  bool chance(int percent) { return pick(100) < percent; }
  int pick(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }
  template <typename T>
  const T& oneOf(const std::vector<T>& items) {
    return items[random_() % items.size()];
  }

  // A keyword line in one of the ways coordinators write them, or none.
  std::string keywordLine(const std::string& keyword, const std::string& value);
  std::string controlFile();
  // One that a run reads through, so that what lies beyond it is reached.
  std::string usableControlFile();

 private:
  std::mt19937 random_;
};

// One setup's files, by path relative to its folder.
using Layout = std::map<std::string, std::string>;

struct GeneratedSetup {
  Layout files;
  int compiler = 0;  // the compiler's message, 0 for none
  int highest = 0;   // the highest number, 0 without a netmail folder
};

GeneratedSetup generateSetup(Generator& g, const std::string& compilerMessage,
                             const std::string& other, bool usable = false);
std::string tailFor(Generator& g);

// The number in a message's name ("17" for netmail/17.MSG), or nothing.
std::string messageNumberIn(const std::string& path);

// What the check and the run gave on one setup.
struct Outcome {
  int status = 1;
  bool foreseen = true;
  std::string threw;  // what the check threw, when it did
  std::vector<std::string> report;
  std::vector<std::string> rows;  // the run's screen, rows 1 to 25
};

// The check on one copy of a setup, then Morvel's run on the other.
Outcome checkAndRun(const std::string& checked, const std::string& ran, const std::string& tail,
                    const std::optional<std::string>& comspec = {});

// Why the check's verdict is not the run's ending; empty when it is.
// `rewritten`: the number of the message the run rewrote. `mayBeUnforeseen`:
// the setup holds what the check cannot foresee (a kernel file as the log, a
// program as COMSPEC).
std::string disagreement(const Outcome& outcome, const std::string& rewritten,
                         bool mayBeUnforeseen = false);
// The check's last lines and the run's screen, for a failure's message.
std::string shown(const Outcome& outcome, std::size_t lastLines = 12);

}  // namespace morvel::testing
