#pragma once
// The Windows rules for serial port names and for the reasons a port will not
// open, kept free of the Win32 headers so that every build can check them.

#include <cstdint>
#include <optional>
#include <string>

namespace corvane {

// The device path a port text opens on Windows: a whole number n is COMn and
// "COMn" (any case) is itself, both as "\\.\COMn", the only form that reaches
// COM10 and above; a text that already starts with "\\" stays as it is; any
// other text is a device name, also put under "\\.\". Empty for "", "0" and
// "COM0" (no port chosen).
std::string ComDevicePath(const std::string& portText);

// How the port list and the messages name the port: "COM5" for "\\.\COM5".
std::string ComDisplayName(const std::string& devicePath);

// Port list order: by port number where both names are "COMn" (COM2 before
// COM10), otherwise by text.
bool ComNameLess(const std::string& a, const std::string& b);

// The reason, in the user's words, why opening a port failed with the system
// error code (GetLastError). systemText is the system's own wording, used for
// codes without a better one.
std::string ComOpenFailureReason(std::uint32_t errorCode, const std::string& systemText);

// The USB vendor and product a Windows hardware id names ("USB\\VID_0403&PID_6001",
// "FTDIBUS\\VID_0403+PID_6001+A1B2C3A"): nullopt when it names no USB device.
struct UsbIds {
  std::uint16_t Vendor = 0;
  std::uint16_t Product = 0;
};
std::optional<UsbIds> UsbIdsOfHardwareId(const std::string& hardwareId);

// The message for a port whose driver cannot switch an RS-485 transmitter.
inline constexpr const char* kNoComRs485Mode =
    "this port's driver cannot switch an RS-485 transmitter (no RTS toggle): use an adapter "
    "that switches by itself, or leave RS-485 mode off";

}  // namespace corvane
