#include "message/MessageHeader.h"

#include <gtest/gtest.h>

#include <string>

#include "message/SplitAddress.h"
#include "message/StoredMessageWriter.h"
#include "run/RunContext.h"

namespace morvel {
namespace {

const std::string kStamp = "05 Jan 00  14:03:27";
// The line that ends each expected text in the table below; its version must match versionText in
// contextFor.
const std::string kPid = "\x01PID: Morvel Ver 0.1\xE1\r\n";

// The defaults suit the tests that care only about addresses; the others pass their own subject or
// attribute.
RunContext contextFor(const std::string& origin, const std::string& destination,
                      std::string subject = "NET442.359", std::int16_t attributeExtra = 0) {
  RunContext context;
  context.versionText = "0.1\xE1";
  context.subject = std::move(subject);
  context.dateStamp = kStamp;
  context.settings.attributeExtra = attributeExtra;
  context.origin = splitAddress(origin);
  context.destination = splitAddress(destination);
  return context;
}

// Low byte first, as in the header: 0x191 gives the bytes 0x91 and 0x01.
std::string word(unsigned value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

// The header laid out field by field, independently of the writer.
std::string expectedHeader(const std::string& subject, unsigned destNode, unsigned origNode,
                           unsigned origNet, unsigned destNet, unsigned origZone,
                           unsigned attribute) {
  // Pads with NULs to the field's width; a longer text would be cut.
  auto field = [](std::string text, std::size_t width) {
    text.resize(width, '\0');
    return text;
  };
  // The four texts take 36 + 36 + 72 + 20 = 164 bytes and the 13 words another 26, which makes
  // 190. The first word therefore stands at offset 164 and the attribute, the twelfth, at 186.
  return field("Morvel", 36) + field("Coordinator", 36) + field(subject, 72) + field(kStamp, 20) +
         word(0) + word(destNode) + word(origNode) + word(0) + word(origNet) + word(destNet) +
         word(0) + word(origZone) + word(0) + word(0) + word(0) + word(attribute) + word(0);
}

unsigned wordAt(const std::string& bytes, std::size_t offset) {
  const unsigned low = static_cast<unsigned char>(bytes[offset]);
  const unsigned high = static_cast<unsigned char>(bytes[offset + 1]);
  return low | high << 8;
}

TEST(MessageHeader, WholeHeaderByteForByte) {
  const std::string bytes = storedMessageBytes(contextFor("2:250/12.3", "1:100/7"));
  ASSERT_GE(bytes.size(), 190u);
  // The numbers follow expectedHeader's parameters: destination node 7, origin node 12, origin net
  // 250, destination net 100, origin zone 2. With no extra attribute the base value 0x191 stands
  // alone.
  EXPECT_EQ(bytes.substr(0, 190), expectedHeader("NET442.359", 7, 12, 250, 100, 2, 0x191));
}

// One row of the table: two addresses, the text expected after the header, and the header words
// they must give.
struct Pair {
  std::string origin;
  std::string destination;
  std::string text;  // everything after the 190 header bytes
  unsigned destNode, origNode, origNet, destNet, origZone;
};

class HeaderAndKludges : public ::testing::TestWithParam<Pair> {};

TEST_P(HeaderAndKludges, ForAnAddressPair) {
  const Pair& c = GetParam();
  const std::string bytes = storedMessageBytes(contextFor(c.origin, c.destination));
  // An ASSERT, because substr(190) throws on a shorter string.
  ASSERT_GE(bytes.size(), 190u);
  EXPECT_EQ(bytes.substr(190), c.text);
  EXPECT_EQ(wordAt(bytes, 166), c.destNode);
  EXPECT_EQ(wordAt(bytes, 168), c.origNode);
  EXPECT_EQ(wordAt(bytes, 172), c.origNet);
  EXPECT_EQ(wordAt(bytes, 174), c.destNet);
  EXPECT_EQ(wordAt(bytes, 176), 0u) << "destZone is never written";
  EXPECT_EQ(wordAt(bytes, 178), c.origZone);
  // The remaining words, which no address part may reach; 186 is left out because it holds the
  // attribute.
  for (std::size_t offset : {164u, 170u, 180u, 182u, 184u, 188u}) {
    EXPECT_EQ(wordAt(bytes, offset), 0u) << offset;
  }
  EXPECT_EQ(bytes.back(), '\n') << "no NUL at the end";
}

// Zones are compared as texts for the INTL line: "2" and "02" differ and produce one, though both
// store the word 2. A point of "0" still gives an FMPT line, while an address without a point
// gives none. Text after a number, as in "12 extra", does not change the word. "\x01" stands apart
// from "FMPT" because F is a hex digit and would be taken into the escape.
INSTANTIATE_TEST_SUITE_P(
    Table, HeaderAndKludges,
    ::testing::Values(
        Pair{"2:442/0", "2:24/0", "\r\n" + kPid, 0, 0, 442, 24, 2},
        Pair{"2:250/12.3", "1:100/0",
             "\r\n\x01"
             "FMPT 3\r\n\x01INTL 1:100/0 2:250/12.3\r\n" +
                 kPid,
             0, 12, 250, 100, 2},
        Pair{"2:250/12", "02:250/1", "\r\n\x01INTL 02:250/1 2:250/12\r\n" + kPid, 1, 12, 250, 250,
             2},
        Pair{"02:250/12", "2:250/1", "\r\n\x01INTL 2:250/1 02:250/12\r\n" + kPid, 1, 12, 250, 250,
             2},
        Pair{"2:250/12.0", "2:250/1",
             "\r\n\x01"
             "FMPT 0\r\n" +
                 kPid,
             1, 12, 250, 250, 2},
        Pair{"2:250/1", "2:250/12.3.4", "\r\n\x01TOPT 3.4\r\n" + kPid, 12, 1, 250, 250, 2},
        Pair{"2:250/1.1", "1:1/2.2",
             "\r\n\x01"
             "FMPT 1\r\n\x01TOPT 2\r\n\x01INTL 1:1/2.2 2:250/1.1\r\n" +
                 kPid,
             2, 1, 250, 1, 2},
        Pair{"2:250/12 extra", "2:250/1", "\r\n" + kPid, 1, 12, 250, 250, 2},
        Pair{"2:250/12.5 ext", "1:100/0",
             "\r\n\x01"
             "FMPT 5 ext\r\n\x01INTL 1:100/0 2:250/12.5 ext\r\n" +
                 kPid,
             0, 12, 250, 100, 2},
        Pair{"1:1/65535", "1:65535/1", "\r\n" + kPid, 1, 65535, 1, 65535, 1},
        // The destination's zone reaches only the INTL line, so it is not a word.
        Pair{"2:250/1", "70000:1/1", "\r\n\x01INTL 70000:1/1 2:250/1\r\n" + kPid, 1, 1, 250, 1, 2},
        Pair{":250/1", ":1/1", "\r\n" + kPid, 1, 1, 250, 1, 0},
        Pair{"2:/", "2:/", "\r\n" + kPid, 0, 0, 0, 0, 2}));

TEST(MessageHeader, AWordOutsideSixteenBitsFails) {
  for (const auto& [origin, destination] :
       std::initializer_list<std::pair<const char*, const char*>>{
           {"2:250/65536", "2:24/0"},
           {"2:250/1", "2:24/65536"},
           {"2:65536/1", "2:24/0"},
           {"2:250/1", "2:65536/0"},
           {"65536:250/1", "2:24/0"},
           {"2:250/-1", "2:24/0"},
           {"2:250/1", "2:-24/0"},
           {"2:250/7e4", "2:24/0"},
       }) {
    EXPECT_THROW(buildHeader(contextFor(origin, destination)), HeaderWordOutOfRange)
        << origin << " " << destination;
  }
}

TEST(MessageHeader, WordsAreLowByteFirstWithHalvesToEven) {
  const struct {
    double value;
    unsigned expected;
  } cases[] = {{0, 0},         {1, 1},   {255, 255}, {256, 256},   {0x1234, 0x1234},
               {65535, 65535}, {0.5, 0}, {1.5, 2},   {254.5, 254}, {65535.4, 65535}};
  for (const auto& c : cases) {
    MessageHeader header{};
    putHeaderWord(header, 166, c.value);
    const std::string bytes(header.begin(), header.end());
    EXPECT_EQ(wordAt(bytes, 166), c.expected) << c.value;
    EXPECT_EQ(bytes.substr(0, 166), std::string(166, '\0'));
    EXPECT_EQ(bytes.substr(168), std::string(22, '\0'));
  }
  for (double value : {65536.0, 65535.6, 255.5 + 65280, -1.0, -0.4}) {
    MessageHeader header{};
    EXPECT_THROW(putHeaderWord(header, 166, value), HeaderWordOutOfRange) << value;
  }
}

TEST(MessageHeader, AttributeForEachFlagCombination) {
  // The extras 2 and 512 share no bit with 0x191, so adding them just sets those bits: 514 gives
  // 0x393, stored as 0x93 and 0x03.
  const struct {
    std::int16_t extra;
    unsigned char low, high;
  } cases[] = {{0, 0x91, 0x01}, {2, 0x93, 0x01}, {512, 0x91, 0x03}, {514, 0x93, 0x03}};
  for (const auto& c : cases) {
    const MessageHeader header = buildHeader(contextFor("2:442/0", "2:24/0", "s", c.extra));
    EXPECT_EQ(static_cast<unsigned char>(header[186]), c.low) << c.extra;
    EXPECT_EQ(static_cast<unsigned char>(header[187]), c.high) << c.extra;
  }
}

TEST(MessageHeader, SubjectFieldKeepsItsEndingNul) {
  // Longer than the field on purpose; the ASSERT below keeps the row meaningful if this text is
  // edited.
  const std::string longSubject =
      "This subject is much longer than the seventy-one bytes that the field can hold";
  ASSERT_GT(longSubject.size(), 71u);
  const struct {
    std::string subject;
    std::string field;  // the 72 bytes at offset 72
  } cases[] = {
      {"", std::string(72, '\0')},
      {"NET442.359", "NET442.359" + std::string(62, '\0')},
      {std::string(71, 'S'), std::string(71, 'S') + '\0'},
      {longSubject, longSubject.substr(0, 71) + '\0'},
      {std::string("\x01\xE1\xFF", 3), std::string("\x01\xE1\xFF", 3) + std::string(69, '\0')},
  };
  for (const auto& c : cases) {
    const MessageHeader header = buildHeader(contextFor("2:442/0", "2:24/0", c.subject));
    const std::string bytes(header.begin(), header.end());
    EXPECT_EQ(bytes.substr(72, 72), c.field) << c.subject;
    EXPECT_EQ(bytes.substr(36, 36), std::string("Coordinator") + std::string(25, '\0'));
    // A subject copied without a limit would run on into this field, which starts right after it
    // at 72 + 72 = 144.
    EXPECT_EQ(bytes.substr(144, 20), kStamp + '\0') << "the date after the subject is intact";
  }
}

}  // namespace
}  // namespace morvel
