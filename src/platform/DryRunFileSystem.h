#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/FileSystem.h"

namespace morvel {

// A file system that changes nothing: it reads from disk, keeps every change
// that a run makes in memory, so that the run's later steps see them, and
// asks the system, without acting, whether each change would be allowed. A
// change the system would refuse fails as the run's own would.
class DryRunFileSystem final : public FileSystem {
 public:
  // One change the run made, or a thing it met, in order.
  struct Step {
    enum Kind {
      Created,   // an empty file (the touch, the log)
      Wrote,     // a new file and its bytes (the listing)
      Removed,   // an entry deleted
      Probed,    // missing messages made empty and deleted again by the walk
      Opened,    // a message the walk read
      Replaced,  // a file put in place of another (the rewrite)
      Entry,     // bytes written into a file at an offset (the log entry)
      LockHeld,  // another run holds the lock a run would wait for
    };
    Step(Kind stepKind, std::string stepPath, std::uint64_t stepSize = 0,
         std::uint64_t stepOffset = 0)
        : kind(stepKind), path(std::move(stepPath)), size(stepSize), offset(stepOffset) {}

    Kind kind;
    std::string path;  // host path; for Probed, the first one
    std::uint64_t size = 0;
    std::uint64_t offset = 0;  // Entry
    std::uint64_t count = 1;   // Probed
    std::string lastPath;      // Probed
    std::string holder;        // LockHeld: who, where the system tells
  };

  using FileSystem::FileSystem;

  // Reads come from disk, or from memory for a file the run made or changed.
  std::unique_ptr<InputFile> openForReading(std::string_view dosPath) override;
  std::unique_ptr<Folder> folderAt(std::string_view dosFolder) override;

  // Each change asks the system whether the run's own would be allowed,
  // fails as that one would, and is kept in memory: the touch's empty file,
  // the listing, a delete, the rewrite (whose room on the file system is
  // asked for too).
  void touch(std::string_view dosPath) override;
  std::unique_ptr<OutputFile> createForWriting(std::string_view dosPath) override;
  void remove(std::string_view dosPath) override;
  void replace(std::string_view dosPath, std::string_view bytes) override;
  void removeLeftoverTemporaries(std::string_view dosFolder) override;

  // Never waits, and takes nothing: a lock that another run holds is a
  // step of the report.
  std::pair<Lock, Lock> lockFolders(std::string_view first, std::string_view second,
                                    const LockWait& wait) override;
  std::unique_ptr<UpdateFile> openForUpdate(std::string_view dosPath,
                                            const LockWait& wait) override;

  const std::vector<Step>& steps() const { return steps_; }
  // The bytes a run would leave at a host path that it changed; nothing
  // where it left the file as it was or removed it.
  std::optional<std::string> bytesAt(const std::string& hostPath) const;
  // What decides the run that no question beforehand can tell, one line each.
  const std::vector<std::string>& unforeseen() const { return unforeseen_; }
  void noteUnforeseen(std::string what);

 protected:
  // The run's own changes first, then the disk.
  bool isThere(const std::string& hostPath) override;

 private:
  friend class DryRunFolder;
  friend class DryUpdateFile;
  friend class DryOutputFile;

  // A path the run changed: there with these bytes, or removed.
  // The bytes are shared with the files opened on them: a listing of a
  // million messages is kept once.
  struct Change {
    bool present = false;
    bool made = false;  // made by this run
    std::shared_ptr<const std::string> bytes;
  };
  const Change* changeAt(const std::string& hostPath) const;
  void put(const std::string& hostPath, std::string bytes, bool made);
  void drop(const std::string& hostPath);
  void step(Step step);
  void heldLock(const std::string& hostPath);
  void probed(const std::string& hostPath);

  std::map<std::string, Change> changes_;
  std::vector<Step> steps_;
  std::vector<std::string> unforeseen_;
};

}  // namespace morvel
