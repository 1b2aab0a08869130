#pragma once
// The link's timing values and its deliberate deviations from standard Modbus RTU,
// in one table. Everything that paces requests or models wire time reads them here.
//
// Deviations from the standard, on purpose:
// - Every request goes to station FF (255). Standard RTU addresses are 1..247 and
//   248..255 are reserved; the drives and their DeviceNet modules answer at FF.
// - A reply is taken as finished as soon as it holds the length its request
//   asks for (with a valid CRC), not after the silence that follows it; the
//   silence is kept before the next request instead.
// - Line format is fixed at 8 data bits, no parity, 2 stop bits: 11 bits a
//   character (the standard's no-parity variant).

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>

namespace corvane::modbus_timing {

// Station of the drive and of its DeviceNet module.
inline constexpr std::uint8_t kStation = 0xFF;

// Start bit, 8 data bits, no parity, 2 stop bits.
inline constexpr int kBitsPerCharacter = 11;

inline constexpr std::array<int, 4> kSupportedBauds = {4800, 9600, 19200, 38400};

// The rate the drives leave the factory with: every port, command and dialog
// starts at it until the user (or a detection) chooses another.
inline constexpr int kDefaultBaud = 19200;

// How long a reply may take beyond the wire time of the request and itself,
// for every exchange of the program (the link test, the read-out, the EEPROM)
// unless the user sets another; and how often a request that got no valid
// reply is sent again.
inline constexpr std::chrono::milliseconds kReplyTimeout{1000};
inline constexpr std::chrono::milliseconds kMaxReplyTimeout{60000};
inline constexpr int kRetries = 2;
inline constexpr int kMaxRetries = 10;

// Detection: the rates tried, most likely first, and each probe's wait, once
// repeated: a drive answers in tens of milliseconds, and a port with no drive
// is done with in a few seconds.
inline constexpr std::array<int, 4> kDetectionBauds = {kDefaultBaud, 9600, 38400, 4800};
inline constexpr std::chrono::milliseconds kProbeReplyTimeout{300};
inline constexpr int kProbeRetries = 1;

// The EEPROM gives up after this many items in a row that got not a byte back
// since the sequence began: no module is listening, and every further item
// would wait out its attempts for nothing.
inline constexpr int kEepromSilentItemsToGiveUp = 2;

// Paces nothing: a sender's frame buffer, request bytes, two CRC bytes and a
// closing zero; it bounds a request's length.
inline constexpr std::size_t kFrameBufferSize = 20;

// Paces nothing: the reply wait in 1 ms ticks that the program state records
// with each baud rate (and before any rate is chosen), as the program always
// has. The exchange engine paces by the reply itself and the time-out above.
inline constexpr std::uint8_t kInitialReplyWaitTicks = 10;

struct BaudWait {
  int Baud;
  std::uint8_t ReplyWaitTicks;
};

inline constexpr std::array<BaudWait, 4> kReplyWaitTicksByBaud = {{
    {4800, 20},
    {9600, 15},
    {19200, 8},
    {38400, 5},
}};

// The read-out wait for a baud rate; empty for a rate outside the table, which
// leaves the current wait unchanged.
constexpr std::optional<std::uint8_t> ReplyWaitTicksForBaud(int baud) {
  for (const BaudWait& entry : kReplyWaitTicksByBaud) {
    if (entry.Baud == baud) return entry.ReplyWaitTicks;
  }
  return std::nullopt;
}

constexpr bool IsSupportedBaud(int baud) {
  for (int supported : kSupportedBauds) {
    if (supported == baud) return true;
  }
  return false;
}

// Time on the wire of count characters at baud, rounded up to whole microseconds.
constexpr std::chrono::microseconds WireTime(std::size_t count, int baud) {
  if (baud <= 0) throw std::invalid_argument("Baud rate must be positive");
  const auto bits = static_cast<std::int64_t>(count) * kBitsPerCharacter * 1'000'000;
  return std::chrono::microseconds((bits + baud - 1) / baud);
}

constexpr std::chrono::microseconds CharacterTime(int baud) {
  return WireTime(1, baud);
}

// Above this rate the silences are fixed times, as the Modbus serial line rules
// say, rather than character counts.
inline constexpr int kFixedSilenceAbove = 19200;

// The end-of-frame silence: 3.5 character times (7 half characters), rounded up
// to whole microseconds, up to 19200 baud; 1750 us above.
constexpr std::chrono::microseconds FrameSilence(int baud) {
  if (baud <= 0) throw std::invalid_argument("Baud rate must be positive");
  if (baud > kFixedSilenceAbove) return std::chrono::microseconds(1750);
  const std::int64_t bits = std::int64_t{7} * kBitsPerCharacter * 1'000'000;
  return std::chrono::microseconds((bits + 2 * std::int64_t{baud} - 1) / (2 * std::int64_t{baud}));
}

// The longest gap allowed inside a frame: 1.5 character times up to 19200 baud,
// 750 us above. Paces nothing: a reply is taken whole by its length, not cut
// at a gap, since adapters hand bytes over in pieces with gaps of their own.
constexpr std::chrono::microseconds CharacterGap(int baud) {
  if (baud <= 0) throw std::invalid_argument("Baud rate must be positive");
  if (baud > kFixedSilenceAbove) return std::chrono::microseconds(750);
  const std::int64_t bits = std::int64_t{3} * kBitsPerCharacter * 1'000'000;
  return std::chrono::microseconds((bits + 2 * std::int64_t{baud} - 1) / (2 * std::int64_t{baud}));
}

// How long the line must stay quiet after a reply time-out before the request
// goes out again: the frame silence, and at least a twentieth of the time-out,
// so a reply that begins just after the time-out is heard whole rather than
// cut by a repeat sent into it (a collision on a two-wire bus).
constexpr std::chrono::microseconds QuietAfterTimeout(std::chrono::microseconds timeout, int baud) {
  const std::chrono::microseconds share = timeout / 20;
  return share > FrameSilence(baud) ? share : FrameSilence(baud);
}

// How long past its wire time and the frame silence the rest of a frame under
// way may take to be handed over (by an adapter or a busy machine) once the
// reply time-out has passed: a tenth of the time-out.
constexpr std::chrono::microseconds RestAllowance(std::chrono::microseconds timeout) {
  return timeout / 10;
}

// How long a reply may still come after the event that made it due (another
// reply of the same run came, a second copy of a write may follow, a foreign
// frame spoiled an attempt): half the reply time-out.
constexpr std::chrono::microseconds LateReplyMargin(std::chrono::microseconds timeout) {
  return timeout / 2;
}

// Bytes this soon after a repeat that followed a silent attempt are most
// likely that attempt's reply, just after its time-out: a quarter of it.
constexpr std::chrono::microseconds SoonAfterRepeat(std::chrono::microseconds timeout) {
  return timeout / 4;
}

// The pause before a request the drive answered busy (exception 06) or
// acknowledge (05) is asked again: a quarter of the reply time-out.
constexpr std::chrono::microseconds BusyPause(std::chrono::microseconds timeout) {
  return timeout / 4;
}

}  // namespace corvane::modbus_timing
