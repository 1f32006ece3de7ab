#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Below the stages, so that config (the flags), message (the header) and
// check (the names) read one table.
namespace morvel {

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

// The attribute word's bits that Morvel sets or names, in the word's order.
enum AttributeBit : std::uint16_t {
  kPrivate = 0x0001,
  kCrash = 0x0002,
  kFileAttached = 0x0010,
  kKillSent = 0x0080,
  kLocal = 0x0100,
  kHoldForPickup = 0x0200,
};
struct NamedAttributeBit {
  AttributeBit bit;
  std::string_view name;
};
inline constexpr NamedAttributeBit kAttributeBits[] = {
    {kPrivate, "Private"},   {kCrash, "Crash"}, {kFileAttached, "FileAttached"},
    {kKillSent, "KillSent"}, {kLocal, "Local"}, {kHoldForPickup, "HoldForPickup"}};

// Every rewritten message carries these; SUBMIT's flags may add the others.
inline constexpr int kBaseAttribute = kPrivate | kFileAttached | kKillSent | kLocal;
static_assert(kBaseAttribute == 0x0191);

}  // namespace morvel
