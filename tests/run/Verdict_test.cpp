// morvel-check's verdict against the run's outcome, over generated setups:
// each is laid out twice, the check reads one copy and Morvel runs on the
// other. The check exits 0 exactly when the run ends on "Finished", names
// the message the run rewrote, and leaves its copy as it was.
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "RunFixture.h"
#include "app/Driver.h"
#include "check/SetupCheck.h"

namespace morvel::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kSetups = 400;

class Generator {
 public:
  explicit Generator(unsigned seed) : random_(seed) {}

  bool chance(int percent) { return pick(100) < percent; }
  int pick(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }
  template <typename T>
  const T& oneOf(const std::vector<T>& items) {
    return items[pick(static_cast<int>(items.size()))];
  }

  // A keyword line in one of the ways coordinators write them, or none.
  std::string keywordLine(const std::string& keyword, const std::string& value) {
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
        line.resize(std::max<std::size_t>(line.size() + 1, 27), ' ');
        return line + oneOf<std::string>({"; " + keyword + " value", "; crash and hold",
                                          "; SUBMIT to the RC", "; netmail folder (*.msg)"});
      }
    }
  }

  std::string controlFile() {
    const std::string zone = chance(90) ? "2:" : "";
    const std::string point = chance(10) ? ".3" : "";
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
    if (chance(20)) lines.push_back("forcesubmit 1");
    if (chance(20)) lines.push_back(";SUBMIT 9:9/9");
    if (chance(15)) lines.push_back("SUBMIT " + submitZone + "24/1");  // a later line wins
    if (chance(10)) lines.push_back("MESSAGES   ; none");              // an empty value
    const std::string end = chance(50) ? "\n" : "\r\n";
    std::string bytes;
    for (const std::string& line : lines) bytes += line + end;
    return bytes;
  }

 private:
  static std::string lowerCased(std::string text) {
    for (char& c : text) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
  }

  std::mt19937 random_;
};

// One setup's files, by path relative to its folder.
using Layout = std::map<std::string, std::string>;

Layout generateSetup(Generator& g, const std::string& compilerMessage, const std::string& other) {
  Layout files;
  files["n442.ctl"] = g.controlFile();
  if (g.chance(5)) return files;  // no netmail folder
  const int highest = g.chance(3) ? 1200 : 1 + g.pick(8);
  const int compiler = g.chance(10) ? 0 : 1 + g.pick(std::min(highest, 6));
  for (int number = 1; number <= highest; ++number) {
    const std::string name = std::to_string(number) + (g.chance(50) ? ".msg" : ".MSG");
    const bool top = number == highest;
    if (number == compiler) {
      files["netmail/" + name] = compilerMessage;
    } else if (top || g.chance(30)) {
      files["netmail/" + name] = g.chance(20) && !top ? std::string() : other;
    }
  }
  if (files.size() == 1) files["netmail/readme.txt"] = "not a message\r\n";
  return files;
}

std::string tailFor(Generator& g) {
  return g.oneOf<std::string>(
      {"n442.ctl LOG:seg.log", "N442.CTL log:logs/seg.log", "n442.ctl LOG:seg.log",
       "  n442.ctl   LOG:seg.log", "n442.ctl LOG:seg.log", "n442.ctl",
       "n442.ctl LOG:", "missing.ctl LOG:seg.log", "n442.ctl LOG:nofolder/seg.log"});
}

void layOut(const fs::path& folder, const Layout& files) {
  fs::create_directories(folder / "logs");
  for (const auto& [name, bytes] : files) {
    const fs::path file = folder / name;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
  }
}

Layout filesIn(const fs::path& folder) {
  Layout files;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    files[fs::relative(e.path(), folder).generic_string()] =
        std::string(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

class Verdict : public RunTest {};

TEST_F(Verdict, TheCheckSaysWhatTheRunDoes) {
  Generator g(18);
  const std::string compilerMessage = fixture("compiler/plain/netmail/1.msg");
  const std::string other = storedMessage("Someone", "Hi");
  int rewrites = 0;
  for (int i = 0; i < kSetups; ++i) {
    const Layout layout = generateSetup(g, compilerMessage, other);
    const std::string tail = tailFor(g);
    const fs::path checked = folder_ / std::to_string(i) / "check";
    const fs::path ran = folder_ / std::to_string(i) / "run";
    layOut(checked, layout);
    layOut(ran, layout);

    TestPlatform checkPlatform(checked.string());
    CheckReport report;
    const int status = checkSetup(checkPlatform, tail, report, runMorvel);

    TestPlatform runPlatform(ran.string());
    Console console;
    morvel::Run whole(runPlatform, console, tail);
    runMorvel(whole);
    const bool finished = console.rowText(3) == " Finished";

    std::string rewritten;
    for (const auto& [name, bytes] : filesIn(ran)) {
      const auto before = layout.find(name);
      if (before != layout.end() && bytes.starts_with("Morvel") && before->second != bytes) {
        rewritten = name;
      }
    }
    const std::string trace = "setup " + std::to_string(i) + ", " + tail + "\n" +
                              layout.at("n442.ctl") + "verdict: " + report.lines().back();
    EXPECT_EQ(filesIn(checked), layout) << trace;
    ASSERT_EQ(status == 0, finished) << trace;
    if (!finished) continue;
    ++rewrites;
    const std::string number = rewritten.substr(8, rewritten.find('.') - 8);
    EXPECT_TRUE(report.lines().back().starts_with("A run would rewrite message " + number + " ("))
        << trace;
  }
  // The setups reach both ends, so that both halves of the claim are tried.
  EXPECT_GT(rewrites, kSetups / 10);
  EXPECT_LT(rewrites, kSetups * 9 / 10);
}

}  // namespace
}  // namespace morvel::testing
