/*
 * Reads a text line by line from a byte source through one buffer, which peek() alone refills.
 * readLine() holds the rules for line ends and hands the bytes on in pieces, to be collected in a
 * string or searched for a word. Ctrl-Z or the end of the source ends the text, and reading a line
 * after that throws, so atTextEnd() has to be asked first.
 */
#include "text/TextReader.h"

#include <stdexcept>

#include "text/Text.h"

namespace morvel {
namespace {

constexpr std::size_t kBufferSize = 1 << 16;

}  // namespace

TextReader::TextReader(ByteSource& source, LineEnds lineEnds)
    : source_(source), lineEnds_(lineEnds), buffer_(kBufferSize) {}

int TextReader::peek() {
  if (position_ == filled_) {
    if (exhausted_) return -1;
    filled_ = source_.readSome(buffer_.data(), buffer_.size());
    position_ = 0;
    if (filled_ == 0) {
      exhausted_ = true;
      return -1;
    }
  }
  // Unsigned, so that byte 0xFF comes out as 255 and not as the -1 of the end.
  return static_cast<unsigned char>(buffer_[position_]);
}

bool TextReader::atTextEnd() {
  const int next = peek();
  return next < 0 || next == kTextEnd;
}

std::string TextReader::readTextLine() {
  std::string line;
  readTextLine(line);
  return line;
}

template <class Take>
void TextReader::readLine(Take take) {
  if (atTextEnd()) throw std::out_of_range("read past the end of a text");
  bool afterOrdinaryLineFeed = false;
  for (int c = peek(); c >= 0 && c != kTextEnd; c = peek()) {
    // Bytes that no rule is about go over in one run.
    const char* const from = buffer_.data() + position_;
    const char* const end = buffer_.data() + filled_;
    const char* to = from;
    while (to != end && *to != '\r' && *to != '\n' && *to != '\0' && *to != kTextEnd) ++to;
    if (to != from) {
      take(from, to);
      position_ += static_cast<std::size_t>(to - from);
      afterOrdinaryLineFeed = false;
      continue;
    }
    advance();
    if (c == '\n' && lineEnds_ == LineEnds::DosOrLineFeed) break;
    // A CR right after an LF that did not end the line is text too: where only DOS ends count, a
    // LF CR b CR LF is one line, a LF CR b.
    if (c == '\r' && !afterOrdinaryLineFeed) {
      // peek() may refill the buffer here, so a CR LF split between two reads is still one line
      // end.
      if (peek() == '\n') advance();
      break;
    }
    afterOrdinaryLineFeed = c == '\n';
    if (c != 0) {
      const char byte = static_cast<char>(c);
      take(&byte, &byte + 1);
    }
  }
}

void TextReader::readTextLine(std::string& line) {
  // Checked before the clearing, so the caller's text survives the exception.
  if (atTextEnd()) throw std::out_of_range("read past the end of a text");
  line.clear();
  readLine([&](const char* from, const char* to) {
    line.append(from, static_cast<std::size_t>(to - from));
  });
}

bool TextReader::lineHolds(std::string_view upper) {
  if (upper.empty()) {
    readLine([](const char*, const char*) {});
    return true;
  }
  // The last bytes seen, as many as `upper` has, in a ring.
  std::string last(upper.size(), '\0');
  std::size_t seen = 0;
  bool found = false;
  readLine([&](const char* from, const char* to) {
    // A find stops the comparing but not the reading, so the next call starts on the next line.
    for (; from != to && !found; ++from) {
      last[seen % last.size()] = upperCased(*from);
      ++seen;
      if (seen < last.size()) continue;
      found = true;
      for (std::size_t i = 0; i < last.size() && found; ++i) {
        // Starts at the oldest byte in the ring: for "AB" in "xab", seen is 3 and the ring holds
        // "BA", read from index 1.
        found = last[(seen + i) % last.size()] == upper[i];
      }
    }
  });
  return found;
}

}  // namespace morvel
