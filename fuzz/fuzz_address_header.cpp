// Two fuzzed addresses, split and built into the rewritten message. Parts out
// of order and header words out of range are the expected failures.
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "message/MessageHeader.h"
#include "message/SplitAddress.h"
#include "message/StoredMessageWriter.h"
#include "report/Screens.h"
#include "run/RunContext.h"

// Cuts the input into three strings, fills a RunContext with them by hand, and tests the bytes
// storedMessageBytes makes of it. Only the exceptions caught here end an input quietly; another
// type escapes and counts as a crash, as a failed check does.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // origin NUL destination NUL subject; a missing part is empty.
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  // Without a NUL left, it takes all of the rest and leaves it empty: "a", NUL, "b" gives origin
  // "a", destination "b" and no subject.
  auto take = [&rest]() {
    const auto nul = rest.find('\0');
    const std::string_view part = rest.substr(0, nul);
    rest = nul == std::string_view::npos ? std::string_view() : rest.substr(nul + 1);
    return std::string(part);
  };
  const std::string originText = take();
  const std::string destinationText = take();

  morvel::RunContext context;
  context.versionText = std::string(morvel::kVersionText);
  context.dateStamp = "22 Dec 26  12:29:04";
  // Not cut by take, so the subject can hold further NULs.
  context.subject = std::string(rest);
  constexpr std::int16_t kExtras[] = {0, 2, 512, 514};
  // The input's length picks the bits: 7 bytes give 7 % 4 = 3, so 514, CRASH's 2 and HOLD's 512
  // together.
  context.settings.attributeExtra = kExtras[size % 4];
  try {
    context.origin = morvel::splitAddress(originText);
    context.destination = morvel::splitAddress(destinationText);
  } catch (const morvel::AddressOutOfOrder&) {
    return 0;
  }
  check(context.origin.text == originText, "the address text changed");
  check(context.destination.text == destinationText, "the address text changed");

  std::string bytes;
  try {
    bytes = morvel::storedMessageBytes(context);
  } catch (const morvel::HeaderWordOutOfRange&) {
    return 0;
  } catch (const morvel::AddressOutOfOrder&) {
    return 0;
  }
  check(bytes.size() >= morvel::HeaderField::size + 2, "shorter than a header");
  // The length 7 keeps the NUL in the comparison.
  check(bytes.compare(0, 7, std::string("Morvel\0", 7)) == 0, "not from Morvel");
  check(bytes[morvel::HeaderField::subject + morvel::kSubjectRoom] == '\0',
        "the subject lost its NUL");
  check(bytes.compare(morvel::HeaderField::size, 2, "\r\n") == 0, "no empty line after the header");
  const std::string pid = std::string("\x01PID: Morvel Ver ") + context.versionText + "\r\n";
  // The size is tested first, because the unsigned subtraction would wrap on a shorter message.
  check(
      bytes.size() >= pid.size() && bytes.compare(bytes.size() - pid.size(), pid.size(), pid) == 0,
      "the message does not end with its PID line");
  return 0;
}
