/*
 * Reads one number or one packed text out of a reply's registers, first checking that the reply is
 * long enough; a short reply raises DecodeError naming both counts.
 */
#include "acquire/reply_fields.h"

namespace corvane {
namespace {

void NeedRegisters(std::span<const std::uint16_t> registers, std::size_t count) {
  if (registers.size() < count) {
    throw DecodeError("The reply is too short: " + std::to_string(count) +
                      " registers were needed, it has " + std::to_string(registers.size()));
  }
}

}  // namespace

std::uint32_t ReadField(std::span<const std::uint16_t> registers, const ReplyField& field) {
  // Register is an index from 0, so the reply needs Register + 1 registers.
  NeedRegisters(registers, field.Register + 1);
  const std::uint32_t word = registers[field.Register];
  switch (field.Part) {
    case RegisterPart::Word:
      return word;
    case RegisterPart::HighByte:
      return word >> 8;
    case RegisterPart::LowByte:
      return word & 0xFFu;
    // For the word 0x1234, HighByteLowDigit gives 2 and LowByteLowDigit gives 4.
    case RegisterPart::HighByteLowDigit:
      return (word >> 8) & 0xFu;
    case RegisterPart::LowByteLowDigit:
      return word & 0xFu;
  }
  return word;
}

std::string ReadText(std::span<const std::uint16_t> registers, const ReplyText& text) {
  // Two characters per register: 16 characters take 8 registers from FirstRegister.
  const std::size_t count = text.Characters / 2;
  NeedRegisters(registers, text.FirstRegister + count);
  std::string characters;
  characters.reserve(text.Characters);
  for (std::uint16_t word : registers.subspan(text.FirstRegister, count)) {
    characters += static_cast<char>(word >> 8);
    characters += static_cast<char>(word & 0xFF);
  }
  return characters;
}

}  // namespace corvane
