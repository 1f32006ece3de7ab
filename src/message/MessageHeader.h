#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "run/FidoAddress.h"
#include "run/HeaderLayout.h"
#include "text/Failure.h"

namespace morvel {

struct RunContext;

using MessageHeader = std::array<char, HeaderField::size>;
static_assert(sizeof(MessageHeader) == 190);

// Room for the subject's text, its NUL ending the field.
inline constexpr std::size_t kSubjectRoom = 71;

// The header's words that the two addresses give, in the order the header
// is built. No address gives destZone: the destination's zone goes to the
// INTL line only, and the word stays 0.
struct AddressWord {
  std::string_view name;
  std::size_t offset;
  const std::string FidoAddress::*part;  // nothing for destZone
  bool fromOrigin;
};
inline constexpr AddressWord kAddressWords[] = {
    {"destNode", HeaderField::destNode, &FidoAddress::node, false},
    {"origNode", HeaderField::origNode, &FidoAddress::node, true},
    {"destNet", HeaderField::destNet, &FidoAddress::net, false},
    {"origNet", HeaderField::origNet, &FidoAddress::net, true},
    {"origZone", HeaderField::origZone, &FidoAddress::zone, true},
    {"destZone", HeaderField::destZone, nullptr, false},
};

// A value that does not fit 0 to 65535 once split into its two bytes.
class HeaderWordOutOfRange : public Failure {
 public:
  using Failure::Failure;
};

// Writes a word of the header, or throws HeaderWordOutOfRange.
void putHeaderWord(MessageHeader& header, std::size_t offset, double value);
void putHeaderWord(MessageHeader& header, std::size_t offset, std::string_view text);

// The header of the rewritten message, from the run's record.
MessageHeader buildHeader(const RunContext& context);

}  // namespace morvel
