#pragma once

#include <stdexcept>
#include <string>

namespace morvel {

// A failure of the run, thrown from any floor: the run's error trap catches
// it and shows the fatal screen. Its text is never shown on the screen nor
// logged; the check reads it as the cause.
class Failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace morvel
