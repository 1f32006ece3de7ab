/*
 * Stands in for the disk during a dry run by keeping what the run would change in a map from host
 * path to Change. Each operation looks in that map first and turns to the disk only for paths it
 * does not hold. A change then goes through three stages: an ask function may refuse it, a Step is
 * added to the report, and put or drop records it for later operations. The file and folder
 * classes hold a reference to the DryRunFileSystem and report back to it, so it must outlive them.
 * A new or updated file reaches the map only when it is closed.
 */
#include "platform/DryRunFileSystem.h"

#include <algorithm>

#include "platform/DryRunSystem.h"
#include "platform/EntryState.h"
#include "platform/LeftoverTemporaries.h"
#include "text/Failure.h"

namespace morvel {
namespace {

// Bytes that a run made, read as a file is.
class MemoryFile final : public InputFile {
 public:
  explicit MemoryFile(std::shared_ptr<const std::string> bytes) : bytes_(std::move(bytes)) {}

  std::uint64_t length() const override { return bytes_->size(); }
  // An offset at or past the end gives an empty string, since substr would throw for one beyond
  // the size. A count that runs over is clipped: 10 bytes read at 8 for 64 give the last 2.
  std::string readAt(std::uint64_t offset, std::size_t count) const override {
    if (offset >= bytes_->size()) return {};
    return bytes_->substr(static_cast<std::size_t>(offset), count);
  }
  void close() override {}
  std::size_t readSome(char* buffer, std::size_t capacity) override {
    // position_ grows only by what was copied, so it cannot pass the size and the subtraction
    // cannot wrap. At the end n is 0, which tells the caller to stop.
    const std::size_t n = std::min(capacity, bytes_->size() - position_);
    std::copy_n(bytes_->data() + position_, n, buffer);
    position_ += n;
    return n;
  }

 private:
  std::shared_ptr<const std::string> bytes_;
  std::size_t position_ = 0;
};

std::string wholeFile(const std::string& hostPath) {
  const auto file = openUntouched(hostPath);
  return file->readAt(0, static_cast<std::size_t>(file->length()));
}

// Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is
// returned.
std::string nameIn(const std::string& hostPath) {
  return hostPath.substr(hostPath.find_last_of("\\/") + 1);
}

[[noreturn]] void notThere(const std::string& what, const std::string& hostPath) {
  throw Failure(what + " " + hostPath + ": no such file");
}

[[noreturn]] void notRegular(const std::string& hostPath) {
  throw Failure("not a regular file: " + hostPath);
}

}  // namespace

// The log, opened to read and write: its bytes as they stand, its entry kept.
class DryUpdateFile final : public UpdateFile {
 public:
  // made says that the log was not there before the run, and device that writes go to the null
  // device and leave nothing to keep.
  DryUpdateFile(DryRunFileSystem& files, std::string hostPath, std::string bytes, bool made,
                bool device)
      : files_(files),
        hostPath_(std::move(hostPath)),
        bytes_(std::move(bytes)),
        made_(made),
        device_(device) {}
  // As the run removes a log it made when no entry went in.
  ~DryUpdateFile() override {
    // openForUpdate has already added the Created step for such a log, so the report shows it made
    // and then removed. No change is dropped here, because none is put before an entry is written.
    if (made_ && !written_) {
      files_.step(DryRunFileSystem::Step(DryRunFileSystem::Step::Removed, hostPath_));
    }
  }

  std::uint64_t length() const override { return bytes_.size(); }
  std::string readAt(std::uint64_t offset, std::size_t count) const override {
    if (offset >= bytes_.size()) return {};
    return bytes_.substr(static_cast<std::size_t>(offset), count);
  }
  void close() override {}
  void writeAndClose(std::uint64_t offset, std::string_view bytes) override {
    const std::uint64_t end = offset + bytes.size();
    if (mayRefuseWrites(hostPath_)) {
      // Nor does such a file system count blocks.
      files_.noteUnforeseen("whether " + hostPath_ +
                            " takes the entry: a kernel file opens for writing, yet may refuse "
                            "the bytes");
    } else if (!device_) {
      // Room is asked for the size before and after the write. For a log of 100 bytes, 20 bytes at
      // 90 ask for 110, while 20 bytes at 10 still ask for 100.
      askRoom(hostPath_, bytes_.size(), std::max<std::uint64_t>(end, bytes_.size()));
    }
    files_.step(
        DryRunFileSystem::Step(DryRunFileSystem::Step::Entry, hostPath_, bytes.size(), offset));
    // Set only after the questions above. If one of them throws, the destructor still reports a
    // log that the run made as removed.
    written_ = true;
    if (device_) return;
    std::string after = bytes_;
    // The string must reach the end of the entry before replace overwrites that range. With 5
    // bytes and an entry of 3 at offset 5, it grows to 8 and the last 3 are replaced. A gap before
    // the offset would hold zero bytes.
    if (after.size() < end) after.resize(static_cast<std::size_t>(end));
    after.replace(static_cast<std::size_t>(offset), bytes.size(), bytes);
    files_.put(hostPath_, std::move(after), made_);
  }

 private:
  DryRunFileSystem& files_;
  std::string hostPath_;
  std::string bytes_;
  bool made_;
  bool device_;
  bool written_ = false;
};

// A new file: its bytes are kept when it is closed.
class DryOutputFile final : public OutputFile {
 public:
  DryOutputFile(DryRunFileSystem& files, std::string hostPath)
      : files_(files), hostPath_(std::move(hostPath)) {}

  void write(std::string_view bytes) override { bytes_.append(bytes); }
  // Until this call the file system knows nothing of the file, so one destroyed unclosed leaves
  // neither a step nor a change. The size is read for the step before the bytes are moved into
  // put.
  void close() override {
    askRoom(hostPath_, 0, bytes_.size());
    files_.step(DryRunFileSystem::Step(DryRunFileSystem::Step::Wrote, hostPath_, bytes_.size()));
    files_.put(hostPath_, std::move(bytes_), true);
  }

 private:
  DryRunFileSystem& files_;
  std::string hostPath_;
  std::string bytes_;
};

// The walk's folder: probes made and deleted in memory, messages read from disk.
class DryRunFolder final : public Folder {
 public:
  DryRunFolder(DryRunFileSystem& files, std::string hostFolder)
      : files_(files), hostFolder_(std::move(hostFolder)) {}

  // Looks in memory first, then on disk. A missing message is put in memory as an empty file
  // without a step, as remove reports it through probed. One on disk is opened for its real bytes,
  // once the system is asked whether it could be opened for appending.
  Entry touchAndOpen(std::string_view name) override {
    const std::string path = entryPath(files_, hostFolder_, std::string(name));
    // The walk deletes only what it has just opened: a million probes need
    // no list of names.
    opened_ = path;
    if (const auto* change = files_.changeAt(path); change && change->present) {
      return {nameIn(path), std::make_unique<MemoryFile>(change->bytes)};
    }
    // A change that gets this far is a removal, so the path counts as empty although the file
    // still stands on disk.
    const FoundEntry found = files_.changeAt(path) ? FoundEntry{} : findEntry(path);
    switch (found.kind) {
      case FoundEntry::Nothing:
        askCreate(path);
        files_.put(path, {}, true);
        return {nameIn(path), std::make_unique<MemoryFile>(std::make_shared<const std::string>())};
      case FoundEntry::LinkToNothing:
        notThere("open", path);
      case FoundEntry::File: {
        auto file = openUntouched(path);
        askOpenForWriting(path, WriteAccess::Append);
        files_.step(DryRunFileSystem::Step(DryRunFileSystem::Step::Opened, path, found.size));
        return {nameIn(path), std::move(file)};
      }
      default:
        notRegular(path);
    }
  }

  void remove(std::string_view name) override {
    // The path found by touchAndOpen is used again when the name matches. Any other name is joined
    // to the folder as it is given.
    const std::string path =
        nameIn(opened_) == name ? opened_ : hostFolder_ + "/" + std::string(name);
    const auto* change = files_.changeAt(path);
    if (change && !change->present) notThere("delete", path);
    // Copied out before the erase below, which destroys the Change that the pointer refers to.
    const bool made = change && change->made;
    askRemove(path, made);
    if (made) {
      files_.changes_.erase(path);
      files_.probed(path);
      return;
    }
    files_.drop(path);
    files_.step(DryRunFileSystem::Step(DryRunFileSystem::Step::Removed, path));
  }

 private:
  DryRunFileSystem& files_;
  std::string hostFolder_;
  std::string opened_;
};

// The pointer leads into the map and stays valid until that entry is erased, so callers must not
// use it after drop.
const DryRunFileSystem::Change* DryRunFileSystem::changeAt(const std::string& hostPath) const {
  const auto it = changes_.find(hostPath);
  return it == changes_.end() ? nullptr : &it->second;
}

// made is sticky: a file that the run made and then rewrites still counts as its own, even when
// the caller passes false. New bytes get a new shared string, so a MemoryFile opened earlier goes
// on reading the old ones.
void DryRunFileSystem::put(const std::string& hostPath, std::string bytes, bool made) {
  Change& change = changes_[hostPath];
  change.made = change.made || made;
  change.present = true;
  change.bytes = std::make_shared<const std::string>(std::move(bytes));
}

void DryRunFileSystem::drop(const std::string& hostPath) {
  Change& change = changes_[hostPath];
  if (change.made) {
    changes_.erase(hostPath);
    return;
  }
  // The entry stays in the map as a mark of removal. Without it the next lookup would go to the
  // disk and find the file again.
  change.present = false;
  change.bytes.reset();
}

void DryRunFileSystem::heldLock(const std::string& hostPath) {
  Step held(Step::LockHeld, hostPath);
  held.holder = lockHolder(hostPath);
  step(std::move(held));
}

void DryRunFileSystem::step(Step step) {
  steps_.push_back(std::move(step));
}

void DryRunFileSystem::probed(const std::string& hostPath) {
  // A long walk probes thousands in a row: one step says it for them all.
  if (!steps_.empty() && steps_.back().kind == Step::Probed) {
    // Missing messages 1, 2 and 3 probed in turn give one step with the path of 1, the lastPath of
    // 3 and a count of 3. Any other step between them starts a new one.
    ++steps_.back().count;
    steps_.back().lastPath = hostPath;
    return;
  }
  Step probe(Step::Probed, hostPath);
  probe.lastPath = hostPath;
  steps_.push_back(std::move(probe));
}

bool DryRunFileSystem::isThere(const std::string& hostPath) {
  if (const Change* change = changeAt(hostPath)) return change->present;
  return FileSystem::isThere(hostPath);
}

std::optional<std::string> DryRunFileSystem::bytesAt(const std::string& hostPath) const {
  const Change* change = changeAt(hostPath);
  if (!change || !change->present) return std::nullopt;
  return *change->bytes;
}

void DryRunFileSystem::noteUnforeseen(std::string what) {
  if (std::find(unforeseen_.begin(), unforeseen_.end(), what) == unforeseen_.end()) {
    unforeseen_.push_back(std::move(what));
  }
}

void DryRunFileSystem::touch(std::string_view dosPath) {
  const std::string path = hostPath(dosPath);
  if (const Change* change = changeAt(path); change && change->present) return;
  const FoundEntry found = changeAt(path) ? FoundEntry{} : findEntry(path);
  switch (found.kind) {
    case FoundEntry::Nothing:
      askCreate(path);
      put(path, {}, true);
      step(Step(Step::Created, path));
      return;
    case FoundEntry::LinkToNothing:
      // Nothing is made behind a link; what follows the touch meets it.
      return;
    case FoundEntry::File:
      // The touch of a file on disk adds no step and no change; only the question whether it may
      // be opened is put.
      askOpenForWriting(path, WriteAccess::Append);
      return;
    default:
      notRegular(path);
  }
}

std::unique_ptr<InputFile> DryRunFileSystem::openForReading(std::string_view dosPath) {
  const std::string path = hostPath(dosPath);
  if (const Change* change = changeAt(path)) {
    if (!change->present) notThere("open", path);
    return std::make_unique<MemoryFile>(change->bytes);
  }
  const FoundEntry found = findEntry(path);
  if (found.kind == FoundEntry::Nothing || found.kind == FoundEntry::LinkToNothing) {
    notThere("open", path);
  }
  if (found.kind != FoundEntry::File) notRegular(path);
  return openUntouched(path);
}

std::unique_ptr<UpdateFile> DryRunFileSystem::openForUpdate(std::string_view dosPath,
                                                            const LockWait&) {
  const std::string path = hostPath(dosPath);
  // A file already in memory is neither asked about nor checked for a lock. It passes its made
  // mark on, so that put receives the same value after the entry.
  if (const Change* change = changeAt(path); change && change->present) {
    return std::make_unique<DryUpdateFile>(*this, path, *change->bytes, change->made, false);
  }
  const FoundEntry found = changeAt(path) ? FoundEntry{} : findEntry(path);
  switch (found.kind) {
    case FoundEntry::Nothing:
      askCreate(path);
      // The empty log is reported but not put in the map. It gets there with its first entry, in
      // writeAndClose.
      step(Step(Step::Created, path));
      return std::make_unique<DryUpdateFile>(*this, path, std::string(), true, false);
    case FoundEntry::NullDevice:
      askOpenForWriting(path, WriteAccess::ReadWrite);
      return std::make_unique<DryUpdateFile>(*this, path, std::string(), false, true);
    case FoundEntry::File: {
      askOpenForWriting(path, WriteAccess::ReadWrite);
      // Never waited for: the check says that another run holds it, and goes on.
      const bool held = fileLockState(path) == LockState::HeldElsewhere;
      if (held) heldLock(path);
      std::string bytes;
      try {
        bytes = wholeFile(path);
      } catch (const Failure&) {
        // Windows' lock keeps even readers out; the holder's entry will stand
        // before this one anyway.
        if (!held) throw;
      }
      return std::make_unique<DryUpdateFile>(*this, path, std::move(bytes), false, false);
    }
    default:
      notRegular(path);
  }
}

std::unique_ptr<OutputFile> DryRunFileSystem::createForWriting(std::string_view dosPath) {
  const std::string path = hostPath(dosPath);
  const Change* change = changeAt(path);
  // Anything on disk blocks the creation, even a link to nothing. A path that the run has removed
  // is free again, whatever the disk still holds.
  if ((change && change->present) || (!change && findEntry(path).kind != FoundEntry::Nothing)) {
    throw Failure("already there: " + path);
  }
  askCreate(path);
  return std::make_unique<DryOutputFile>(*this, path);
}

void DryRunFileSystem::remove(std::string_view dosPath) {
  const std::string path = hostPath(dosPath);
  const Change* change = changeAt(path);
  if (change && !change->present) notThere("delete", path);
  if (!change && findEntry(path).kind == FoundEntry::Nothing) notThere("delete", path);
  // The made mark is read before drop, which may erase the Change. A refusal leaves both the map
  // and the steps as they were.
  askRemove(path, change && change->made);
  drop(path);
  step(Step(Step::Removed, path));
}

void DryRunFileSystem::replace(std::string_view dosPath, std::string_view bytes) {
  const std::string path = hostPath(dosPath);
  const Change* change = changeAt(path);
  bool there = change && change->present;
  if (!change) {
    const FoundEntry found = findEntry(path);
    if (found.kind != FoundEntry::Nothing && found.kind != FoundEntry::LinkToNothing &&
        found.kind != FoundEntry::File) {
      notRegular(path);
    }
    there = found.kind == FoundEntry::File;
  }
  askReplace(path, bytes.size());
  step(Step(Step::Replaced, path, bytes.size()));
  // A file that was not there before counts as made by the run. After a touch, there is true and
  // false is passed, but put keeps the earlier mark.
  put(path, std::string(bytes), !there);
}

void DryRunFileSystem::removeLeftoverTemporaries(std::string_view dosFolder) {
  for (const std::string& path : leftoverTemporaries(*this, hostPath(dosFolder))) {
    // A path that the run has already changed is left alone, so it is neither asked about nor
    // reported a second time.
    if (changeAt(path)) continue;
    askRemove(path, false);
    drop(path);
    step(Step(Step::Removed, path));
  }
}

std::pair<Lock, Lock> DryRunFileSystem::lockFolders(std::string_view first, std::string_view second,
                                                    const LockWait&) {
  // Both folders are looked at even when the first is held, so the report can name two holders.
  // The Locks returned are default-constructed.
  for (const std::string_view folder : {first, second}) {
    const std::string path = hostPath(folder);
    if (folderLockState(path) == LockState::HeldElsewhere) heldLock(path);
  }
  return {};
}

std::unique_ptr<Folder> DryRunFileSystem::folderAt(std::string_view dosFolder) {
  std::string host = hostPath(dosFolder);
  askOpenFolder(host);
  return std::make_unique<DryRunFolder>(*this, std::move(host));
}

}  // namespace morvel
