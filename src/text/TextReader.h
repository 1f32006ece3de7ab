#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "text/ByteSource.h"

namespace morvel {

// How lines end. DOS files (the listing, stored messages): a CR ends a line
// and takes an LF right after it along; any other LF is part of the line, and
// so is a CR right after such an LF. A text of this machine (the control
// file): an LF ends a line too, so LF CR is a line end and an empty line.
enum class LineEnds { Dos, DosOrLineFeed };

// Reads text line by line. NULs are dropped. 0x1A ends the text for good, as
// does the end of the source.
class TextReader {
 public:
  explicit TextReader(ByteSource& source, LineEnds lineEnds = LineEnds::Dos);

  // No byte left, or the next one is 0x1A. Consumes nothing.
  bool atTextEnd();
  // The next line; std::out_of_range when atTextEnd.
  std::string readTextLine();
  // The same into `line`, whose room is kept from line to line.
  void readTextLine(std::string& line);
  // Reads the next line as readTextLine does but keeps only a few bytes of
  // it, however long it is: whether the line, a-z upper-cased, holds `upper`.
  bool lineHolds(std::string_view upper);

 private:
  // Hands the bytes of the next line to `take`, in runs [from, to).
  template <class Take>
  void readLine(Take take);
  int peek();  // -1 at the end of the source
  void advance() { ++position_; }

  ByteSource& source_;
  LineEnds lineEnds_;
  std::vector<char> buffer_;
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
  bool exhausted_ = false;
};

}  // namespace morvel
