/*
 * Shows what a run would store, by decoding the bytes it produced rather than repeating the values
 * that went in. Names, stamps and addresses come from the run's record, while the address words,
 * the attribute and the kludge lines are read back from the bytes, so a difference between the two
 * becomes visible. A separate check splits the addresses again and names the parts too large for a
 * header word.
 */
#include "check/MessagePreview.h"

#include <cstdio>

#include "dos/MessageName.h"
#include "message/MessageHeader.h"
#include "message/SplitAddress.h"

namespace morvel {
namespace {

std::string parts(const FidoAddress& address) {
  std::string text = "zone " + visible(address.zone) + ", net " + visible(address.net) + ", node " +
                     visible(address.node);
  if (!address.point.empty()) text += ", point " + visible(address.point);
  return text;
}

// Names each word that does not fit, with the line its text came from.
bool wordsFit(const RunContext& context, const ControlReading& reading, CheckReport& report) {
  bool fit = true;
  for (const AddressWord& word : kAddressWords) {
    if (!word.part) continue;
    const FidoAddress& address = word.fromOrigin ? context.origin : context.destination;
    // The word is written into a throwaway header, so the limit tested is the one the writing code
    // itself applies. The loop goes on after a misfit so that each one is named.
    MessageHeader scratch{};
    try {
      putHeaderWord(scratch, word.offset, address.*word.part);
    } catch (const HeaderWordOutOfRange&) {
      // The trap points to the NETADDRESS line for an origin word and to the SUBMIT line for a
      // destination word.
      report.trap(reading.lineOf[word.fromOrigin ? kNetAddress : kSubmit],
                  std::string(word.name) + " " + visible(address.*word.part) +
                      " does not fit a header word (0 to 65535)");
      fit = false;
    }
  }
  return fit;
}

}  // namespace

unsigned headerWord(std::string_view bytes, std::size_t offset) {
  // Both bytes must be there; a lone low byte at the end also gives 0.
  if (offset + 1 >= bytes.size()) return 0;
  // The bytes 34 12 (hex) give 0x34 | 0x12 << 8 = 0x1234. Going through unsigned char keeps a byte
  // such as 0x80 from spreading its sign over the upper bits.
  return static_cast<unsigned>(static_cast<unsigned char>(bytes[offset])) |
         static_cast<unsigned>(static_cast<unsigned char>(bytes[offset + 1])) << 8;
}

std::string headerText(std::string_view bytes, std::size_t offset, std::size_t width) {
  // substr throws when it starts past the end, so that is ruled out first; a width reaching past
  // the end is merely shortened. A field without a NUL is returned whole.
  if (offset >= bytes.size()) return {};
  const std::string_view field = bytes.substr(offset, width);
  return std::string(field.substr(0, field.find('\0')));
}

// Takes the context by value, because the split addresses are stored in it and the caller's record
// must stay as it is.
void nameWordsThatDoNotFit(RunContext context, const ControlReading& reading, CheckReport& report) {
  try {
    context.origin = splitAddress(context.settings.netAddress);
    context.destination = splitAddress(context.settings.submitAddress);
  } catch (const AddressOutOfOrder&) {
    return;  // already named with the values
  }
  if (!wordsFit(context, reading, report)) {
    report.item("a header word does not fit, and the run ends before the file is touched");
  }
}

void previewMessage(const RunContext& context, std::string_view written, const std::string& path,
                    CheckReport& report) {
  const std::string bytes(written);
  report.heading("What Morvel would write over " + path);
  // The trap is kept for the end of the report; the item below shows the subject already cut to
  // what the header holds.
  if (context.subject.size() > kSubjectRoom) {
    report.trap(0, "the subject has " + std::to_string(context.subject.size()) +
                       " bytes; the header keeps the first " + std::to_string(kSubjectRoom));
  }
  report.item("from \"Morvel\" to \"Coordinator\", subject " +
              visible(std::string_view(context.subject).substr(0, kSubjectRoom)));
  report.item("date " + visible(context.dateStamp) + " (the clock now; a run reads its own)");
  report.item("origin " + visible(context.origin.text) + ": " + parts(context.origin));
  report.item("destination " + visible(context.destination.text) + ": " +
              parts(context.destination));
  // Two passes over one table give a row of origin words and a row of destination words, whatever
  // order the table has.
  for (const bool origin : {true, false}) {
    std::string words = origin ? "origin words:" : "destination words:";
    for (const AddressWord& word : kAddressWords) {
      if (word.fromOrigin != origin) continue;
      words.append(" ").append(word.name).append(" ");
      words += std::to_string(headerWord(bytes, word.offset));
    }
    report.item(words);
  }
  const unsigned attribute = headerWord(bytes, HeaderField::attribute);
  // headerWord gives at most 0xFFFF, so the text is six characters and a NUL and fits the eight
  // bytes.
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%04X", attribute);
  std::string names;
  for (const NamedAttributeBit& bit : kAttributeBits) {
    if (!(attribute & bit.bit)) continue;
    names += names.empty() ? " " : ", ";
    names += bit.name;
  }
  report.item(std::string("attributes ") + hex + ":" + names);
  // The text after the header: an empty line, then the kludges, each ending CR LF.
  std::string_view text = std::string_view(bytes).substr(HeaderField::size + 2);
  while (!text.empty()) {
    const auto end = text.find("\r\n");
    std::string_view line = text.substr(0, end);
    // The first byte of a kludge line is its control byte, shown as the two characters ^A, so a
    // line must have at least that byte.
    report.item("^A" + std::string(line.substr(1)));
    text = text.substr(end + 2);
  }
}

}  // namespace morvel
