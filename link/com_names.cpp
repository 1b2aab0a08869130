/*
 * Turns what the user types into a Windows device path and back into a short name, orders port
 * lists, reads USB vendor and product ids out of hardware ids, and words port-open failures.
 * ComDevicePath and ComNameLess share the same helpers: a case-blind "COM" prefix followed only by
 * digits, with leading zeros stripped. So "7", "com07" and "COM7" all open "\\.\COM7" and sort as
 * port 7.
 */
#include "link/com_names.h"

#include <algorithm>
#include <cctype>

namespace corvane {
namespace {

// Empty text is not a number, so "COM" followed by nothing is never taken as a numbered port.
bool IsWholeNumber(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(),
                                      [](unsigned char c) { return std::isdigit(c) != 0; });
}

// The number's text without leading zeros; empty for zero.
std::string PortNumber(const std::string& digits) {
  // "007" gives "7". "000" gives "", which callers read as port zero, meaning no port chosen.
  const auto first = digits.find_first_not_of('0');
  return first == std::string::npos ? std::string() : digits.substr(first);
}

// Requires at least one character after "COM", so substr(3) in the callers is never empty.
bool StartsWithCom(const std::string& text) {
  return text.size() > 3 && std::toupper(static_cast<unsigned char>(text[0])) == 'C' &&
         std::toupper(static_cast<unsigned char>(text[1])) == 'O' &&
         std::toupper(static_cast<unsigned char>(text[2])) == 'M';
}

// Win32 error codes (winerror.h), spelled out so the rules build anywhere.
constexpr std::uint32_t kFileNotFound = 2;
constexpr std::uint32_t kPathNotFound = 3;
constexpr std::uint32_t kAccessDenied = 5;
constexpr std::uint32_t kGenFailure = 31;
constexpr std::uint32_t kSharingViolation = 32;
constexpr std::uint32_t kInvalidName = 123;
constexpr std::uint32_t kDeviceNotConnected = 1167;

}  // namespace

std::string ComDevicePath(const std::string& portText) {
  if (portText.empty()) return {};
  if (IsWholeNumber(portText)) {
    const std::string number = PortNumber(portText);
    return number.empty() ? std::string() : "\\\\.\\COM" + number;
  }
  // The prefix is rewritten in upper case: "com12" opens "\\.\COM12".
  if (StartsWithCom(portText) && IsWholeNumber(portText.substr(3))) {
    const std::string number = PortNumber(portText.substr(3));
    return number.empty() ? std::string() : "\\\\.\\COM" + number;
  }
  // rfind at position 0 is a starts-with test.
  if (portText.rfind("\\\\", 0) == 0) return portText;
  return "\\\\.\\" + portText;
}

std::string ComDisplayName(const std::string& devicePath) {
  // Strips exactly the four-character "\\.\" prefix. Other paths come back whole.
  if (devicePath.rfind("\\\\.\\", 0) == 0) return devicePath.substr(4);
  return devicePath;
}

bool ComNameLess(const std::string& a, const std::string& b) {
  const bool aNumbered = StartsWithCom(a) && IsWholeNumber(a.substr(3));
  const bool bNumbered = StartsWithCom(b) && IsWholeNumber(b.substr(3));
  if (aNumbered && bNumbered) {
    const std::string aNumber = PortNumber(a.substr(3));
    const std::string bNumber = PortNumber(b.substr(3));
    // Without leading zeros, a shorter number is smaller: "2" before "10". Equal lengths compare
    // by text, which matches numeric order.
    if (aNumber.size() != bNumber.size()) return aNumber.size() < bNumber.size();
    if (aNumber != bNumber) return aNumber < bNumber;
  }
  // Numbered names come before all others. Equal numbers spelled differently ("COM5", "com05")
  // fall to plain text order, so no two distinct names tie.
  if (aNumbered != bNumbered) return aNumbered;
  return a < b;
}

std::optional<UsbIds> UsbIdsOfHardwareId(const std::string& hardwareId) {
  std::string upper = hardwareId;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const auto field = [&upper](const std::string& key) -> std::optional<std::uint16_t> {
    const std::size_t at = upper.find(key);
    // Needs four characters after the key: "VID_04" at the end of the text yields nullopt.
    if (at == std::string::npos || at + key.size() + 4 > upper.size()) return std::nullopt;
    std::uint16_t value = 0;
    for (std::size_t k = at + key.size(); k < at + key.size() + 4; ++k) {
      const char c = upper[k];
      if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
      // The text is upper-cased, so only 'A' to 'F' reach the letter branch. "0403" gives 0x0403.
      value = static_cast<std::uint16_t>(value * 16 + (c <= '9' ? c - '0' : c - 'A' + 10));
    }
    return value;
  };
  const auto vendor = field("VID_");
  const auto product = field("PID_");
  if (!vendor || !product) return std::nullopt;
  return UsbIds{*vendor, *product};
}

std::string ComOpenFailureReason(std::uint32_t errorCode, const std::string& systemText) {
  switch (errorCode) {
    case kFileNotFound:
    case kPathNotFound:
    case kInvalidName:
      return "no such port on this computer (check the number in Device Manager under "
             "\"Ports (COM & LPT)\")";
    case kAccessDenied:
    case kSharingViolation:
      return "the port is in use by another program: close that program, or choose another port";
    case kGenFailure:
    case kDeviceNotConnected:
      return "the device does not respond: it may have been unplugged";
    default:
      break;
  }
  std::string text = systemText;
  // Trailing newlines, spaces and periods are trimmed. If nothing is left, code 87 becomes "system
  // error 87".
  while (!text.empty() &&
         (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.')) {
    text.pop_back();
  }
  if (text.empty()) text = "system error " + std::to_string(errorCode);
  return text;
}

}  // namespace corvane
