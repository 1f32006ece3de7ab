#pragma once

#include <optional>
#include <utility>

#include "platform/Lock.h"

namespace morvel {

// Locks two open folders in the one order that every run keeps, the lower
// identity first whichever folder it is, so that no two runs wait for each
// other; one lock when both are the same folder. A folder that is not there
// (nullopt) goes unlocked. `Folder` has a `handle` to lock and an `identity`.
template <typename Folder>
std::pair<Lock, Lock> lockInOrder(std::optional<Folder> one, std::optional<Folder> two,
                                  const LockWait& wait) {
  if (one && two && one->identity == two->identity) two.reset();
  const bool swapped = one && two && two->identity < one->identity;
  if (swapped) {
    takeLock(two->handle, wait);
    takeLock(one->handle, wait);
  } else {
    if (one) takeLock(one->handle, wait);
    if (two) takeLock(two->handle, wait);
  }
  return {one ? Lock(std::move(one->handle)) : Lock(), two ? Lock(std::move(two->handle)) : Lock()};
}

}  // namespace morvel
