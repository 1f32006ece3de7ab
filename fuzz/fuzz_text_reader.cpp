// The line reader over fuzzed bytes, read whole and again in small pieces:
// the lines must not depend on where the source's reads happen to end.
#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "text/TextReader.h"

namespace {

using morvel::ByteSource;
using morvel::LineEnds;
using morvel::TextReader;

// Collects lines until the reader reports the end of the text, then reads once more, which must
// throw `out_of_range`. Each call therefore tests the end as well as the lines, and uses up its
// source.
std::vector<std::string> linesOf(ByteSource& source, LineEnds lineEnds) {
  TextReader reader(source, lineEnds);
  std::vector<std::string> lines;
  while (!reader.atTextEnd()) lines.push_back(reader.readTextLine());
  bool refused = false;
  try {
    reader.readTextLine();
  } catch (const std::out_of_range&) {
    refused = true;
  }
  check(refused, "a line read at the end of the text");
  return lines;
}

}  // namespace

// The first byte chooses how to read and the others are the text. Its remainder by 7 sets the
// piece size, 1 to 7, and its top bit the kind of line ends: 0x85 is 133, which gives pieces of 1
// byte and lines that may also end at an LF.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t chunk = 1 + data[0] % 7;
  const LineEnds lineEnds = data[0] & 0x80 ? LineEnds::DosOrLineFeed : LineEnds::Dos;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  morvel::MemorySource whole(bytes);
  const std::vector<std::string> lines = linesOf(whole, lineEnds);
  morvel::MemorySource pieces(bytes, chunk);
  check(linesOf(pieces, lineEnds) == lines, "lines depend on how the source is read");

  // With no 0x1A, `find` gives npos and the text is all the bytes.
  const std::string_view text = bytes.substr(0, bytes.find('\x1A'));
  std::size_t kept = 0;
  for (const std::string& line : lines) {
    check(line.find('\0') == std::string::npos, "a NUL in a line");
    check(line.find('\x1A') == std::string::npos, "0x1A in a line");
    kept += line.size();
  }
  check(kept <= text.size(), "lines longer than the text");
  auto ends = std::count(text.begin(), text.end(), '\r');
  if (lineEnds == LineEnds::DosOrLineFeed) {
    ends += std::count(text.begin(), text.end(), '\n');
    for (const std::string& line : lines)
      check(line.find('\n') == std::string::npos, "an LF in a line");
  }
  // The one extra allows for a last line without an end: "a CR LF b" has one CR and may give two
  // lines. When LFs count too, that pair adds two ends, so the limit is looser there.
  check(lines.size() <= static_cast<std::size_t>(ends) + 1, "more lines than line ends");
  // A text of a single NUL is not empty, so it must still give a line, though the NUL itself is
  // dropped.
  check(lines.empty() == text.empty(), "an empty text gives no line, any other at least one");
  return 0;
}
