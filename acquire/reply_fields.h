#pragma once
// Where each number and text of the read-out's replies lies in the registers
// the exchange engine validated, and the reading of one field.
//
// Each field is also known by its character position (counted from 1) in
// ReplyHex, the reply written as "\xHH" per byte: byte k of the frame (from 1)
// has its two digits at characters 4k - 1 and 4k. Bytes 1 to 3 are station,
// function and byte count, so register r (from 0) is bytes 4 + 2r (high) and
// 5 + 2r (low). Both readings, field by field:
//
//   ReplyHex  digits  reply byte        register  bits   field
//   15        4       4 and 5           0         0-15   QRT410 default
//   16        1       4, low digit      0         8-11   series code
//   19        2       5                 0         0-7    group size
//   23        4       6 and 7           1         0-15   maximum
//   27        2       7                 1         0-7    QRT410 firmware
//   28        1       7, low digit      1         0-3    group count
//   31        4       8 and 9           2         0-15   minimum
//   36        1       9, low digit      2         0-3    QRT410 group count + 1
//   40        1       10, low digit     3         8-11   scale code
//   43        2       11                3         0-7    flags
//   47        4       12 and 13         4         0-15   default
//
// A text's position is its first character in ReplyRaw (one character per
// byte): the character at position p (from 1) is byte p, register (p - 4) / 2.

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

namespace corvane {

// A reply that lacks what a decode needs (too few registers, a series code that
// is no digit). The message says what was expected, ready for the user.
class DecodeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The part of a register a number takes.
enum class RegisterPart {
  Word,              // the whole register
  HighByte,          // bits 8-15
  LowByte,           // bits 0-7
  HighByteLowDigit,  // bits 8-11
  LowByteLowDigit,   // bits 0-3
};

struct ReplyField {
  std::size_t Register;  // from 0, the first register after the byte count
  RegisterPart Part;
  std::size_t HexPosition;  // the first digit's character in ReplyHex (from 1)
};

// The table above, field by field.
inline constexpr ReplyField kQrtDefaultField{0, RegisterPart::Word, 15};
inline constexpr ReplyField kSeriesCodeField{0, RegisterPart::HighByteLowDigit, 16};
inline constexpr ReplyField kGroupSizeField{0, RegisterPart::LowByte, 19};
inline constexpr ReplyField kMaxField{1, RegisterPart::Word, 23};
inline constexpr ReplyField kQrtFirmwareField{1, RegisterPart::LowByte, 27};
inline constexpr ReplyField kGroupCountField{1, RegisterPart::LowByteLowDigit, 28};
inline constexpr ReplyField kMinField{2, RegisterPart::Word, 31};
inline constexpr ReplyField kQrtGroupCountField{2, RegisterPart::LowByteLowDigit, 36};
inline constexpr ReplyField kScaleCodeField{3, RegisterPart::HighByteLowDigit, 40};
inline constexpr ReplyField kFlagsField{3, RegisterPart::LowByte, 43};
inline constexpr ReplyField kDefaultField{4, RegisterPart::Word, 47};

// A text packed two characters a register, high byte first.
struct ReplyText {
  std::size_t FirstRegister;
  std::size_t Characters;   // even
  std::size_t RawPosition;  // its first character in ReplyRaw (from 1)
};

inline constexpr ReplyText kQdrNameText{5, 16, 14};
inline constexpr ReplyText kQdrUnitsText{13, 4, 30};
inline constexpr ReplyText kHlwNameText{5, 24, 14};
inline constexpr ReplyText kHlwUnitsText{17, 4, 38};
inline constexpr ReplyText kQrtUnitsText{4, 4, 12};
inline constexpr ReplyText kQrtNameText{6, 24, 16};

// The field's value; DecodeError when the reply has no such register.
std::uint32_t ReadField(std::span<const std::uint16_t> registers, const ReplyField& field);

// The text's characters, NULs kept; DecodeError when the reply ends before it.
std::string ReadText(std::span<const std::uint16_t> registers, const ReplyText& text);

}  // namespace corvane
