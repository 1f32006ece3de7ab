#include "dos/Cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace morvel {
namespace {

// Paths and the command tail reach Windows' wide calls and come back.
TEST(Cp437Wide, EveryByteGoesThereAndBack) {
  std::string all;
  for (int byte = 0; byte < 256; ++byte) all += static_cast<char>(byte);
  EXPECT_EQ(wideToCp437(cp437ToWide(all)), all);
}

TEST(Cp437Wide, ControlBytesAreCharactersAndTheUpperHalfItsGlyphs) {
  EXPECT_EQ(cp437ToWide("A\t\x84\xE1\x8E"), L"A\t\u00E4\u00DF\u00C4");
  EXPECT_EQ(wideToCp437(L"A\t\u00E4\u00DF\u00C4"), "A\t\x84\xE1\x8E");
  EXPECT_EQ(wideToCp437(L"\u20AC\u00E9"), "?\x82") << "no euro sign in code page 437";
}

}  // namespace
}  // namespace morvel
