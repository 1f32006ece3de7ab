#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "dos/ScreenCells.h"
#include "platform/Files.h"
#include "text/ByteSink.h"

namespace morvel {

// The process's standard output. A write that fails (a closed pipe) is
// dropped: the run goes on regardless.
ByteSink& standardOutput();
// A terminal that takes ECMA-48 sequences.
bool standardOutputIsTerminal();
// Standard error where it is a terminal (or a console); nothing where it is
// a pipe or a file, which wants no line rewritten in place.
ByteSink* standardErrorTerminal();
// A stream (standard output or error) that drops what it cannot take: a
// run goes on when the pipe it writes to is gone.
class StreamOutput final : public ByteSink {
 public:
  explicit StreamOutput(NativeFile out) : out_(out) {}
  void write(std::string_view bytes) override;

 private:
  NativeFile out_;
};
// Each system's: some of `bytes` written to the stream, 0 when it takes none.
std::size_t writeToStream(NativeFile out, std::string_view bytes);

// A console window that the system draws cell by cell (Windows); nothing
// where standard output is drawn with bytes.
std::unique_ptr<ConsoleObserver> systemConsole();

}  // namespace morvel
