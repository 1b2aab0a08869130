/*
 * Parses the fault text form into Fault values, prints them back, and applies them to a reply.
 * ParseFault splits off the @ part first, then KIND=VALUE, checks both against the kKinds table
 * and rejects the combinations a kind does not allow. FaultText prints a fault back from the same
 * table. ApplyFaults runs the kinds in a fixed order on a single reply, so each later kind works
 * on what the earlier ones made of it.
 */
#include "sim/fault.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "sim/modbus_frames.h"
#include "sim/sim_crc.h"

namespace corvane::sim {
namespace {

// NeedsValue: "=VALUE" is required; TakesValue: it is allowed at all; MaxValue is the upper bound,
// and 0 is never accepted.
struct KindInfo {
  FaultKind Kind;
  std::string_view Name;
  bool NeedsValue;
  bool TakesValue;
  unsigned MaxValue;
};

constexpr std::array<KindInfo, 11> kKinds{{
    {FaultKind::NoReply, "no-reply", false, false, 0},
    {FaultKind::BadCrc, "bad-crc", false, false, 0},
    {FaultKind::Truncated, "truncated", false, true, 255},
    {FaultKind::Exception, "exception", false, true, 255},
    {FaultKind::Busy, "busy", false, false, 0},
    {FaultKind::WrongStation, "wrong-station", false, true, 255},
    {FaultKind::Late, "late", true, true, 60000},
    {FaultKind::DisconnectAfter, "disconnect-after", true, true, 1000000},
    {FaultKind::Disconnect, "disconnect", false, false, 0},
    {FaultKind::Noise, "noise", false, false, 0},
    {FaultKind::Vanish, "vanish", false, false, 0},
}};

constexpr std::string_view kSyntax =
    "expected no-reply, bad-crc, truncated[=BYTES], exception[=CODE], busy, "
    "wrong-station[=STATION], "
    "late=MS, disconnect-after=N, disconnect@WHICH, noise or vanish@WHICH; @WHICH after the "
    "others hits only request N (@N), every request with function FF at register RRRR "
    "(@FF:RRRR, hexadecimal) or the K-th of those (@FF:RRRR#K); not for disconnect-after "
    "and noise";

// The message carries the whole text as given plus the full syntax, so an error from deep in the @
// part still names the complete fault.
[[noreturn]] void Reject(std::string_view text, std::string_view why) {
  throw std::invalid_argument("bad fault '" + std::string(text) + "': " + std::string(why) + " (" +
                              std::string(kSyntax) + ")");
}

// from_chars would accept a leading number on its own; demanding that the parse end at the text's
// end rejects "12x". Empty text and values too large for unsigned fail.
bool ParseUnsigned(std::string_view text, unsigned& value, int base = 10) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// The length limit is needed because the parse would take "12345" and the later cast would cut it
// to 16 bits.
bool IsHexDigits(std::string_view text, std::size_t most) {
  return !text.empty() && text.size() <= most && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
  });
}

// "03:2110" or "03:2110#2" after the @.
void ParseAsking(std::string_view text, std::string_view which, Fault& fault) {
  std::string_view ask = which;
  // #K is split off first, so "03:2110#2" leaves "03:2110". A K of 0 is refused because OnlyTime 0
  // means every such request.
  if (const auto hash = which.find('#'); hash != std::string_view::npos) {
    if (!ParseUnsigned(which.substr(hash + 1), fault.OnlyTime) || fault.OnlyTime == 0) {
      Reject(text, "the count after # must be a whole number from 1");
    }
    ask = which.substr(0, hash);
  }
  const auto colon = ask.find(':');
  const std::string_view function = ask.substr(0, colon);
  const std::string_view address = ask.substr(colon + 1);
  unsigned functionValue = 0, addressValue = 0;
  if (!IsHexDigits(function, 2) || !IsHexDigits(address, 4) ||
      !ParseUnsigned(function, functionValue, 16) || !ParseUnsigned(address, addressValue, 16)) {
    Reject(text,
           "a request is named by its function (1 or 2 hex digits) and register (1 to 4 hex "
           "digits), as in 03:2110");
  }
  fault.OnlyAsking = RequestAsk{static_cast<std::uint8_t>(functionValue),
                                static_cast<std::uint16_t>(addressValue)};
}

// Fixed width, upper case, and digits above the width are dropped: Hex(3, 2) gives "03".
std::string Hex(unsigned value, int digits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text(static_cast<std::size_t>(digits), '0');
  for (int k = digits - 1; k >= 0; --k, value >>= 4) {
    text[static_cast<std::size_t>(k)] = kDigits[value & 0xF];
  }
  return text;
}

}  // namespace

Fault ParseFault(std::string_view text) {
  Fault fault;
  std::string_view body = text;
  // The @ part is taken off before "=" is looked at, so "late=50@3" gives which "3" and body
  // "late=50".
  if (const auto at = body.find('@'); at != std::string_view::npos) {
    const std::string_view which = body.substr(at + 1);
    if (which.find(':') != std::string_view::npos) {
      ParseAsking(text, which, fault);
    } else if (!ParseUnsigned(which, fault.OnlyRequest) || fault.OnlyRequest == 0) {
      Reject(text, "the request number after @ must be a whole number from 1");
    }
    body = body.substr(0, at);
  }
  std::string_view name = body;
  std::string_view value;
  const auto equals = body.find('=');
  if (equals != std::string_view::npos) {
    name = body.substr(0, equals);
    value = body.substr(equals + 1);
  }
  const auto info =
      std::find_if(kKinds.begin(), kKinds.end(), [&](const KindInfo& k) { return k.Name == name; });
  if (info == kKinds.end()) Reject(text, "unknown fault");
  fault.Kind = info->Kind;
  // Without "=", only kinds that need a value fail. With it, the value must lie from 1 to the
  // kind's MaxValue, so Value 0 is left to mean "use the default".
  if (equals == std::string_view::npos) {
    if (info->NeedsValue) Reject(text, "this fault needs a value");
  } else if (!info->TakesValue) {
    Reject(text, "this fault takes no value");
  } else if (!ParseUnsigned(value, fault.Value) || fault.Value == 0 ||
             fault.Value > info->MaxValue) {
    Reject(text, "the value must be a whole number from 1 to " + std::to_string(info->MaxValue));
  }
  // disconnect-after counts requests itself through its value, so pointing it at one request has
  // no meaning.
  if (fault.Kind == FaultKind::DisconnectAfter && !fault.AppliesToEvery()) {
    Reject(text, "disconnect-after takes no @");
  }
  // What a drive hears at the wrong rate is no request: it has no number.
  if (fault.Kind == FaultKind::Noise && !fault.AppliesToEvery()) Reject(text, "noise takes no @");
  // Every request would mean the first: say which one.
  if ((fault.Kind == FaultKind::Vanish || fault.Kind == FaultKind::Disconnect) &&
      fault.AppliesToEvery()) {
    Reject(text, std::string(info->Name) + " needs @ and the request it hits");
  }
  return fault;
}

std::string FaultText(const Fault& fault) {
  const auto info = std::find_if(kKinds.begin(), kKinds.end(),
                                 [&](const KindInfo& k) { return k.Kind == fault.Kind; });
  // Every FaultKind has a row in kKinds, so the search always finds one.
  std::string text(info->Name);
  // A default value of 0 is left out, so the printed text parses back into the same Fault.
  if (fault.Value != 0) text += "=" + std::to_string(fault.Value);
  if (fault.OnlyRequest != 0) text += "@" + std::to_string(fault.OnlyRequest);
  if (fault.OnlyAsking) {
    text += "@" + Hex(fault.OnlyAsking->Function, 2) + ":" + Hex(fault.OnlyAsking->Address, 4);
    if (fault.OnlyTime != 0) text += "#" + std::to_string(fault.OnlyTime);
  }
  return text;
}

bool Fault::AppliesTo(const HeardRequest& request) const {
  // OnlyRequest is checked first; ParseFault sets either it or OnlyAsking, never both.
  if (OnlyRequest != 0) return OnlyRequest == request.Number;
  if (OnlyAsking) {
    // A frame too short to name a register never matches an @FF:RRRR fault.
    return request.Address && OnlyAsking->Function == request.Function &&
           OnlyAsking->Address == *request.Address &&
           (OnlyTime == 0 || OnlyTime == request.TimesAsked);
  }
  return true;
}

std::string DisconnectText(unsigned requestCount) {
  return "the virtual drive disconnected after " + std::to_string(requestCount) +
         (requestCount == 1 ? " request" : " requests") + " (injected fault)";
}

bool AnswersWithNoise(const std::vector<Fault>& faults) {
  return std::any_of(faults.begin(), faults.end(),
                     [](const Fault& fault) { return fault.Kind == FaultKind::Noise; });
}

FaultOutcome ApplyFaults(const std::vector<Fault>& faults, const HeardRequest& request,
                         std::vector<std::uint8_t>& reply) {
  FaultOutcome outcome;
  const auto active = [&](FaultKind kind) -> const Fault* {
    for (const Fault& fault : faults) {
      if (fault.Kind == kind && fault.AppliesTo(request)) return &fault;
    }
    return nullptr;
  };
  if (const Fault* f = active(FaultKind::Exception); f && !reply.empty()) {
    // Value 0 means the default code 04.
    const auto code = static_cast<ExceptionCode>(f->Value ? f->Value : 0x04);
    // The station comes from the reply's first byte, so the exception appears to come from the
    // same station as the reply it replaces.
    reply = ExceptionReply(reply.front(), request.Function, code);
  }
  // Runs after Exception, so when both apply the busy reply wins.
  if (active(FaultKind::Busy) && !reply.empty()) {
    reply = ExceptionReply(reply.front(), request.Function, ExceptionCode::ServerDeviceBusy);
  }
  if (const Fault* f = active(FaultKind::WrongStation); f && !reply.empty()) {
    // Drops the two CRC bytes, changes the station and appends a fresh CRC, so the wrong station
    // arrives in a frame whose CRC checks out.
    reply.resize(reply.size() - 2);
    reply.front() = static_cast<std::uint8_t>(f->Value ? f->Value : 0x01);
    AppendCrc(reply);
  }
  // Runs after WrongStation, so it spoils the freshly computed CRC rather than the old one.
  if (active(FaultKind::BadCrc) && !reply.empty()) reply.back() ^= 0xFF;
  if (const Fault* f = active(FaultKind::Truncated); f && reply.size() > 1) {
    // With no value, half is kept: a 7-byte reply keeps 3. A value of 20 on a 7-byte reply keeps
    // 6, because at least one byte is always cut.
    const std::size_t keep = f->Value ? f->Value : reply.size() / 2;
    reply.resize(std::min(keep, reply.size() - 1));
  }
  // Clearing comes after the changes above, so they count for nothing here; Late and the
  // disconnect flags still take effect.
  if (active(FaultKind::NoReply)) reply.clear();
  if (active(FaultKind::Vanish)) {
    reply.clear();
    outcome.Vanish = true;
    outcome.Disconnect = true;
  }
  if (active(FaultKind::Disconnect)) {
    reply.clear();
    outcome.Disconnect = true;
  }
  if (const Fault* f = active(FaultKind::Late)) outcome.ExtraDelayMs = f->Value;
  for (const Fault& fault : faults) {
    // Fires on request N and every one after it, and the reply to request N is still sent:
    // disconnect-after=3 answers request 3, then drops the line.
    if (fault.Kind == FaultKind::DisconnectAfter && request.Number >= fault.Value) {
      outcome.Disconnect = true;
    }
  }
  return outcome;
}

}  // namespace corvane::sim
