/*
 * Builds the list of COM ports by merging two sources into a map keyed by port name. The first is
 * the serial drivers' device map in the registry. The second is the present devices of the ports
 * setup class, matched by their registry PortName, which supply Device Manager's friendly name,
 * maker and hardware ID. The map keeps each name once, whether one or both sources report it. The
 * result is then put in ComNameLess order.
 */
#include "link/win/com_port_list.h"

#include <windows.h>

#include <setupapi.h>

#include <algorithm>
#include <map>

#include "link/com_names.h"

namespace corvane {
namespace {

// The device class "Ports (COM & LPT)".
constexpr GUID kPortsClass = {
    0x4D36E978, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};

std::string RegistryText(HKEY key, const char* value) {
  char text[256] = {};
  // The size is one short of the zeroed buffer, so a string stored without its terminating null
  // still ends in one.
  DWORD size = sizeof text - 1;
  DWORD type = 0;
  // Any failure, a value longer than the buffer or a value that is not REG_SZ gives an empty
  // string.
  if (RegQueryValueExA(key, value, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) !=
          ERROR_SUCCESS ||
      type != REG_SZ) {
    return {};
  }
  return std::string(text);
}

std::string DeviceProperty(HDEVINFO devices, SP_DEVINFO_DATA& device, DWORD property) {
  char text[512] = {};
  // This also keeps one zero byte spare; a failure gives empty text. The hardware ID property is a
  // list of strings, and only its first entry survives, because the text stops at the first null.
  if (!SetupDiGetDeviceRegistryPropertyA(devices, &device, property, nullptr,
                                         reinterpret_cast<BYTE*>(text), sizeof text - 1, nullptr)) {
    return {};
  }
  return std::string(text);
}

}  // namespace

std::vector<ComPortEntry> SystemComPorts() {
  std::map<std::string, ComPortEntry> ports;

  // What the serial drivers registered: every port that can be opened now.
  HKEY map = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &map) ==
      ERROR_SUCCESS) {
    for (DWORD index = 0;; ++index) {
      char valueName[256];
      DWORD valueNameSize = sizeof valueName;
      char data[256] = {};
      DWORD dataSize = sizeof data - 1;
      DWORD type = 0;
      if (RegEnumValueA(map, index, valueName, &valueNameSize, nullptr, &type,
                        reinterpret_cast<BYTE*>(data), &dataSize) != ERROR_SUCCESS) {
        break;
      }
      // The value's data is the port name, e.g. "COM5"; empty or non-string entries are skipped.
      if (type == REG_SZ && data[0] != '\0') ports[data].Name = data;
    }
    RegCloseKey(map);
  }

  // Device Manager's names for them.
  HDEVINFO devices = SetupDiGetClassDevsA(&kPortsClass, nullptr, nullptr, DIGCF_PRESENT);
  if (devices != INVALID_HANDLE_VALUE) {
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    for (DWORD index = 0; SetupDiEnumDeviceInfo(devices, index, &device); ++index) {
      HKEY key = SetupDiOpenDevRegKey(devices, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
      if (key == INVALID_HANDLE_VALUE) continue;
      const std::string name = RegistryText(key, "PortName");
      RegCloseKey(key);
      if (name.rfind("COM", 0) != 0) continue;  // a printer port
      // ports[name] adds a port that only this source reports, or fills in the entry the device
      // map already created.
      ComPortEntry& entry = ports[name];
      entry.Name = name;
      entry.FriendlyName = DeviceProperty(devices, device, SPDRP_FRIENDLYNAME);
      entry.Manufacturer = DeviceProperty(devices, device, SPDRP_MFG);
      entry.HardwareId = DeviceProperty(devices, device, SPDRP_HARDWAREID);
    }
    SetupDiDestroyDeviceInfoList(devices);
  }

  std::vector<ComPortEntry> list;
  for (auto& [name, entry] : ports) list.push_back(std::move(entry));
  // This sort is needed because the map's plain string order would put "COM10" before "COM2".
  std::sort(list.begin(), list.end(), [](const ComPortEntry& a, const ComPortEntry& b) {
    return ComNameLess(a.Name, b.Name);
  });
  return list;
}

}  // namespace corvane
