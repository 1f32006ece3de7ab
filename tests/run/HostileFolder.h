#pragma once

#include <string>

#include "RunFixture.h"

namespace morvel::testing {

// A coordinator's folder with a FIFO, a device or a link planted in it.
class HostileFolder : public RunTest {
 protected:
  void setup() {
    writeControlFile("SEG.CTL", "2:442/0", "2:24/0");
    write("netmail/18.msg", fixture("compiler/existing/netmail/18.msg"));
    write("netmail/20.msg", storedMessage("Someone", "not from the compiler"));
  }
  void expectMessageUntouched() {
    EXPECT_EQ(read("netmail/18.msg"), fixture("compiler/existing/netmail/18.msg"));
  }
};

}  // namespace morvel::testing
