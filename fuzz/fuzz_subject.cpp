// A stored message's first bytes: its subject and the test for the compiler's
// name in its first line, by the whole line and by the search that keeps a
// few bytes of it.
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "netmail/MessageLocator.h"
#include "text/Failure.h"
#include "text/Text.h"
#include "text/TextReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  // Offsets 72 to 32,766 can be read; a subject still going at 32,766 fails.
  const std::size_t lastOffset = morvel::kLastSubjectOffset;
  const bool endsInTime =
      bytes.size() <= lastOffset ||
      bytes.substr(72, lastOffset - 72 + 1).find('\0') != std::string_view::npos;
  try {
    const std::string subject = morvel::subjectOf(bytes);
    check(endsInTime, "a subject read past its last offset");
    check(subject.find('\0') == std::string::npos, "a NUL in the subject");
    check(bytes.size() > 72 || subject.empty(), "a subject from a file too short for one");
    if (bytes.size() > 72) {
      check(bytes.substr(72, subject.size()) == subject, "the subject is not the bytes at 72");
      const std::size_t end = 72 + subject.size();
      check(end == bytes.size() || bytes[end] == '\0', "the subject stopped before its NUL");
    }
  } catch (const morvel::Failure&) {
    check(!endsInTime, "a subject that ended in time was refused");
  }

  morvel::MemorySource source(bytes);
  morvel::TextReader reader(source);
  if (reader.atTextEnd()) {
    check(bytes.empty() || bytes[0] == '\x1A', "a first line refused");
    return 0;
  }
  const std::string line = reader.readTextLine();
  const bool fromCompiler = morvel::contains(morvel::upperCased(line), "MAKENL");
  // The walk's search keeps a few bytes of the line; it must answer the same.
  morvel::MemorySource again(bytes, 1 + size % 5);
  morvel::TextReader searched(again);
  check(searched.lineHolds("MAKENL") == fromCompiler, "the kept-short search differs");
  check(searched.atTextEnd() == reader.atTextEnd(), "the search stopped elsewhere in the text");
  // The line is the start of the text, NULs left out; an LF CR pair can carry
  // it past a CR.
  const std::string_view head = bytes.substr(0, bytes.find('\x1A'));
  std::string withoutNuls;
  for (char c : head) {
    if (c != '\0') withoutNuls += c;
  }
  check(withoutNuls.starts_with(line), "the first line is not the start of the file");
  if (line.size() < withoutNuls.size())
    check(withoutNuls[line.size()] == '\r', "the first line ended without a CR");
  if (fromCompiler)
    check(morvel::contains(morvel::upperCased(withoutNuls), "MAKENL"), "MAKENL from nowhere");
  return 0;
}
