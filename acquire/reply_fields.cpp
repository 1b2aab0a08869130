#include "acquire/reply_fields.h"

#include <array>

namespace corvane {

int ReplyDigitValue(char digit) {
  const int code = static_cast<unsigned char>(digit);
  return code < ':' ? code - '0' : code - 'A' + 10;
}

char ReplyChar(const std::string& text, std::size_t position) {
  if (position == 0) throw std::invalid_argument("Reply positions count from 1");
  if (position > text.size()) {
    throw DecodeError("The reply is too short: character " + std::to_string(position) +
                      " was needed, it has " + std::to_string(text.size()));
  }
  return text[position - 1];
}

std::uint32_t ReadReplyField(const std::string& replyHex, std::size_t position, int digitCount) {
  static constexpr std::array<std::size_t, 4> kOffsets = {0, 1, 4, 5};
  if (digitCount < 1 || digitCount > 4) {
    throw std::invalid_argument("A reply field has 1 to 4 digits, not " +
                                std::to_string(digitCount));
  }
  std::uint32_t value = 0;
  for (int k = 0; k < digitCount; ++k) {
    const char digit = ReplyChar(replyHex, position + kOffsets[static_cast<std::size_t>(k)]);
    value = value * 16 + static_cast<std::uint32_t>(ReplyDigitValue(digit));
  }
  return value;
}

}  // namespace corvane
