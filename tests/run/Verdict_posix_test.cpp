// The verdict on hostile setups, as root and as an unprivileged user: files
// that refuse a read or a write at each place a run touches, FIFOs, devices,
// links, sticky and unwritable folders, a kernel file as the log, append-only
// files and folders. Root lays out each setup twice and reads back what both
// copies hold; the check and the run go in worker processes, a share of them
// dropped to uid 65534, for whom the setup's files are his own.
//
// Left out, as no check can foresee them: an I/O error, a full disk or a
// file-size limit at the moment a run writes (the faults_*_test.sh scripts
// in tests/e2e have them).
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "RunFixture.h"
#include "TestSystem.h"
#include "VerdictSetups.h"
#include "platform/EntryState.h"

namespace morvel::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kHostileSetups = 2400;
constexpr int kAppendOnlySetups = 300;
constexpr uid_t kUnprivileged = 65534;
// Differs from both coordinators, root and 65534, so that a foreign entry is another user's in
// either share.
constexpr uid_t kAnotherUser = 65533;
constexpr std::int64_t kLongAgo = 946'684'800'000'000'000;  // 2000-01-01
// A setup takes milliseconds; one that waits on a FIFO would wait for ever.
constexpr unsigned kSetupSeconds = 20;
constexpr int kShownFaults = 10;
// Exit status of a worker that could not change its user, which outcomesOf() turns into words.
constexpr int kCannotDrop = 3;

// Reads errno, so nothing that may change errno should run between the failing call and this one.
[[noreturn]] void failed(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

// One entry of a layout before it is on disk; layOut() makes it. The helpers below fill the first
// members by position, so their order counts.
struct Node {
  enum Kind { File, Folder, Link, Fifo, Device } kind = File;
  std::string bytes;  // a file's bytes, a link's target
  unsigned mode = 0644;
  bool foreign = false;  // another user's
  bool appendOnly = false;
  dev_t device = 0;
};

Node file(std::string bytes) {
  return {Node::File, std::move(bytes)};
}
Node folder() {
  return {Node::Folder, {}, 0755};
}
Node linkTo(std::string target) {
  return {Node::Link, std::move(target), 0777};
}
Node fifo() {
  return {Node::Fifo, {}, 0666};
}
Node device(dev_t number) {
  Node node{Node::Device, {}, 0666};
  node.device = number;
  return node;
}

struct HostileSetup {
  // The map's order puts "." and each folder before what is in them. layOut() depends on it: it
  // makes entries forwards and sets owners and modes backwards.
  std::map<std::string, Node> nodes;  // "." is the current folder
  bool noCurrentFolder = false;
  std::string tail;
  std::optional<std::string> comspec;
  bool unprivileged = false;
  bool mayBeUnforeseen = false;  // a kernel file as the log, a program as COMSPEC
  // The hazards in words, in the order planted, for describe() to show on a failure.
  std::vector<std::string> planted;
};

// What the file system under the test allows, found by a probe in SetUp().
struct Abilities {
  bool deviceNodes = false;
};

// Today's setups, with hazards planted where a run goes.
class HostileGenerator {
 public:
  HostileGenerator(Generator& g, std::string compiler, std::string other, Abilities can)
      : g_(g), compiler_(std::move(compiler)), other_(std::move(other)), can_(can) {}

  HostileSetup next(bool appendOnly) {
    s_ = {};
    const GeneratedSetup base = generateSetup(g_, compiler_, other_, g_.chance(75));
    compilerNumber_ = base.compiler;
    highest_ = base.highest;
    // Both folders stand in every setup, whatever the base layout holds, so a log named under
    // logs/ has a place to go.
    s_.nodes["."] = folder();
    s_.nodes["logs"] = folder();
    for (const auto& [path, bytes] : base.files) {
      addFolders(path);
      s_.nodes[path] = file(bytes);
    }
    // Must come before any planting: tail() also sets logPath_, which the log's hazards and the
    // folders' hazards read.
    s_.tail = tail();
    if (g_.chance(3)) {
      s_.comspec = "/nonexistent/command.com";
    } else if (g_.chance(2)) {
      s_.comspec = "/bin/true";
      s_.mayBeUnforeseen = true;
    }
    std::vector<int> places;
    for (int n = g_.chance(10) ? 0 : 1 + g_.pick(3); n > 0; --n) {
      // Draws among all places but kAppendOnly, by stepping over it: with kAppendOnly 9 and
      // kPlaces 13 the draw is 0 to 11, 8 stays 8, 9 becomes 10 and 11 becomes 12.
      const int place = g_.pick(kPlaces - 1);
      places.push_back(place < kAppendOnly ? place : place + 1);
    }
    if (appendOnly) places.push_back(kAppendOnly);
    // Sorting gives the planting order that Place lays down, and brings equal draws together for
    // unique, so no place is planted twice.
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
    for (const int place : places) plant(place);
    return s_;
  }

 private:
  // In the order they are planted: a folder's hazard moves or removes what
  // is in it, so those come last.
  enum Place {
    kControlFile,
    kLog,
    kCompilersMessage,
    kEmptyOnTheWay,
    kMessageAbove,
    kMissingNumber,
    kListing,
    kLeftover,
    kSecondSpelling,
    kAppendOnly,  // planted only where asked for
    kNetmailFolder,
    kLogFolder,
    kCurrentFolder,
    kPlaces,
  };

  void addFolders(const std::string& path) {
    // For "a/b/c" this adds "a" and "a/b". A folder already there keeps its mode and owner, as
    // try_emplace does not overwrite.
    for (auto slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1))
      s_.nodes.try_emplace(path.substr(0, slash), folder());
  }

  std::string tail() {
    std::string tail;
    if (g_.chance(20)) {
      tail = tailFor(g_);
    } else {
      tail =
          g_.oneOf<std::string>({"n442.ctl", "n442.ctl", "n442.ctl", "N442.CTL", "missing.ctl"}) +
          " " +
          g_.oneOf<std::string>({"LOG:seg.log", "LOG:seg.log", "log:logs/seg.log",
                                 "LOG:logs\\seg.log", "LOG:nofolder/seg.log",
                                 "LOG:/proc/self/status", "LOG:/dev/null"});
    }
    logPath_.clear();
    std::size_t at = tail.find("LOG:");
    if (at == std::string::npos) at = tail.find("log:");
    if (at != std::string::npos) {
      std::string path = tail.substr(at + 4);
      // "LOG:logs\seg.log" names the same node as "log:logs/seg.log", since the keys of `nodes`
      // use '/'.
      std::replace(path.begin(), path.end(), '\\', '/');
      if (path.starts_with("/proc/")) s_.mayBeUnforeseen = true;
      // Absolute paths and those under nofolder/ leave logPath_ empty, so nothing is planted at a
      // log outside the copy or without a folder.
      if (!path.empty() && path[0] != '/' && !path.starts_with("nofolder/")) logPath_ = path;
    }
    return tail;
  }

  std::string messagePath(int number) const {
    for (const char* spelling : {".msg", ".MSG"}) {
      std::string path = "netmail/" + std::to_string(number) + spelling;
      if (s_.nodes.contains(path)) return path;
    }
    // With neither spelling there, the lower-case one is the name to create.
    return "netmail/" + std::to_string(number) + ".msg";
  }

  bool hasNetmail() const {
    // A folder that was removed or replaced by a link counts as absent here, so callers do not add
    // entries under a name that is no longer a folder.
    const auto it = s_.nodes.find("netmail");
    return it != s_.nodes.end() && it->second.kind == Node::Folder;
  }

  // A number the walk passes on its way down to the compiler's message.
  std::optional<int> numberOnTheWay(bool missing) {
    // Numbers run from compilerNumber_ + 1 to highest_. The highest is refused unless a missing
    // number is asked for, so two are needed: 3 and 5 leave 4, while 3 and 4 leave none.
    if (!hasNetmail() || highest_ <= compilerNumber_ + (missing ? 0 : 1)) return std::nullopt;
    // Gives up after eight unfit draws, so the answer can be empty although a fitting number
    // exists. Callers then plant nothing.
    for (int tries = 0; tries < 8; ++tries) {
      const int number = compilerNumber_ + 1 + g_.pick(highest_ - compilerNumber_);
      if (!missing && number == highest_) continue;
      if (!missing || !s_.nodes.contains(messagePath(number))) return number;
    }
    return std::nullopt;
  }

  // Plants one hazard. A place that this setup lacks, such as a log when the tail names none, is
  // passed over in silence, so a setup may hold fewer hazards than were drawn.
  void plant(int place) {
    switch (place) {
      case kControlFile:
        if (s_.nodes.contains("n442.ctl")) fileHazard("n442.ctl");
        return;
      case kLog:
        if (logPath_.empty()) return;
        // Found by its name in another case, as a DOS path finds it.
        if (g_.chance(20)) logPath_ = upperName(logPath_);
        // The base layout holds no log, so one is made here for the hazard to strike. logPath_ may
        // just have changed its case while the tail did not; later places follow the file's actual
        // name.
        s_.nodes.try_emplace(logPath_,
                             file(g_.oneOf<std::string>({"", "old entry\r\n", "old\r\n\x1A"})));
        fileHazard(logPath_);
        return;
      case kCompilersMessage:
        if (compilerNumber_ > 0 && hasNetmail()) fileHazard(messagePath(compilerNumber_));
        return;
      case kEmptyOnTheWay:
        if (const auto number = numberOnTheWay(false)) {
          // Replaces whatever message stood at that number, so the hazard strikes an empty file.
          s_.nodes[messagePath(*number)] = file("");
          fileHazard(messagePath(*number));
        }
        return;
      case kMessageAbove:
        if (compilerNumber_ > 0 && highest_ > compilerNumber_ && hasNetmail()) {
          fileHazard(messagePath(highest_));
        }
        return;
      case kMissingNumber:
        if (const auto number = numberOnTheWay(true)) walkedHazard(messagePath(*number));
        return;
      case kAppendOnly:
        appendOnly();
        return;
      case kListing: {
        // Left by an earlier run, in either case or in both.
        const int spelling = g_.pick(10);
        // Draws 0 and 1 give X.LAX alone, 2 to 8 x.lax alone, and 9 both. The hazard below strikes
        // the first one made.
        const std::string name = spelling < 2 ? "X.LAX" : "x.lax";
        s_.nodes[name] = file("stale listing\r\n");
        s_.planted.push_back(name + ": there already");
        if (spelling == 9) {
          s_.nodes["X.LAX"] = file("stale listing\r\n");
          s_.planted.emplace_back("X.LAX: there as well");
        }
        if (g_.chance(70)) fileHazard(name);
        return;
      }
      case kLeftover:
        // What a run killed half way leaves, deleted by the next.
        if (hasNetmail()) {
          const std::string name =
              "netmail/.morvel-" + std::to_string(1000000000 + g_.pick(1000)) + ".tmp";
          s_.nodes[name] = file("half a message");
          s_.planted.push_back(name + ": a killed run's");
          if (g_.chance(60)) fileHazard(name);
        }
        return;
      case kSecondSpelling:
        // The walk asks for N.MSG; the folder holds N.msg as well.
        if (const auto number = numberOnTheWay(false); number && hasNetmail()) {
          const std::string digits = "netmail/" + std::to_string(*number);
          const std::string name = digits + g_.oneOf<std::string>({".msg", ".Msg", ".MSG"});
          // The drawn spelling may be the one already there; then the folder stays as it is.
          if (!s_.nodes.contains(name)) {
            s_.nodes[name] = file(g_.oneOf<std::string>({std::string(), other_, compiler_}));
            s_.planted.push_back(name + ": a second spelling");
          }
        }
        return;
      case kNetmailFolder:
        if (hasNetmail()) folderHazard("netmail");
        return;
      case kLogFolder:
        if (logPath_.find('/') != std::string::npos) {
          // A log under logs/ puts the hazard on that folder; one without a slash puts it on the
          // current folder, which kCurrentFolder may strike again afterwards.
          if (s_.nodes.contains("logs") && s_.nodes["logs"].kind == Node::Folder)
            folderHazard("logs");
        } else if (!logPath_.empty()) {
          folderHazard(".");
        }
        return;
      case kCurrentFolder:
        folderHazard(".");
        return;
    }
  }

  // The file at `path` (made when missing) or a folder becomes append-only.
  void appendOnly() {
    std::vector<std::string> targets = {"n442.ctl", "x.lax", ".", "logs",
                                        "netmail/.morvel-abcdefghij.tmp"};
    if (!logPath_.empty()) targets.push_back(logPath_);
    if (hasNetmail()) {
      targets.emplace_back("netmail");
      if (compilerNumber_ > 0) targets.push_back(messagePath(compilerNumber_));
      if (const auto number = numberOnTheWay(false)) {
        // The number is emptied even when another target is drawn below, so this changes the
        // layout whether or not the flag lands there.
        s_.nodes[messagePath(*number)] = file("");
        targets.push_back(messagePath(*number));
      }
    }
    const std::string path = g_.oneOf(targets);
    if (!s_.nodes.contains(path)) {
      // Without its folder the file could not be made, and layOut() would fail.
      if (path.starts_with("netmail/") && !hasNetmail()) return;
      s_.nodes[path] = file(path == "x.lax" ? "stale listing\r\n" : "");
    }
    Node& node = s_.nodes[path];
    // setFlags() opens the entry for reading without following links: a link would be refused, and
    // a FIFO would block until someone wrote to it.
    if (node.kind != Node::File && node.kind != Node::Folder) return;
    node.appendOnly = true;
    s_.planted.push_back(path + ": append-only");
  }

  // Moves the entry at `path` elsewhere in the copy and puts a link to it there.
  void linkToMoved(const std::string& path) {
    std::string name = path;
    std::replace(name.begin(), name.end(), '/', '_');
    const std::string moved = "elsewhere/" + name;
    std::string up;
    // A relative link is resolved from the folder it stands in, so one "../" is needed for each
    // slash: netmail/3.msg points to ../elsewhere/netmail_3.msg, and n442.ctl to
    // elsewhere/n442.ctl.
    for (const char c : path) up += c == '/' ? "../" : "";
    s_.nodes["elsewhere"] = folder();
    // The node is copied with its mode, owner and bytes before the next line overwrites the
    // original with the link.
    s_.nodes[moved] = s_.nodes[path];
    s_.nodes[path] = linkTo(up + moved);
  }

  static std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
  }

  static std::string upperName(std::string path) {
    // Changes the last part alone: logs/seg.log becomes logs/SEG.LOG. Without a slash, npos + 1
    // wraps to 0 and the whole name is changed.
    for (auto i = path.find_last_of('/') + 1; i < path.size(); ++i) {
      if (path[i] >= 'a' && path[i] <= 'z') path[i] = static_cast<char>(path[i] - 'a' + 'A');
    }
    return path;
  }

  void fileHazard(const std::string& path) {
    // The reference stays good while linkToMoved() inserts, since a std::map does not move its
    // elements. A path without a node gets a default one here.
    Node& node = s_.nodes[path];
    const std::string name = path.substr(path.find_last_of('/') + 1);
    std::string what;
    switch (g_.pick(13)) {
      case 0:
        // The cases that set just a mode bind the unprivileged user; root as a rule passes
        // permission bits by.
        node.mode = 0200;
        what = "write-only (0200)";
        break;
      case 1:
        node.mode = 0444;
        what = "read-only (0444)";
        break;
      case 2:
        node.foreign = true;
        what = "another user's (0644)";
        break;
      case 3:
        node.foreign = true;
        node.mode = 0666;
        what = "another user's (0666)";
        break;
      case 4:
        // Assigning a whole new node also drops the old bytes, owner and mode, unlike the cases
        // that change single members.
        node = fifo();
        what = "a FIFO";
        break;
      case 5:
        linkToMoved(path);
        what = "a link to a file";
        break;
      case 6:
        node = linkTo("nowhere");
        what = "a link to nothing";
        break;
      case 7:
        // The bare name, not the path, as the link is resolved from its own folder: netmail/3.msg
        // has to point to 3.msg to reach itself.
        node = linkTo(name);
        what = "a link to itself";
        break;
      case 8:
        node = linkTo("/dev/null");
        what = "a link to /dev/null";
        break;
      case 9:
        node = linkTo("/dev/zero");
        what = "a link to /dev/zero";
        break;
      case 10:
        // Where device nodes do not work, another hazard is drawn instead, so the place is still
        // struck.
        if (!can_.deviceNodes) return fileHazard(path);
        node = device(path == logPath_ ? makedev(1, 3) : makedev(1, 5));
        what = path == logPath_ ? "a null device node" : "a zero device node";
        break;
      case 11:
        node.mode = 0000;
        what = "no access (0000)";
        break;
      case 12:
        node = folder();
        what = "a folder";
        break;
    }
    s_.planted.push_back(path + ": " + what);
  }

  // What may stand at a number that the walk would find missing.
  void walkedHazard(const std::string& path) {
    const std::string name = path.substr(path.find_last_of('/') + 1);
    std::string what;
    // The number had no entry, so each case makes one. Modes and foreign owners are left out,
    // unlike in fileHazard().
    switch (g_.pick(8)) {
      case 0:
        s_.nodes[path] = linkTo("nowhere");
        what = "a link to nothing";
        break;
      case 1:
        s_.nodes[path] = linkTo(name);
        what = "a link to itself";
        break;
      case 2:
        // Two links that name each other: 4.msg leads to loop, and loop back to 4.msg. Neither has
        // an end, though neither names itself.
        s_.nodes[path] = linkTo("loop");
        s_.nodes["netmail/loop"] = linkTo(name);
        what = "a link loop through netmail/loop";
        break;
      case 3:
        s_.nodes[path] = fifo();
        what = "a FIFO";
        break;
      case 4:
        s_.nodes[path] = linkTo(g_.oneOf<std::string>({"/dev/zero", "/dev/null"}));
        what = "a link to " + s_.nodes[path].bytes;
        break;
      case 5:
        if (!can_.deviceNodes) return walkedHazard(path);
        s_.nodes[path] = device(makedev(1, 5));
        what = "a zero device node";
        break;
      case 6:
        s_.nodes[path] = folder();
        what = "a folder";
        break;
      case 7:
        // linkToMoved() moves an existing node, so the file has to be made at the number first.
        s_.nodes[path] = file(g_.chance(50) ? std::string() : other_);
        linkToMoved(path);
        what = "a link to a file";
        break;
    }
    s_.planted.push_back(path + ": " + what);
  }

  void folderHazard(const std::string& path) {
    Node& node = s_.nodes[path];
    std::string what;
    // The sixth case, a link in the folder's place, is left out for ".", whose nodes have no "./"
    // prefix to move by.
    switch (g_.pick(path == "." ? 5 : 6)) {
      case 0:
        if (path == ".") {
          // A flag rather than an erased node: layOut() then makes nothing of this copy, not even
          // its root.
          s_.noCurrentFolder = true;
        } else {
          // `node` refers to an erased element after this and must not be used again. The slash in
          // the prefix keeps a folder whose name merely begins the same.
          std::erase_if(s_.nodes, [&](const auto& entry) {
            return entry.first == path || entry.first.starts_with(path + "/");
          });
        }
        what = "missing";
        break;
      case 1:
        node.mode = 0555;
        what = "not writable (0555)";
        break;
      case 2:
        // Names in the folder can be reached and entries added, but the folder cannot be listed.
        node.mode = 0311;
        what = "not readable (0311)";
        break;
      case 3:
        node.mode = 01777;
        node.foreign = true;
        what = "sticky (1777), another user's";
        foreignFileIn(path);
        break;
      case 4:
        node.foreign = true;
        what = "another user's (0755)";
        break;
      case 5: {
        // Its entries move into the folder that a link names.
        std::map<std::string, Node> moved;
        for (auto it = s_.nodes.begin(); it != s_.nodes.end();) {
          if (it->first == path || it->first.starts_with(path + "/")) {
            // netmail/3.msg becomes realnetmail/3.msg, at the same depth, so "../" links inside
            // still lead to the right place.
            moved["real" + it->first] = it->second;
            it = s_.nodes.erase(it);
          } else {
            ++it;
          }
        }
        // Inserted after the loop, so that the walk over `nodes` does not meet the entries it has
        // just renamed.
        s_.nodes.insert(moved.begin(), moved.end());
        s_.nodes[path] = linkTo("real" + path);
        what = "a link to a folder";
        break;
      }
    }
    s_.planted.push_back((path == "." ? "the current folder" : path) + ": " + what);
  }

  // A sticky folder keeps another user's file from all but him: one that
  // the run deletes or renames, mostly.
  void foreignFileIn(const std::string& path) {
    std::string name;
    if (path == "netmail") {
      const auto number = numberOnTheWay(false);
      name = g_.oneOf<std::string>(
          {compilerNumber_ > 0 ? messagePath(compilerNumber_) : messagePath(highest_),
           number ? messagePath(*number) : messagePath(highest_), "netmail/.morvel-0123456789.tmp",
           messagePath(highest_)});
      // Without a number, -1 gives the name netmail/-1.msg, which none of the choices equals, so
      // nothing is emptied. A message drawn by its number on the way is emptied, whatever it held.
      if (name == messagePath(number.value_or(-1))) s_.nodes[name] = file("");
      s_.nodes.try_emplace(name, file("half a message"));
    } else if (path == "." && g_.chance(70)) {
      name = "x.lax";
      s_.nodes.try_emplace(name, file("stale listing\r\n"));
    } else if (!logPath_.empty() && folderOf(logPath_) == path) {
      name = logPath_;
      s_.nodes.try_emplace(name, file("old entry\r\n"));
    } else {
      return;
    }
    Node& node = s_.nodes[name];
    // An earlier hazard may have made this a link, FIFO, device or folder; it then keeps its owner
    // and mode.
    if (node.kind != Node::File) return;
    node.foreign = true;
    // With 0666 the coordinator may write the file and yet, in the sticky folder, neither delete
    // nor rename it. With 0644 he may not write it either.
    node.mode = g_.chance(60) ? 0666 : 0644;
    s_.planted.push_back(name + ": another user's (" + (node.mode == 0666 ? "0666" : "0644") + ")");
  }

  // Shared with generate(), which draws from it between setups; it has to outlive this object.
  Generator& g_;
  std::string compiler_, other_;
  Abilities can_;
  HostileSetup s_;
  // Both belong to the setup in hand and are set anew by next(); 0 means no such message.
  int compilerNumber_ = 0, highest_ = 0;
  // The log's path within the copy, or empty when no log there is to be touched.
  std::string logPath_;
};

void setFlags(const fs::path& path, bool folder, int flags) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
  if (fd < 0) failed("open " + path.string());
  // The call sets the whole set of flags rather than adding one, so 0 takes append-only off again.
  const int result = ioctl(fd, FS_IOC_SETFLAGS, &flags);
  // close() may change errno, so the ioctl's own error is kept for failed() to report.
  const int error = errno;
  ::close(fd);
  errno = error;
  if (result != 0) failed("set the flags of " + path.string());
}

// Append-only flags keep a folder from being removed: each is taken off
// again before its folder is removed.
class Flagged {
 public:
  ~Flagged() { clear(); }
  void add(const fs::path& path, bool folder) {
    // layOut() runs on several threads at once, all adding to the same list.
    const std::lock_guard<std::mutex> hold(mutex_);
    paths_.emplace_back(path, folder);
  }
  // Takes no lock, so it is to be called when no thread is adding any more. The list is emptied,
  // so the destructor's second call does nothing.
  void clear() {
    for (const auto& [path, folder] : paths_) {
      try {
        // One entry that is gone or refuses must not keep the others flagged, and nothing may be
        // thrown out of the destructor.
        setFlags(path, folder, 0);
      } catch (const std::exception&) {
      }
    }
    paths_.clear();
  }

 private:
  std::mutex mutex_;
  std::vector<std::pair<fs::path, bool>> paths_;
};

// Each job below `count`, on a few threads: laying out and removing
// thousands of copies is most of the test's time.
void inParallel(std::size_t count, const std::function<void(std::size_t)>& job) {
  // hardware_concurrency() may return 0 when it does not know; clamp makes that one thread.
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  std::atomic<std::size_t> next{0};
  std::vector<std::exception_ptr> errors(threads);
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      try {
        // The atomic increment hands each index to one thread. A job that throws ends its own
        // thread's loop, while the others go on with the indices left.
        for (std::size_t i; (i = next++) < count;) job(i);
      } catch (...) {
        errors[t] = std::current_exception();
      }
    });
  }
  // All threads are joined before an error is rethrown, as they use this function's locals, and
  // destroying a joinable std::thread ends the program. Of several errors, the lowest thread's is
  // reported.
  for (std::thread& thread : pool) thread.join();
  for (const std::exception_ptr& error : errors) {
    if (error) std::rethrow_exception(error);
  }
}

// One copy of a setup under `root`, its entries the coordinator's, the
// foreign ones another user's. Aged: each access time set long ago, so that
// any read the check makes moves it.
void layOut(const HostileSetup& s, const fs::path& root, uid_t coordinator, bool aged,
            Flagged& flagged) {
  if (s.noCurrentFolder) return;
  for (const auto& [name, node] : s.nodes) {
    const fs::path path = name == "." ? root : root / name;
    int made = 0;
    switch (node.kind) {
      case Node::File:
        made = (std::ofstream(path, std::ios::binary) << node.bytes) ? 0 : -1;
        break;
      case Node::Folder:
        // Entries start with provisional modes. The chmod below sets the final ones, which the
        // umask does not cut.
        made = mkdir(path.c_str(), 0700);
        break;
      case Node::Link:
        made = symlink(node.bytes.c_str(), path.c_str());
        break;
      case Node::Fifo:
        made = mkfifo(path.c_str(), 0600);
        break;
      case Node::Device:
        made = mknod(path.c_str(), S_IFCHR | 0600, node.device);
        break;
    }
    if (made != 0) failed("make " + path.string());
  }
  for (auto it = s.nodes.rbegin(); it != s.nodes.rend(); ++it) {
    const fs::path path = it->first == "." ? root : root / it->first;
    const uid_t owner = it->second.foreign ? kAnotherUser : coordinator;
    // lchown changes the link itself. chown would follow it, and a link to /dev/null would give
    // the host's device to another user.
    if (lchown(path.c_str(), owner, owner) != 0) failed("chown " + path.string());
    // chmod follows links, so they are left out here for the same reason: the mode of the target
    // would change.
    if (it->second.kind != Node::Link && chmod(path.c_str(), it->second.mode) != 0) {
      failed("chmod " + path.string());
    }
    // Under relatime, Linux moves an access time on a read if it is more than a day old, so one
    // this old shows even a single read. Links are left out.
    if (aged && it->second.kind != Node::Link) setAccessTime(path, kLongAgo);
  }
  for (const auto& [name, node] : s.nodes) {
    // A pass of its own, after all owners, modes and times: an append-only entry refuses changes
    // to them, and a folder so flagged lets nothing in it be deleted or renamed.
    if (!node.appendOnly) continue;
    const fs::path path = name == "." ? root : root / name;
    setFlags(path, node.kind == Node::Folder, FS_APPEND_FL);
    flagged.add(path, node.kind == Node::Folder);
  }
}

// An entry as the check must leave it.
struct Seen {
  char kind = '?';
  unsigned mode = 0, owner = 0;
  std::uint64_t size = 0;
  // For a folder this also betrays a file that was made and deleted again, although the listing is
  // the same as before.
  std::int64_t modified = 0;
  std::int64_t accessed = 0;  // 0 where it cannot be relied on
  std::string bytes;          // a file's, a link's target, a device's number
  // Compares every member, so a member added here becomes part of what the check must leave alone.
  bool operator==(const Seen&) const = default;
};
using Entries = std::map<std::string, Seen>;

std::int64_t nanoseconds(const timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

Seen seen(const struct stat& st, uid_t checker) {
  Seen entry;
  entry.kind = S_ISREG(st.st_mode)    ? 'f'
               : S_ISDIR(st.st_mode)  ? 'd'
               : S_ISLNK(st.st_mode)  ? 'l'
               : S_ISFIFO(st.st_mode) ? 'p'
               : S_ISCHR(st.st_mode)  ? 'c'
                                      : '?';
  entry.mode = st.st_mode & 07777;
  entry.owner = st.st_uid;
  entry.size = static_cast<std::uint64_t>(st.st_size);
  entry.modified = nanoseconds(st.st_mtim);
  // Only the owner (or root) may read without moving an access time, and
  // every lookup through a link moves the link's own.
  if ((entry.kind == 'f' || entry.kind == 'd') && (checker == 0 || st.st_uid == checker)) {
    EntryState state;
    state.accessed = nanoseconds(st.st_atim);
    entry.accessed = reliableAccessTime(state);
  }
  if (entry.kind == 'c') entry.bytes = std::to_string(st.st_rdev);
  return entry;
}

// Read by root without a trace: no access time moves, no FIFO or device is opened.
void readFolder(int fd, const std::string& prefix, uid_t checker, Entries& entries) {
  // closedir() closes the descriptor that fdopendir() was given. The duplicate leaves `fd` open
  // for the calls below, which look names up relative to it.
  DIR* dir = fdopendir(dup(fd));
  if (dir == nullptr) failed("list " + prefix);
  std::vector<std::string> names;
  while (const dirent* e = readdir(dir)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
      names.emplace_back(e->d_name);
    }
  }
  closedir(dir);
  for (const std::string& name : names) {
    const std::string path = prefix + name;
    struct stat st {};
    if (fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) failed("stat " + path);
    // The reference stays good while the recursion adds entries, as the elements of a std::map do
    // not move.
    Seen& entry = entries[path] = seen(st, checker);
    if (entry.kind == 'l') {
      char target[4096];
      const ssize_t n = readlinkat(fd, name.c_str(), target, sizeof target);
      if (n < 0) failed("read the link " + path);
      // readlinkat() adds no terminating zero, so the length it returned sets the end.
      entry.bytes.assign(target, static_cast<std::size_t>(n));
    } else if (entry.kind == 'f' || entry.kind == 'd') {
      const int flags = entry.kind == 'd' ? O_DIRECTORY : O_NONBLOCK;
      // O_NOATIME is granted to root or the file's owner alone; another user's open would fail
      // with it.
      const int sub =
          openat(fd, name.c_str(), O_RDONLY | O_NOATIME | O_NOFOLLOW | O_CLOEXEC | flags);
      if (sub < 0) failed("open " + path);
      if (entry.kind == 'd') {
        readFolder(sub, path + "/", checker, entries);
      } else {
        char buffer[65536];
        for (ssize_t n; (n = read(sub, buffer, sizeof buffer)) > 0;) {
          entry.bytes.append(buffer, static_cast<std::size_t>(n));
        }
      }
      ::close(sub);
    }
  }
}

Entries entriesOf(const fs::path& root, uid_t checker) {
  Entries entries;
  const int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOATIME | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    // A copy without a current folder gives no entries. If the check leaves it so, before and
    // after are equal; if it creates the folder, "." shows up as a change.
    if (errno == ENOENT) return entries;
    failed("open " + root.string());
  }
  struct stat st {};
  if (fstat(fd, &st) != 0) failed("stat " + root.string());
  entries["."] = seen(st, checker);
  readFolder(fd, "", checker, entries);
  ::close(fd);
  return entries;
}

std::string shownAs(const Entries& entries, const std::string& name) {
  const auto it = entries.find(name);
  if (it == entries.end()) return "nothing";
  const Seen& e = it->second;
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", e.mode);
  return std::string(1, e.kind) + " " + mode + " uid " + std::to_string(e.owner) + ", " +
         std::to_string(e.size) + " bytes, modified " + std::to_string(e.modified) + ", accessed " +
         std::to_string(e.accessed);
}

// The entries that differ, each as it was and as it is.
std::string changes(const Entries& before, const Entries& after) {
  std::string text;
  // The union of both names: insert keeps what is there, so entries that vanished and entries that
  // appeared are each visited once. The values in `all` are not used.
  Entries all = before;
  all.insert(after.begin(), after.end());
  for (const auto& [name, entry] : all) {
    const auto was = before.find(name);
    const auto is = after.find(name);
    if (was != before.end() && is != after.end() && was->second == is->second) continue;
    // shownAs() prints no contents, so a change that left size and times alone would otherwise
    // look like no change at all.
    const bool bytes =
        was != before.end() && is != after.end() && was->second.bytes != is->second.bytes;
    text += "  " + name + ": was " + shownAs(before, name) + "; is " + shownAs(after, name) +
            (bytes ? "; its bytes changed" : "") + "\n";
  }
  return text;
}

std::string describe(const HostileSetup& s, const std::string& compiler, const std::string& other) {
  std::string text = std::string("as ") + (s.unprivileged ? "uid 65534" : "root") + ", tail \"" +
                     s.tail + "\"" + (s.comspec ? ", COMSPEC " + *s.comspec : "") + "\nplanted:";
  for (const std::string& what : s.planted) text += " " + what + ";";
  text += s.noCurrentFolder ? "\nno current folder\n" : "\n";
  int plain = 0;
  for (const auto& [name, node] : s.nodes) {
    // Messages without any hazard. Beyond 40 entries they are counted rather than listed, so that
    // a layout with 1200 numbers keeps a readable description.
    const bool plainMessage = node.kind == Node::File && node.mode == 0644 && !node.foreign &&
                              !node.appendOnly && (node.bytes == other || node.bytes.empty());
    if (s.nodes.size() > 40 && plainMessage) {
      ++plain;
      continue;
    }
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", node.mode);
    text += "  " + name + ": ";
    switch (node.kind) {
      case Node::File:
        text += node.bytes == compiler ? "the compiler's message"
                : node.bytes == other  ? "another's message"
                                       : std::to_string(node.bytes.size()) + " bytes";
        break;
      case Node::Folder:
        text += "folder";
        break;
      case Node::Link:
        text += "link to " + node.bytes;
        break;
      case Node::Fifo:
        text += "FIFO";
        break;
      case Node::Device:
        text += "device " + std::to_string(major(node.device)) + "," +
                std::to_string(minor(node.device));
        break;
    }
    if (node.kind != Node::Link) text += std::string(", ") + mode;
    text += node.foreign ? ", another user's" : "";
    text += node.appendOnly ? ", append-only" : "";
    text += "\n";
  }
  if (plain > 0) text += "  and " + std::to_string(plain) + " plain messages\n";
  const auto control = s.nodes.find("n442.ctl");
  if (control != s.nodes.end() && control->second.kind == Node::File) {
    text += "n442.ctl:\n" + control->second.bytes;
  }
  return text;
}

// An outcome through a file: each field its length, a colon, its bytes.
void put(std::string& out, const std::string& field) {
  // "Hi:1" is written as 4:Hi:1 and an empty field as 0:, so colons and line ends inside a field
  // need no escape.
  out += std::to_string(field.size()) + ":" + field;
}
// outcomesOf() reads the fields back in this order, so a change here needs the same change there.
// Each list is preceded by its count.
void putOutcome(std::string& out, std::size_t index, const Outcome& o) {
  put(out, std::to_string(index));
  put(out, std::to_string(o.status));
  put(out, o.foreseen ? "1" : "0");
  put(out, o.threw);
  put(out, std::to_string(o.report.size()));
  for (const std::string& line : o.report) put(out, line);
  put(out, std::to_string(o.rows.size()));
  for (const std::string& row : o.rows) put(out, row);
}

class Reader {
 public:
  explicit Reader(std::string bytes) : bytes_(std::move(bytes)) {}
  bool done() const { return at_ >= bytes_.size(); }
  std::string field() {
    const std::size_t colon = bytes_.find(':', at_);
    // Expects at_ on the first digit of a length. In 4:Hi:1 the first colon is at 1, the size is 4
    // and at_ moves to 6; the colon within the field is not searched.
    const std::size_t size = std::stoul(bytes_.substr(at_, colon - at_));
    at_ = colon + 1 + size;
    return bytes_.substr(colon + 1, size);
  }
  int number() { return std::stoi(field()); }
  std::size_t index() { return std::stoul(field()); }

 private:
  std::string bytes_;
  std::size_t at_ = 0;
};

// A process and its share of setups, in the order it takes them. judge() relies on that order to
// tell where a worker stopped.
struct Worker {
  pid_t pid = -1;
  fs::path results;
  std::vector<std::size_t> indices;
};

// Runs `work` on each index in a process of its own, as `user` (0: root,
// as the test runs); each outcome is written as soon as it is known.
Worker startWorker(std::vector<std::size_t> indices, uid_t user, fs::path results,
                   const std::function<Outcome(std::size_t)>& work) {
  Worker worker{-1, std::move(results), std::move(indices)};
  // Opened before the fork, while still root: the child writes through the inherited descriptor
  // even after dropping to a user who could not open this file.
  const int fd = open(worker.results.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) failed("create " + worker.results.string());
  // The child gets a copy of the stdio buffers. Without the flush, pending output could be printed
  // by both processes.
  std::fflush(nullptr);
  worker.pid = fork();
  if (worker.pid < 0) failed("fork");
  if (worker.pid == 0) {
    // Groups are dropped before the user, as a process that is no longer root may not change them.
    // All three ids are set, the saved one too, so the worker cannot return to root.
    if (user != 0 && (setgroups(0, nullptr) != 0 || setresgid(user, user, user) != 0 ||
                      setresuid(user, user, user) != 0 || geteuid() != user)) {
      _exit(kCannotDrop);
    }
    for (const std::size_t index : worker.indices) {
      // Starts the time anew for each setup. SIGALRM is not caught here, so it kills a worker that
      // hangs, and outcomesOf() reports the signal.
      alarm(kSetupSeconds);
      std::string record;
      putOutcome(record, index, work(index));
      // write() may take part of a record, so the rest is offered again. Records of earlier setups
      // are in the file even if a later setup kills the worker.
      for (std::size_t done = 0; done < record.size();) {
        const ssize_t n = write(fd, record.data() + done, record.size() - done);
        if (n <= 0) _exit(4);
        done += static_cast<std::size_t>(n);
      }
    }
    // _exit runs no destructors and no exit handlers, so the child does not take off flags or
    // clean up folders that the parent and the other workers still need.
    _exit(0);
  }
  ::close(fd);
  return worker;
}

// The outcomes a worker wrote; `ending` says how it ended when not by itself.
std::map<std::size_t, Outcome> outcomesOf(const Worker& worker, std::string& ending) {
  int status = 0;
  // The file is read after the worker has ended, so no more is being added to it. Without a normal
  // end, the outcomes written before it are still returned.
  if (waitpid(worker.pid, &status, 0) != worker.pid) failed("wait");
  if (WIFSIGNALED(status)) ending = "killed by signal " + std::to_string(WTERMSIG(status));
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
    ending = WEXITSTATUS(status) == kCannotDrop
                 ? "could not drop to its user"
                 : "ended with status " + std::to_string(WEXITSTATUS(status));
  }
  std::ifstream in(worker.results, std::ios::binary);
  Reader reader{std::string(std::istreambuf_iterator<char>(in), {})};
  std::map<std::size_t, Outcome> outcomes;
  while (!reader.done()) {
    const std::size_t index = reader.index();
    Outcome& o = outcomes[index];
    o.status = reader.number();
    o.foreseen = reader.field() == "1";
    o.threw = reader.field();
    // The count is read once, as the loop starts; the fields that follow it are then taken from
    // the same reader.
    for (int n = reader.number(); n > 0; --n) o.report.push_back(reader.field());
    for (int n = reader.number(); n > 0; --n) o.rows.push_back(reader.field());
  }
  return outcomes;
}

std::optional<std::string> appendOnlyRefused(const fs::path& folder) {
  const fs::path probe = folder / "append-only-probe";
  std::ofstream(probe) << "";
  std::optional<std::string> refused;
  try {
    setFlags(probe, false, FS_APPEND_FL);
    // Taken off again so that the probe can be removed, and tried at the same time, since judge()
    // has to clear the flags as well.
    setFlags(probe, false, 0);
  } catch (const std::exception& error) {
    refused = error.what();
  }
  fs::remove(probe);
  return refused;
}

bool deviceNodesWork(const fs::path& folder) {
  const fs::path probe = folder / "device-probe";
  // Making the node is not enough: on a file system mounted without device support mknod may
  // succeed while the open fails, so both are tried.
  if (mknod(probe.c_str(), S_IFCHR | 0600, makedev(1, 5)) != 0) return false;
  const int fd = open(probe.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) ::close(fd);
  fs::remove(probe);
  return fd >= 0;
}

struct Tally {
  // Indexed by HostileSetup::unprivileged, false being 0 and true 1, here and in judge().
  int setups[2] = {0, 0};  // root's share, 65534's
  int finished[2] = {0, 0};
};

// generate() makes the setups in memory. judge() lays each out twice, lets worker processes run
// checkAndRun on the pairs, and then, as root, compares the check's copy with its earlier state
// and the check's verdict with the run's screen.
class VerdictHostile : public RunTest {
 protected:
  void SetUp() override {
    if (geteuid() != 0) {
      GTEST_SKIP() << "needs root: to give files to another user, to drop to uid 65534, and "
                      "to read back files that refuse that user";
    }
    // Reachable by the unprivileged user.
    fs::permissions(folder_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
    // Probed in the folder where the setups will stand, since the answer depends on that file
    // system.
    can_.deviceNodes = deviceNodesWork(folder_);
    appendOnlyRefused_ = appendOnlyRefused(folder_);
  }

  // Both programs on each setup, root's share and 65534's at once in
  // workers, then each copy read back and judged: how many of each share
  // ended on "Finished".
  Tally judge(const std::vector<HostileSetup>& setups) {
    const auto started = std::chrono::steady_clock::now();
    Flagged flagged;
    std::vector<Entries> before(setups.size());
    // All threads of inParallel() are joined before the workers are forked below; a fork takes
    // just the calling thread along, and a lock held by another would stay locked in the child.
    inParallel(setups.size(), [&](std::size_t i) {
      const HostileSetup& s = setups[i];
      const fs::path setup = folder_ / std::to_string(i);
      fs::create_directory(setup);
      // Mode 0701 lets the unprivileged user pass through to his copy, but neither list this
      // folder nor add to it.
      fs::permissions(setup, fs::perms::owner_all | fs::perms::others_exec);
      layOut(s, setup / "check", userOf(s), true, flagged);
      layOut(s, setup / "run", userOf(s), false, flagged);
      // Recorded after both copies are laid out. The reading leaves no access time moved, so it
      // does not count as a change by the check.
      before[i] = entriesOf(setup / "check", userOf(s));
    });
    std::vector<std::size_t> shares[2];
    for (std::size_t i = 0; i < setups.size(); ++i) shares[setups[i].unprivileged].push_back(i);
    const auto work = [&](std::size_t i) {
      const fs::path setup = folder_ / std::to_string(i);
      return checkAndRun((setup / "check").string(), (setup / "run").string(), setups[i].tail,
                         setups[i].comspec);
    };
    // Two shares run at once, so each gets half the processors, from 1 to 4 workers; half of 1 is
    // 0 and is raised to 1.
    const unsigned perShare = std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u);
    std::vector<Worker> workers;
    for (int share = 0; share < 2; ++share) {
      for (unsigned w = 0; w < perShare; ++w) {
        std::vector<std::size_t> indices;
        // Deals the share out in turn: with 4 workers, worker 1 takes positions 1, 5, 9 and so on,
        // so costly setups spread among them.
        for (std::size_t k = w; k < shares[share].size(); k += perShare) {
          indices.push_back(shares[share][k]);
        }
        workers.push_back(startWorker(indices, share ? kUnprivileged : 0,
                                      folder_ / ("outcomes-" + std::to_string(workers.size())),
                                      work));
      }
    }
    std::map<std::size_t, Outcome> outcomes;
    for (const Worker& worker : workers) {
      // The workers are awaited one after the other while all run. They write to files, not pipes,
      // so none blocks because its results are not yet read.
      std::string ending;
      const auto some = outcomesOf(worker, ending);
      outcomes.insert(some.begin(), some.end());
      for (const std::size_t i : worker.indices) {
        // Outcomes come in the order of the indices, so the first one lacking is the setup on
        // which the worker ended. Those after it were not tried, so it alone is reported.
        if (ending.empty() || some.contains(i)) continue;
        ADD_FAILURE() << "the worker " << ending << " on setup " << i << ", "
                      << describe(setups[i], compiler_, other_);
        break;
      }
    }

    Tally tally;
    int faults = 0;
    const auto fault = [&](const std::string& text) {
      // All faults are counted, but just the first kShownFaults are printed; the EXPECT_EQ below
      // fails on any.
      if (++faults <= kShownFaults) ADD_FAILURE() << text;
    };
    for (const auto& [i, outcome] : outcomes) {
      const HostileSetup& s = setups[i];
      const fs::path setup = folder_ / std::to_string(i);
      const std::string trace =
          "setup " + std::to_string(i) + ", " + describe(s, compiler_, other_) + shown(outcome);
      const Entries after = entriesOf(setup / "check", userOf(s));
      if (after != before[i])
        fault("the check changed its copy:\n" + changes(before[i], after) + trace);
      std::string rewritten;
      // The whole copy is searched, not netmail alone, as a hazard may have moved the messages to
      // realnetmail; messageNumberIn() looks at the last part of the path.
      for (const auto& [name, entry] : entriesOf(setup / "run", userOf(s))) {
        // No message of the layout starts so: only the rewrite's header does.
        if (entry.kind == 'f' && !messageNumberIn(name).empty() &&
            entry.bytes.starts_with("Morvel")) {
          rewritten = messageNumberIn(name);
        }
      }
      const std::string why = disagreement(outcome, rewritten, s.mayBeUnforeseen);
      if (!why.empty()) fault(why + "\n" + trace);
      ++tally.setups[s.unprivileged];
      tally.finished[s.unprivileged] += outcome.rows.at(2) == " Finished";
    }
    // An append-only folder lets no entry in it be removed, so the flags go before remove_all.
    flagged.clear();
    inParallel(setups.size(), [&](std::size_t i) { fs::remove_all(folder_ / std::to_string(i)); });
    EXPECT_EQ(faults, 0) << "setups where the check and the run disagree (the first "
                         << kShownFaults << " shown)";
    std::printf("[   INFO   ] %d setups as root, %d as uid 65534, in %lld ms%s\n", tally.setups[0],
                tally.setups[1],
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           std::chrono::steady_clock::now() - started)
                                           .count()),
                can_.deviceNodes ? "" : "; no device nodes, as they do not open here");
    return tally;
  }

  static uid_t userOf(const HostileSetup& s) { return s.unprivileged ? kUnprivileged : 0; }

  std::vector<HostileSetup> generate(unsigned seed, int setups, bool appendOnly) {
    // One engine serves both generators, so the seed fixes the whole list. Where device nodes do
    // not work, hazards are drawn again and the setups from there on differ.
    Generator g(seed);
    HostileGenerator hostile(g, compiler_, other_, can_);
    std::vector<HostileSetup> all;
    for (int i = 0; i < setups; ++i) {
      all.push_back(hostile.next(appendOnly));
      all.back().unprivileged = g.chance(50);
    }
    return all;
  }

  Abilities can_;
  // The reason that append-only flags cannot be used here, or empty when they can.
  std::optional<std::string> appendOnlyRefused_;
  const std::string compiler_ = fixture("compiler/plain/netmail/1.msg");
  const std::string other_ = storedMessage("Someone", "Hi");
};

TEST_F(VerdictHostile, HostileSetupsAsRootAndAsAnotherUser) {
  const Tally tally = judge(generate(442, kHostileSetups, false));
  // Each share reaches both ends, so that both halves of the claim are tried.
  for (int share = 0; share < 2; ++share) {
    // A share of 1200 setups has to finish more than 120 and fewer than 1080 times. A generator
    // change that made nearly all setups fail, or nearly all succeed, would show here.
    EXPECT_GT(tally.finished[share], tally.setups[share] / 10) << "share " << share;
    EXPECT_LT(tally.finished[share], tally.setups[share] * 9 / 10) << "share " << share;
  }
}

TEST_F(VerdictHostile, AppendOnlySetups) {
  if (appendOnlyRefused_) {
    GTEST_SKIP() << "the file system under " << folder_
                 << " takes no append-only flag, so these rows are left out: "
                 << *appendOnlyRefused_;
  }
  // Each of these setups asks for an append-only entry on top of the drawn hazards, though
  // appendOnly() may pass over a target that no longer suits.
  const Tally tally = judge(generate(24, kAppendOnlySetups, true));
  // Most append-only setups stop the run; some must not.
  for (int share = 0; share < 2; ++share) {
    EXPECT_GT(tally.finished[share], 0) << "share " << share;
    EXPECT_LT(tally.finished[share], tally.setups[share] / 2) << "share " << share;
  }
}

}  // namespace
}  // namespace morvel::testing
