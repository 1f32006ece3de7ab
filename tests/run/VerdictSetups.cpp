/*
 * Builds random setups from a seeded generator, plays the check and the run on two copies of one
 * setup, and compares what the check foretold with the screen the run left. A test generates a
 * layout and a command tail, writes the layout to two folders, hands both to checkAndRun, and
 * passes the Outcome to disagreement, where an empty answer means that the two agree. All draws
 * come from one engine in sequence, so a draw added, dropped or moved changes the setups that
 * follow it under the same seed.
 */
#include "VerdictSetups.h"

#include <algorithm>
#include <string_view>

#include "RunFixture.h"
#include "app/Driver.h"
#include "check/SetupCheck.h"
#include "report/Failures.h"
#include "report/Screens.h"
#include "text/Text.h"

namespace morvel::testing {
namespace {

// Changes ASCII letters alone, whatever the locale; other bytes pass through as they are.
std::string lowerCased(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// The verdict: the rows after the report's last empty one, joined back.
std::string verdictOf(const std::vector<std::string>& lines) {
  std::string verdict;
  for (const std::string& line : lines) {
    if (line.empty()) {
      // Rows {"a", "", "b", "c"} give "b c". A report that ends on an empty row gives an empty
      // verdict, which disagreement() reports as a fault.
      verdict.clear();
      continue;
    }
    if (!verdict.empty()) verdict += ' ';
    verdict += trimBlanks(line);
  }
  return verdict;
}

// The stage the run's status line names, as the check names it.
std::string stageOf(const std::string& row) {
  std::string status = trimBlanks(row);
  for (const std::string_view stage : {kReadingStatus, kUpdatingLogStatus}) {
    if (status.starts_with(trimBlanks(stage))) return trimBlanks(stage);
  }
  if (status.starts_with(kRewritingStatus)) {
    // Keeps the digits that follow the prefix and cuts what comes after them. When nothing but
    // digits follows, find_first_not_of gives npos and the whole status is returned.
    const std::size_t end = status.find_first_not_of("0123456789", kRewritingStatus.size());
    return status.substr(0, end);
  }
  return status;
}

}  // namespace

std::string Generator::keywordLine(const std::string& keyword, const std::string& value) {
  // The keyword's case is drawn before its form. Each of the six odd forms below comes once in 30
  // lines, the usual form 24 times in 30.
  std::string word = chance(50) ? keyword : lowerCased(keyword);
  switch (pick(30)) {
    case 0:
      return "";  // missing
    case 1:
      return word + "\t" + value;  // not read
    case 2:
      return word.substr(0, 4) + " " + value;  // abbreviated, not read
    case 3:
      return "  " + word + " " + value;
    case 4:
      return word + "  " + value + "   ";
    case 5:
      return word + " " + value + ";" + keyword;
    default: {
      std::string line = word + " " + value;
      // Pads to 27 columns, or by one blank when the text is longer: "OUTFILE NET442" has 14
      // characters and gets 13 blanks. The remarks after it hold keywords and flags, which a
      // reader that did not cut them off would take for settings.
      line.resize(std::max<std::size_t>(line.size() + 1, 27), ' ');
      return line + oneOf<std::string>({"; " + keyword + " value", "; crash and hold",
                                        "; SUBMIT to the RC", "; netmail folder (*.msg)"});
    }
  }
}

std::string Generator::controlFile() {
  const std::string zone = chance(90) ? "2:" : "";
  const std::string point = chance(10) ? ".3" : "";
  // oneOf returns a reference into the list it is given, here a temporary one, so its result must
  // be copied within the same statement.
  const std::string submitZone = chance(90) ? oneOf<std::string>({"2:", "1:"}) : "";
  const std::vector<std::string> flags = {"", " crash", " hold", " CRASH HOLD", " direct"};
  std::vector<std::string> lines = {
      "; MakeNL control file: SUBMIT to the RC, MESSAGES in netmail",
      "make       network 442 net442.dat  ; master data in MASTER",
      keywordLine("OUTFILE", "NET442"),
      keywordLine("NETADDRESS", zone + "442/0" + point),
      keywordLine("MASTER", "master"),
      keywordLine("MESSAGES",
                  oneOf<std::string>({"netmail", "NetMail", "netmail", "netmail", "nofolder"})),
      keywordLine("SUBMIT", submitZone + "24/0" + oneOf(flags)),
  };
  if (chance(20)) lines.emplace_back("forcesubmit 1");
  if (chance(20)) lines.emplace_back(";SUBMIT 9:9/9");
  if (chance(15)) lines.push_back("SUBMIT " + submitZone + "24/1");  // a later line wins
  if (chance(10)) lines.emplace_back("MESSAGES   ; none");           // an empty value
  const std::string end = chance(50) ? "\n" : "\r\n";
  std::string bytes;
  for (const std::string& line : lines) bytes += line + end;
  return bytes;
}

std::string Generator::usableControlFile() {
  // Holds each keyword once, in upper case and with full addresses; just the folder's spelling and
  // the flags vary.
  return "OUTFILE NET442\r\nNETADDRESS 2:442/0\r\nMASTER master\r\nMESSAGES " +
         oneOf<std::string>({"netmail", "NetMail", "netmail\\"}) + "\r\nSUBMIT 2:24/0" +
         oneOf<std::string>({"", " crash", " hold"}) + "\r\n";
}

GeneratedSetup generateSetup(Generator& g, const std::string& compilerMessage,
                             const std::string& other, bool usable) {
  GeneratedSetup setup;
  Layout& files = setup.files;
  files["n442.ctl"] = usable ? g.usableControlFile() : g.controlFile();
  // highest and compiler stay 0 here, which tells callers that there is no netmail folder.
  if (g.chance(5)) return setup;  // no netmail folder
  setup.highest = g.chance(3) ? 1200 : 1 + g.pick(8);
  // At most 6 even below 1200 numbers, so that some walks down from the top are long. With highest
  // 4 the compiler's message is one of 1 to 4.
  setup.compiler = g.chance(10) ? 0 : 1 + g.pick(std::min(setup.highest, 6));
  for (int number = 1; number <= setup.highest; ++number) {
    const std::string name = std::to_string(number) + (g.chance(50) ? ".msg" : ".MSG");
    // The top number always gets a file that is not empty unless it is the compiler's own, so
    // `highest` is true of the layout.
    const bool top = number == setup.highest;
    if (number == setup.compiler) {
      files["netmail/" + name] = compilerMessage;
    } else if (top || g.chance(30)) {
      files["netmail/" + name] = g.chance(20) && !top ? std::string() : other;
    }
  }
  if (files.size() == 1) files["netmail/readme.txt"] = "not a message\r\n";
  return setup;
}

std::string tailFor(Generator& g) {
  // Repeated entries are weights: the plain "n442.ctl LOG:seg.log" is three of the nine.
  return g.oneOf<std::string>(
      {"n442.ctl LOG:seg.log", "N442.CTL log:logs/seg.log", "n442.ctl LOG:seg.log",
       "  n442.ctl   LOG:seg.log", "n442.ctl LOG:seg.log", "n442.ctl",
       "n442.ctl LOG:", "missing.ctl LOG:seg.log", "n442.ctl LOG:nofolder/seg.log"});
}

std::string messageNumberIn(const std::string& path) {
  const std::string name = path.substr(path.find_last_of('/') + 1);
  const std::size_t dot = name.find('.');
  // The name is split at its first dot, so "17.MSG" gives "17", while "17.msg.bak", ".msg" and
  // "a17.msg" give nothing.
  if (dot == 0 || dot == std::string::npos || lowerCased(name.substr(dot)) != ".msg" ||
      name.find_first_not_of("0123456789") != dot) {
    return {};
  }
  return name.substr(0, dot);
}

Outcome checkAndRun(const std::string& checked, const std::string& ran, const std::string& tail,
                    const std::optional<std::string>& comspec) {
  Outcome outcome;
  TestPlatform checkPlatform(checked);
  checkPlatform.comspecSetting = comspec;
  CheckReport report;
  try {
    outcome.status = checkSetup(checkPlatform, tail, report, runMorvel);
  } catch (const std::exception& error) {
    // A throw of the check is kept as data, with the report as far as it got, so that the run
    // still takes place. A throw of the run goes on to the caller.
    outcome.threw = error.what();
  }
  outcome.report = report.lines();
  outcome.foreseen = report.foreseen();

  TestPlatform runPlatform(ran);
  runPlatform.comspecSetting = comspec;
  Console console;
  morvel::Run whole(runPlatform, console, tail);
  runMorvel(whole);
  outcome.rows = RunOutcome::of(console).rows;
  return outcome;
}

std::string disagreement(const Outcome& outcome, const std::string& rewritten,
                         bool mayBeUnforeseen) {
  if (!outcome.threw.empty()) return "the check itself failed: " + outcome.threw;
  const std::string verdict = verdictOf(outcome.report);
  if (verdict.empty()) return "the check gave no verdict";
  if (verdict.find("the check itself failed") != std::string::npos) return "the check failed";
  // Comes before any look at the run's screen: where the check admits that it cannot foresee,
  // there is no ending to compare.
  if (!outcome.foreseen) {
    return mayBeUnforeseen ? "" : "the check says it cannot foresee a run that it can";
  }
  const auto& rows = outcome.rows;
  if (rows.at(2) == " Finished") {
    // Finished, with or without warnings.
    if (outcome.status != kCheckFinishes && outcome.status != kCheckWarns) {
      return "the run ends on \"Finished\", the check's status is " +
             std::to_string(outcome.status);
    }
    if (rewritten.empty()) return "the run ends on \"Finished\" and rewrote no message";
    const std::string named = "A run would rewrite message " + rewritten + " (";
    // The " (" after the number keeps message 3 from matching 31. The last row alone is compared,
    // not the joined verdict, so the sentence has to start on that row.
    if (!outcome.report.back().starts_with(named)) return "the check does not say: " + named;
    return {};
  }
  if (outcome.status != kCheckFails) {
    return "the run does not finish, the check's status is " + std::to_string(outcome.status);
  }
  std::string ending;
  // The fatal screen is looked for in all rows and before the alerts; the third row then names the
  // stage at which the run stopped.
  if (std::any_of(rows.begin(), rows.end(),
                  [](const std::string& row) { return trimBlanks(row) == "FATAL ERROR"; })) {
    ending = "A run would fail: the fatal screen, under \"" + stageOf(rows.at(2)) + "\"";
  } else if (trimBlanks(rows.at(1)) == trimBlanks(kNoMessageAlert)) {
    ending = "A run would fail: no message of the compiler";
  } else if (trimBlanks(rows.at(1)).starts_with(trimBlanks(kNoControlFileAlert))) {
    // With neither an alert nor the fatal screen, two verdicts about the command line are
    // accepted. `ending` then stays empty, and the starts_with below holds for any verdict.
    ending = "A run would fail: no usable control file";
  } else if (!verdict.starts_with("Morvel would show its usage") &&
             !verdict.starts_with("A run would fail: the command line holds")) {
    return "the run shows neither an alert nor the fatal screen, the check says otherwise";
  }
  if (!verdict.starts_with(ending)) return "the verdict is not the run's ending: " + ending;
  return {};
}

std::string shown(const Outcome& outcome, std::size_t lastLines) {
  std::string text = "the check's status " + std::to_string(outcome.status) +
                     (outcome.foreseen ? "" : ", not foreseen") + ", its last lines:\n";
  const auto& lines = outcome.report;
  // Compared before subtracting, as the sizes are unsigned: 20 lines with lastLines 12 start at
  // index 8, and 5 lines start at 0.
  for (std::size_t i = lines.size() > lastLines ? lines.size() - lastLines : 0; i < lines.size();
       ++i) {
    text += "  | " + lines[i] + "\n";
  }
  text += "the run's screen:\n";
  for (std::size_t row = 0; row < outcome.rows.size(); ++row) {
    if (!outcome.rows[row].empty()) {
      text += "  " + std::to_string(row + 1) + " | " + outcome.rows[row] + "\n";
    }
  }
  return text;
}

}  // namespace morvel::testing
