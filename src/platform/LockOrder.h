#pragma once

#include <optional>
#include <utility>

#include "platform/Lock.h"

namespace morvel {

// Locks two folders in the one order that every run keeps, the lower
// identity first whichever folder it is, so that no two runs wait for each
// other; one lock when both are the same folder. A folder that is not there
// (nullopt) goes unlocked. `Folder` has an `identity`; `lock(folder)` takes
// the lock of one, waiting as it must, and returns it.
template <typename Folder, typename LockOne>
std::pair<Lock, Lock> lockInOrder(std::optional<Folder> one, std::optional<Folder> two,
                                  LockOne lock) {
  if (one && two && one->identity == two->identity) two.reset();
  Lock first;
  Lock second;
  if (one && two && two->identity < one->identity) {
    second = lock(*two);
    first = lock(*one);
  } else {
    if (one) first = lock(*one);
    if (two) second = lock(*two);
  }
  return {std::move(first), std::move(second)};
}

}  // namespace morvel
