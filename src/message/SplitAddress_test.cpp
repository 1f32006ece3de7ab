/*
 * Checks splitAddress from both sides: a table of addresses with the four parts each must give,
 * and a list of addresses that must throw. The parts are compared as texts, so leading zeros, odd
 * bytes and numbers too large for a header word have to come through unchanged.
 */
#include "message/SplitAddress.h"

#include <gtest/gtest.h>

#include <string>

namespace morvel {
namespace {

struct Split {
  std::string address;
  std::string zone, net, node, point;
};

class AddressSplitting : public ::testing::TestWithParam<Split> {};

TEST_P(AddressSplitting, CutsAtTheFirstSeparators) {
  const Split& c = GetParam();
  const FidoAddress parts = splitAddress(c.address);
  EXPECT_EQ(parts.text, c.address);
  EXPECT_EQ(parts.zone, c.zone);
  EXPECT_EQ(parts.net, c.net);
  EXPECT_EQ(parts.node, c.node);
  EXPECT_EQ(parts.point, c.point);
}

// Later separators stay in the part they fall in: 2:2:250/12 is cut at the first colon, so its net
// is 2:250. Empty parts are accepted too, as ":/" shows, as long as both separators are there.
INSTANTIATE_TEST_SUITE_P(
    Table, AddressSplitting,
    ::testing::Values(
        Split{"2:250/12", "2", "250", "12", ""}, Split{"2:250/12.3", "2", "250", "12", "3"},
        Split{"2:250/12.0", "2", "250", "12", "0"}, Split{"2:250/", "2", "250", "", ""},
        Split{":250/12", "", "250", "12", ""}, Split{":/", "", "", "", ""},
        Split{"2:250/12.", "2", "250", "12", ""}, Split{"2:250/12.3.4", "2", "250", "12", "3.4"},
        Split{"2:250/12/7", "2", "250", "12/7", ""}, Split{"2:2:250/12", "2", "2:250", "12", ""},
        Split{"2:250/12 trailing words", "2", "250", "12 trailing words", ""},
        Split{"2:250/12.3 trailing ", "2", "250", "12", "3 trailing "},
        Split{"2:250/12@fidonet", "2", "250", "12@fidonet", ""},
        Split{"02:0250/012", "02", "0250", "012", ""},
        Split{"x\xE1:n\x01/\xFFq.\x80", "x\xE1", "n\x01", "\xFFq", "\x80"},
        Split{"65536:-1/99999", "65536", "-1", "99999", ""}));

// A wrong order fails through the lengths: in 2:250.1/12 the dot leaves 5 bytes while the slash is
// at 8, so the node's length would be -3.
TEST(AddressSplitting, FailsWhenTheSeparatorsAreMissingOrOutOfOrder) {
  for (const char* address : {
           "250/12",      // no ":"
           "2:250",       // no "/"
           "2:250.1/12",  // "." before "/"
           "250/12:3",    // ":" after "/"
           "2.1:250/12",  // "." before ":"
           "",
           "12",
           ".",
       }) {
    EXPECT_THROW(splitAddress(address), AddressOutOfOrder) << '"' << address << '"';
  }
}

}  // namespace
}  // namespace morvel
