/*
 * Tests how message names are parsed and written, and how FolderIndex stores them. The parsing
 * table also feeds each accepted name back through spelt, so the two functions must stay each
 * other's inverse. The index test then notes a mix of names, completes the index and asks for
 * spellings by number.
 */
#include "dos/FolderIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace morvel {
namespace {

TEST(MessageName, WhatCountsAsOne) {
  // Spelling is a three-bit number with a set bit for a small letter, M being the highest: "mSg"
  // is 4 + 0 + 1 = 5.
  const struct {
    const char* name;
    std::uint32_t number;  // 0: not a message name
    int spelling;
  } cases[] = {
      {"17.MSG", 17, 0},
      {"17.msg", 17, 7},
      {"17.mSg", 17, 5},
      {"1.MSg", 1, 1},
      {"9999999.msg", 9'999'999, 7},
      {"10000000.msg", 0, 0},
      {"017.msg", 0, 0},
      {"0.msg", 0, 0},
      {".msg", 0, 0},
      {"17.ms", 0, 0},
      {"17.msgx", 0, 0},
      {"17.txt", 0, 0},
      {"17x.msg", 0, 0},
      {"-1.msg", 0, 0},
      {"17.m\xD3g", 0, 0},
      {"17 .msg", 0, 0},
      {"17", 0, 0},
      {"", 0, 0},
  };
  for (const auto& c : cases) {
    const auto parsed = parseMessageName(c.name);
    ASSERT_EQ(parsed.has_value(), c.number != 0) << c.name;
    // A refused name has no value to look at.
    if (!parsed) continue;
    EXPECT_EQ(parsed->number, c.number) << c.name;
    EXPECT_EQ(parsed->spelling, c.spelling) << c.name;
    EXPECT_EQ(spelt(c.number, c.spelling), c.name);
  }
}

TEST(MessageName, SpellingsAreNumberedInByteOrder) {
  std::vector<std::string> names;
  for (int spelling = 0; spelling < kSpellings; ++spelling) names.push_back(spelt(42, spelling));
  // Holds because capitals sort before small letters in ASCII, and M, the first letter to differ,
  // carries the highest bit.
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  EXPECT_EQ(names.front(), "42.MSG");
  EXPECT_EQ(names.back(), "42.msg");
}

TEST(FolderIndex, KeepsEachNumbersSpellings) {
  FolderIndex index;
  for (const char* name : {"1.msg", "1.MSG", "64.Msg", "9999999.msg", "0017.msg", "x.lax", "."}) {
    index.note(name);
  }
  index.complete();
  EXPECT_EQ(index.spellingsOf(1), (1 << 0) | (1 << 7));
  EXPECT_EQ(index.spellingsOf(64), 1 << 3);
  EXPECT_EQ(index.spellingsOf(9'999'999), 1 << 7);
  EXPECT_EQ(index.spellingsOf(17), 0) << "a leading zero names no message";
  EXPECT_EQ(index.spellingsOf(2), 0);
  // Far past the end of the stored bits, so this must give 0 rather than read outside the vector.
  EXPECT_EQ(index.spellingsOf(4'000'000'000u), 0);
  index.note("2.msg");
  EXPECT_EQ(index.spellingsOf(2), 0) << "a complete index takes nothing more";
}

}  // namespace
}  // namespace morvel
