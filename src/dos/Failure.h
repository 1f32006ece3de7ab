#pragma once

#include <stdexcept>
#include <string>

namespace morvel {

// A failure that no stage tests for: the run's error trap catches it and
// shows the fatal screen; the text is for debugging only and never shown.
class Failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace morvel
