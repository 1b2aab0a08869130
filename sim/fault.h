#pragma once
// Faults the virtual drive can be told to commit, and their text form:
//   KIND[=VALUE][@WHICH]  KIND applies to every request, or only to those WHICH names:
//     @N                  request N (from 1)
//     @FF:RRRR            every request with function FF (hex) at register RRRR (hex)
//     @FF:RRRR#K          the K-th such request (from 1)
//   no-reply | bad-crc | truncated[=BYTES] | exception[=CODE] | busy | wrong-station[=STATION]
//   late=MS | disconnect-after=N | disconnect@WHICH | noise | vanish@WHICH
// Requests are counted per drive: frames with a good CRC addressed to its station.
// Picking a request by what it asks hits the same step of a sequence however
// many requests went before it: a request repeated because a busy machine
// missed a reply moves every number after it, but not what those requests ask.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::sim {

enum class FaultKind {
  NoReply,          // the request goes unanswered
  BadCrc,           // the reply's CRC is wrong
  Truncated,        // only the first BYTES of the reply are sent (default: half); BYTES at or
                    // above the reply's length send all of it but the last byte
  Exception,        // an exception reply with CODE instead (default 04)
  Busy,             // exception 06 (server device busy) instead: the request is not carried out
  WrongStation,     // the reply comes from STATION (default 01), CRC matching
  Late,             // the reply comes MS milliseconds later than usual
  DisconnectAfter,  // the line drops once N requests have been answered
  Disconnect,       // the line drops on the request named, which goes unanswered
  Noise,            // a port at another baud rate hears noise instead of silence
  Vanish,           // on request N the drive is gone at once: no reply, and the program
                    // serving it ends without closing anything (a pulled adapter)
};

// What a request asks for: its function code and first register.
struct RequestAsk {
  std::uint8_t Function = 0;
  std::uint16_t Address = 0;
  friend bool operator==(const RequestAsk&, const RequestAsk&) = default;
};

// A request as the drive counts it.
struct HeardRequest {
  unsigned Number = 0;  // from 1, every request to the drive
  std::uint8_t Function = 0;
  std::optional<std::uint16_t> Address;  // none for a frame too short to name a register
  unsigned TimesAsked = 0;               // requests so far that asked the same, this one included
};

struct Fault {
  FaultKind Kind = FaultKind::NoReply;
  unsigned Value = 0;                    // see FaultKind; 0 where the default applies
  unsigned OnlyRequest = 0;              // n: only request n
  std::optional<RequestAsk> OnlyAsking;  // only requests that ask this
  unsigned OnlyTime = 0;                 // with OnlyAsking: 0 every such request, k the k-th

  bool AppliesTo(const HeardRequest& request) const;
  bool AppliesToEvery() const { return OnlyRequest == 0 && !OnlyAsking; }
};

// Throws std::invalid_argument with a message naming the text and the syntax.
Fault ParseFault(std::string_view text);
std::string FaultText(const Fault& fault);

// "the virtual drive disconnected after 3 requests (injected fault)"
std::string DisconnectText(unsigned requestCount);

// Whether the faults make the drive answer a request heard at the wrong baud
// rate with noise; without, it stays silent as a drive that hears garbage does.
bool AnswersWithNoise(const std::vector<Fault>& faults);

// What the faults make of the reply to a request; reply may become empty (no reply).
struct FaultOutcome {
  unsigned ExtraDelayMs = 0;
  bool Disconnect = false;  // after the reply, if any
  bool Vanish = false;      // instead of the reply; implies disconnect
};
FaultOutcome ApplyFaults(const std::vector<Fault>& faults, const HeardRequest& request,
                         std::vector<std::uint8_t>& reply);

}  // namespace corvane::sim
