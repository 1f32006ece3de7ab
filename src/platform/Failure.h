#pragma once

#include <stdexcept>
#include <string>

namespace morvel {

// A failure of a platform operation. The run's error trap catches it and
// shows the fatal screen; the text is for debugging only and never shown.
class Failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws a Failure naming the operation and errno's text.
[[noreturn]] void failWithErrno(const std::string& what);
// The same with the text of the system's last error code, on Windows.
[[noreturn]] void failWithLastError(const std::string& what);

}  // namespace morvel
