#include "text/TextReader.h"

#include <stdexcept>

namespace morvel {
namespace {

constexpr std::size_t kBufferSize = 1 << 16;
constexpr int kTextEnd = 0x1A;

}  // namespace

TextReader::TextReader(ByteSource& source) : source_(source), buffer_(kBufferSize) {}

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
  return static_cast<unsigned char>(buffer_[position_]);
}

bool TextReader::atTextEnd() {
  const int next = peek();
  return next < 0 || next == kTextEnd;
}

std::string TextReader::readTextLine() {
  if (atTextEnd()) throw std::out_of_range("read past the end of a text");
  std::string line;
  bool afterOrdinaryLineFeed = false;
  for (int c = peek(); c >= 0 && c != kTextEnd; c = peek()) {
    advance();
    if (c == '\r' && !afterOrdinaryLineFeed) {
      if (peek() == '\n') advance();
      break;
    }
    afterOrdinaryLineFeed = c == '\n';
    if (c != 0) line += static_cast<char>(c);
  }
  return line;
}

}  // namespace morvel
