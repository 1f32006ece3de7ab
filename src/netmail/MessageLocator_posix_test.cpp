#include <set>
#include <string>

#include "netmail/MessageLocator_test.h"

namespace morvel::testing {
namespace {

// Only here can a folder hold two names that differ in case alone.
TEST_F(Locator, ExactNameFirstThenTheFirstSpellingInByteOrder) {
  const std::string other = storedMessage("Joe", "Hi");
  write("netmail/3.MSG", other);
  write("netmail/3.msg", compilerMessage());
  write("netmail/2.msg", storedMessage("MakeNL", "second"));
  write("netmail/2.mSg", storedMessage("MakeNL", "first"));
  const Located located = locate(3);
  ASSERT_TRUE(located.found);
  EXPECT_EQ(located.number, 2);
  EXPECT_EQ(located.subject, "first");
  EXPECT_EQ(namesIn("netmail"), (std::set<std::string>{"2.mSg", "2.msg", "3.MSG", "3.msg"}));
}

}  // namespace
}  // namespace morvel::testing
