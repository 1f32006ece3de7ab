/*
 * Tries upperCased on the neighbours of a-z and A-Z and on high bytes, which must stay unchanged.
 */
#include "text/Text.h"

#include <gtest/gtest.h>

namespace morvel {
namespace {

TEST(Text, UpperCasingTouchesOnlyAToZ) {
  EXPECT_EQ(upperCased("n442.ctl"), "N442.CTL");
  EXPECT_EQ(upperCased("az@[`{AZ"), "AZ@[`{AZ");
  EXPECT_EQ(upperCased("\x84\x94\xE1x"), "\x84\x94\xE1X");
}

}  // namespace
}  // namespace morvel
