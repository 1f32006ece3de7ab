#include "message/MessageHeader.h"

#include <algorithm>
#include <cmath>

#include "run/RunContext.h"
#include "text/NumericValue.h"

namespace morvel {
namespace {

unsigned char byteOf(double part) {
  // An address part may read as a fraction ("125E-1" as 12.5): the byte is the
  // nearest whole number, a half going to the even neighbour (2.5 gives 2,
  // 3.5 gives 4), so that a control file gives the words it has always given.
  const double rounded = std::nearbyint(part);
  if (!(rounded >= 0 && rounded <= 255)) throw HeaderWordOutOfRange("header word out of range");
  return static_cast<unsigned char>(rounded);
}

// Does no bounds check; callers cut the text to its field beforehand.
void putText(MessageHeader& header, std::size_t offset, std::string_view text) {
  std::copy(text.begin(), text.end(), header.begin() + static_cast<std::ptrdiff_t>(offset));
}

}  // namespace

void putHeaderWord(MessageHeader& header, std::size_t offset, double value) {
  // 4660 (0x1234) splits into 18 and 52. Rounding comes after the split, so 65535.6 leaves a low
  // part of 255.6, which rounds to 256 and throws.
  const double high = std::floor(value / 256);
  const double low = value - 256 * high;
  // Both bytes are converted before either is stored, so a throw leaves the header unchanged.
  const unsigned char lowByte = byteOf(low);
  const unsigned char highByte = byteOf(high);
  header[offset] = static_cast<char>(lowByte);
  header[offset + 1] = static_cast<char>(highByte);
}

void putHeaderWord(MessageHeader& header, std::size_t offset, std::string_view text) {
  putHeaderWord(header, offset, numericValue(text));
}

MessageHeader buildHeader(const RunContext& context) {
  MessageHeader header{};
  putText(header, HeaderField::fromUserName, "Morvel");
  putText(header, HeaderField::toUserName, "Coordinator");
  putText(header, HeaderField::subject, std::string_view(context.subject).substr(0, kSubjectRoom));
  putText(header, HeaderField::dateTime, context.dateStamp.substr(0, 19));
  for (const AddressWord& word : kAddressWords) {
    if (!word.part) continue;
    const FidoAddress& address = word.fromOrigin ? context.origin : context.destination;
    putHeaderWord(header, word.offset, address.*word.part);
  }
  putHeaderWord(header, HeaderField::attribute,
                static_cast<double>(kBaseAttribute + context.settings.attributeExtra));
  return header;
}

}  // namespace morvel
