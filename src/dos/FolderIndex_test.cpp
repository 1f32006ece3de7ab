/*
 * Checks message names, the folder index and the search for other letter cases. No real folder is
 * read: entries are handed over as strings in a chosen order, which makes the byte order of the
 * answers testable. The index tests follow the order of use, with note for the entries, then
 * complete, then the questions, and made for names that come later.
 */
#include "dos/FolderIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace morvel {
namespace {

// Each lower-case letter adds its bit to the case number, m 4, s 2 and g 1, so "17.mSg" gives 5.
// Numbers have at most seven digits and no leading zero.
TEST(MessageName, WhatCountsAsOne) {
  const struct {
    const char* name;
    std::uint32_t number;  // 0: not a message name
    int extensionCase;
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
    // Zero can stand for a refused name because "0.msg" is itself refused.
    ASSERT_EQ(parsed.has_value(), c.number != 0) << c.name;
    if (!parsed) continue;
    EXPECT_EQ(parsed->number, c.number) << c.name;
    EXPECT_EQ(parsed->extensionCase, c.extensionCase) << c.name;
    // The round trip holds because an accepted number has just one spelling.
    EXPECT_EQ(nameWithCase(c.number, c.extensionCase), c.name);
  }
}

// otherCaseNames relies on this order. Capitals sort before small letters, and the first letter
// has the highest bit, so counting up is sorting.
TEST(MessageName, ExtensionCasesAreNumberedInByteOrder) {
  std::vector<std::string> names;
  names.reserve(kExtensionCases);
  for (int extensionCase = 0; extensionCase < kExtensionCases; ++extensionCase) {
    names.push_back(nameWithCase(42, extensionCase));
  }
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  EXPECT_EQ(names.front(), "42.MSG");
  EXPECT_EQ(names.back(), "42.msg");
}

// The numbers are picked for the bit array: 64 opens a second word, 9,999,999 makes the array grow
// far, and 4,000,000,000 asks for a word well past its end.
TEST(FolderIndex, KeepsEachNumbersExtensionCases) {
  FolderIndex index;
  for (const char* name : {"1.msg", "1.MSG", "64.Msg", "9999999.msg", "0017.msg", "x.lax", "."}) {
    index.note(name);
  }
  index.complete();
  EXPECT_EQ(index.extensionCasesOf(1), (1 << 0) | (1 << 7));
  EXPECT_EQ(index.extensionCasesOf(64), 1 << 3);
  EXPECT_EQ(index.extensionCasesOf(9'999'999), 1 << 7);
  EXPECT_EQ(index.extensionCasesOf(17), 0) << "a leading zero names no message";
  EXPECT_EQ(index.extensionCasesOf(2), 0);
  EXPECT_EQ(index.extensionCasesOf(4'000'000'000u), 0);
  index.note("2.msg");
  EXPECT_EQ(index.extensionCasesOf(2), 0) << "a complete index takes nothing more";
}

TEST(FolderIndex, OtherCasesOfAMessageInByteOrder) {
  FolderIndex index;
  for (const char* name : {"7.msg", "7.MSG", "7.Msg", "8.MSG", "9.txt"}) index.note(name);
  index.complete();
  const struct {
    const char* name;
    std::vector<std::string> others;
    bool saw;
    bool onlyInOtherCases;
  } cases[] = {
      {"7.MSG", {"7.Msg", "7.msg"}, true, false},
      {"7.msg", {"7.MSG", "7.Msg"}, true, false},
      {"7.mSG", {"7.MSG", "7.Msg", "7.msg"}, false, true},
      {"8.MSG", {}, true, false},
      {"8.msg", {"8.MSG"}, false, true},
      {"9.MSG", {}, false, false},
  };
  for (const auto& c : cases) {
    // Dereferenced unchecked, so each row must hold a valid message name, even one that the folder
    // lacks, such as "9.MSG".
    const MessageName name = *parseMessageName(c.name);
    EXPECT_EQ(index.otherCaseNames(name), c.others) << c.name;
    EXPECT_EQ(index.saw(name), c.saw) << c.name;
    EXPECT_EQ(index.onlyInOtherCases(name), c.onlyInOtherCases) << c.name;
  }
  // Only case 0 of number 8 was noted. This sets case 7 too, although the index is complete, so
  // the name now counts as seen.
  index.made("8.msg");
  EXPECT_FALSE(index.onlyInOtherCases(*parseMessageName("8.msg"))) << "a name made since counts";
}

TEST(FolderIndex, RemembersEachAnswerUntilANameIsMade) {
  FolderIndex index;
  EXPECT_EQ(index.remembered("X.LAX").answer, RememberedLookup::NotAsked);
  // Records that nothing was found, which must read back differently from never having asked.
  index.remember("X.LAX", std::nullopt);
  index.remember("SEG.CTL", "seg.ctl");
  EXPECT_EQ(index.remembered("X.LAX").answer, RememberedLookup::NoneThere);
  const RememberedLookup found = index.remembered("SEG.CTL");
  EXPECT_EQ(found.answer, RememberedLookup::Found);
  EXPECT_EQ(found.name, "seg.ctl");
  // The name is upper-cased to find its key. The old answer is dropped rather than replaced, so
  // the next lookup has to search again.
  index.made("x.LAX");
  EXPECT_EQ(index.remembered("X.LAX").answer, RememberedLookup::NotAsked);
}

// In the first row "Seg.Ctl" comes earlier in the folder, yet "SEG.CTL" wins, as E sorts before e.
// The exact name is passed over wherever it stands.
TEST(OtherCaseSearch, FirstInByteOrderThatDiffersOnlyInCase) {
  const struct {
    const char* name;
    std::vector<std::string> folder;
    std::optional<std::string> found;
  } cases[] = {
      {"seg.ctl", {"x.lax", "Seg.Ctl", "SEG.CTL", "seg.ctl"}, "SEG.CTL"},
      {"SEG.CTL", {"seg.ctl", "SEG.CTL"}, "seg.ctl"},
      {"SEG.CTL", {"SEG.CTL"}, std::nullopt},
      {"SEG.CTL", {"SEG.CTLX", "SEG_CTL", "SEG.CT"}, std::nullopt},
      {"\x8E.CTL", {"\x84.ctl"}, std::nullopt},  // only a to z fold
      {"seg.ctl", {}, std::nullopt},
  };
  for (const auto& c : cases) {
    OtherCaseSearch search(c.name);
    for (const std::string& entry : c.folder) search.consider(entry);
    EXPECT_EQ(search.found(), c.found) << c.name;
  }
}

}  // namespace
}  // namespace morvel
