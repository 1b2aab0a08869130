#pragma once
// Numbers read at fixed character positions of ReplyHex ("\xHH" per byte), the
// way every reply of the read-out is decoded.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace corvane {

// A reply that lacks what a decode needs (too short, a series code that is no
// digit). The message says what was expected, ready for the user.
class DecodeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// '0'..'9' give 0..9, the uppercase letters A..F give 10..15 (anything at or
// above ':' counts from 'A').
int ReplyDigitValue(char digit);

// digitCount (1 to 4) digits from position (counted from 1), taken at the offsets
// 0, 1, 4 and 5 so the "\x" of the next byte is skipped; most significant first.
// position = 4k - 1 with 2 digits reads byte k, with 4 digits bytes k and k + 1.
// Throws DecodeError when a digit lies past the end, std::invalid_argument for a
// position of 0 or a digit count outside 1..4.
std::uint32_t ReadReplyField(const std::string& replyHex, std::size_t position, int digitCount);

// The single character at position (from 1); DecodeError past the end.
char ReplyChar(const std::string& text, std::size_t position);

}  // namespace corvane
