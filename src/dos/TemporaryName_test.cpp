#include "dos/TemporaryName.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace morvel {
namespace {

TEST(TemporaryName, NewNamesAreTheirKindAndDiffer) {
  std::set<std::string> names;
  for (int i = 0; i < 100; ++i) {
    const std::string name = newTemporaryName();
    EXPECT_TRUE(isTemporaryName(name)) << name;
    EXPECT_EQ(name.size(), 22u) << name;
    names.insert(name);
  }
  EXPECT_EQ(names.size(), 100u);
}

TEST(TemporaryName, OnlyItsOwnKindIsTakenForOne) {
  const struct {
    const char* name;
    bool temporary;
  } cases[] = {
      {".morvel-0123456789.tmp", true},
      {".morvel-abcdefghij.tmp", true},
      {".morvel-zzzzzzzzzz.tmp", true},
      {".morvel-ABCDEFGHIJ.tmp", false},  // never made so
      {".morvel-012345678.tmp", false},
      {".morvel-01234567890.tmp", false},
      {".morvel-01234-6789.tmp", false},
      {".morvel-0123456789.TMP", false},
      {".MORVEL-0123456789.tmp", false},
      {"morvel-0123456789.tmp", false},
      {".morvel-0123456789.tmpx", false},
      {".morvel-0123456789", false},
      {"17.MSG", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isTemporaryName(c.name), c.temporary) << c.name;
}

}  // namespace
}  // namespace morvel
