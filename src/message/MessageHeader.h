#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace morvel {

struct RunContext;

// The FTS-0001 stored message header. Texts are NUL-terminated in their
// fields; words are 16 bits, low byte first.
//
//   offset width field           offset width field
//        0   36 fromUserName        174    2 destNet
//       36   36 toUserName          176    2 destZone
//       72   72 subject             178    2 origZone
//      144   20 DateTime            180    2 destPoint
//      164    2 timesRead           182    2 origPoint
//      166    2 destNode            184    2 replyTo
//      168    2 origNode            186    2 Attribute
//      170    2 cost                188    2 nextReply
//      172    2 origNet             190      (the text begins)
namespace HeaderField {
inline constexpr std::size_t fromUserName = 0;
inline constexpr std::size_t toUserName = 36;
inline constexpr std::size_t subject = 72;
inline constexpr std::size_t dateTime = 144;
inline constexpr std::size_t timesRead = 164;
inline constexpr std::size_t destNode = 166;
inline constexpr std::size_t origNode = 168;
inline constexpr std::size_t cost = 170;
inline constexpr std::size_t origNet = 172;
inline constexpr std::size_t destNet = 174;
inline constexpr std::size_t destZone = 176;
inline constexpr std::size_t origZone = 178;
inline constexpr std::size_t destPoint = 180;
inline constexpr std::size_t origPoint = 182;
inline constexpr std::size_t replyTo = 184;
inline constexpr std::size_t attribute = 186;
inline constexpr std::size_t nextReply = 188;
inline constexpr std::size_t size = 190;
}  // namespace HeaderField

using MessageHeader = std::array<char, HeaderField::size>;
static_assert(sizeof(MessageHeader) == 190);

// Private, FileAttached, KillSent and Local.
inline constexpr int kBaseAttribute = 0x0191;
// Room for the subject's text, its NUL ending the field.
inline constexpr std::size_t kSubjectRoom = 71;

// Writes a word of the header; a value that does not fit 0 to 65535 once
// split into its two bytes is a std::out_of_range.
void putHeaderWord(MessageHeader& header, std::size_t offset, double value);
void putHeaderWord(MessageHeader& header, std::size_t offset, std::string_view text);

// The header of the rewritten message, from the run's record.
MessageHeader buildHeader(const RunContext& context);

}  // namespace morvel
