#include "dos/ListingCommand.h"

#include <gtest/gtest.h>

#include <string>

namespace morvel {
namespace {

using namespace std::string_literals;

TEST(ListingCommand, TheRunsCommandParsesBackIntoItsParts) {
  for (const std::string folder : {"netmail\\", "C:\\FIDO\\NET MAIL\\", "\\", "..\\net\\"}) {
    const std::string command = formatListingCommand(folder, "x.lax");
    EXPECT_EQ(command, "dir " + folder + "*.MSG>x.lax");
    const auto parsed = parseListingCommand(command);
    ASSERT_TRUE(parsed) << command;
    EXPECT_EQ(parsed->folder, folder);
    EXPECT_EQ(parsed->pattern, "*.MSG");
    EXPECT_EQ(parsed->target, "x.lax");
  }
}

TEST(ListingCommand, Forms) {
  const struct {
    const char* text;
    const char* folder;
    const char* pattern;
    const char* target;
  } known[] = {
      {"dir net/*.MSG>x.lax", "net/", "*.MSG", "x.lax"},
      {"dir a\\b/*.*>out", "a\\b/", "*.*", "out"},
      {"dir net\\>x", "net\\", "", "x"},
  };
  for (const auto& c : known) {
    const auto parsed = parseListingCommand(c.text);
    ASSERT_TRUE(parsed) << c.text;
    EXPECT_EQ(parsed->folder, c.folder) << c.text;
    EXPECT_EQ(parsed->pattern, c.pattern) << c.text;
    EXPECT_EQ(parsed->target, c.target) << c.text;
  }
  for (const char* unknown :
       {"dir net\\*.MSG", "dir net\\*.MSG>x>y", "dir net\\*.MSG>", "dir *.MSG>x.lax",
        "DIR net\\*.MSG>x.lax", "dir", "ls net\\*.MSG>x.lax", ""}) {
    EXPECT_FALSE(parseListingCommand(unknown)) << unknown;
  }
}

TEST(ListingCommand, WhatARealInterpreterIsNeverGiven) {
  for (const std::string fine : {"dir netmail\\*.MSG>x.lax", "dir C:\\NET MAIL\\*.MSG>x.lax",
                                 "dir n\xE9t~1\\*.MSG>x.lax", "dir net(1)\\*.MSG>x.lax"}) {
    EXPECT_FALSE(refusedForInterpreter(fine)) << fine;
  }
  for (const char c : "<|&\";`$\t\x1F\n\r"s) {
    const std::string command = "dir net"s + c + "mail\\*.MSG>x.lax";
    EXPECT_TRUE(refusedForInterpreter(command)) << int(c);
  }
  for (const std::string& refused : {"dir netmail\\*.MSG"s, "dir net>mail\\*.MSG>x.lax"s,
                                     "dir netmail\\*.MSG>>x.lax"s, "dir net\0\\*.MSG>x.lax"s}) {
    EXPECT_TRUE(refusedForInterpreter(refused)) << refused;
  }
}

}  // namespace
}  // namespace morvel
