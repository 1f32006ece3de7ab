/*
 * Joins the caller's text and strerror's words for errno into a Failure.
 */
#include "platform/Failure.h"

#include <cerrno>
#include <cstring>

namespace morvel {

void failWithErrno(const std::string& what) {
  throw Failure(what + ": " + std::strerror(errno));
}

}  // namespace morvel
