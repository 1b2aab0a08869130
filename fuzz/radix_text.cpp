// IntToRadixText against a reference written from its contract: value in radix
// 2..36 with uppercase digits, negatives down to -65536 as 16-bit two's
// complement, width 0 for the digits alone and width n for exactly the n lowest
// digits, zero-padded, up to the 32 positions of its digit buffer (a wider
// width gives those 32); std::invalid_argument for what it cannot write.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "fuzz_check.h"
#include "link/frames.h"

namespace {

std::string Reference(std::int32_t value, int radix, int width) {
  std::int64_t rest = value < 0 ? std::int64_t{value} + 65536 : value;
  std::string digits;
  do {
    const int digit = static_cast<int>(rest % radix);
    digits.insert(digits.begin(),
                  "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[static_cast<std::size_t>(digit)]);
    rest /= radix;
  } while (rest != 0);
  if (width == 0) return digits;
  const auto wanted = std::min<std::size_t>(static_cast<std::size_t>(width), 32);
  if (digits.size() >= wanted) return digits.substr(digits.size() - wanted);
  return std::string(wanted - digits.size(), '0') + digits;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  // Mostly the arguments the program uses, sometimes any.
  const int radix = input.ConsumeBool() ? input.ConsumeIntegralInRange<int>(2, 36)
                                        : input.ConsumeIntegralInRange<int>(-2, 40);
  const int width = input.ConsumeBool() ? input.ConsumeIntegralInRange<int>(0, 40)
                                        : input.ConsumeIntegral<std::int8_t>();
  std::int32_t value = 0;
  switch (input.ConsumeIntegralInRange<int>(0, 2)) {
    case 0:
      value = input.ConsumeIntegralInRange<std::int32_t>(-65536, 65535);
      break;
    case 1:
      value = input.ConsumeIntegralInRange<std::int32_t>(-70000, -60000);
      break;
    default:
      value = input.ConsumeIntegral<std::int32_t>();
      break;
  }
  const bool bad = radix < 2 || radix > 36 || width < 0 || value < -65536;
  std::string text;
  try {
    text = corvane::IntToRadixText(value, radix, width);
  } catch (const std::invalid_argument&) {
    CORVANE_FUZZ_CHECK(bad, "refused %d in radix %d width %d", value, radix, width);
    return 0;
  }
  CORVANE_FUZZ_CHECK(!bad, "accepted %d in radix %d width %d", value, radix, width);
  const std::string expected = Reference(value, radix, width);
  CORVANE_FUZZ_CHECK(text == expected, "%d in radix %d width %d gave \"%s\", expected \"%s\"",
                     value, radix, width, text.c_str(), expected.c_str());
  return 0;
}
