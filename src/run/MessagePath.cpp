/*
 * Builds message file names from whole numbers held as floats, casting first so that 18 gives
 * "18", not "18.000000".
 */
#include "run/MessagePath.h"

namespace morvel {

std::string messageDigits(float messageNumber) {
  return std::to_string(static_cast<long long>(messageNumber));
}

std::string messagePath(std::string_view messagesDir, float messageNumber) {
  return std::string(messagesDir) + messageDigits(messageNumber) + ".MSG";
}

}  // namespace morvel
