/*
 * Builds port records from the platform's own listing. On Windows it starts from SystemComPorts
 * and keeps that port-number order, taking the USB ids from the hardware ID text. Elsewhere it
 * starts from QSerialPortInfo, adds the by-id link, the access probe and the latency timer read
 * under /sys, and sorts the records by location.
 */
#include "ports/system_ports.h"

#include <algorithm>

#ifdef _WIN32
#include "link/com_names.h"
#include "link/win/com_port_list.h"
#else
#include <QSerialPortInfo>
#endif

namespace corvane {

#ifdef _WIN32

// Windows names its ports COMn; the records sort by port number and have no
// by-id names or latency files (the adapter's latency is in Device Manager).
std::vector<PortRecord> SystemPortRecords(const std::string&) {
  std::vector<PortRecord> records;
  for (const ComPortEntry& entry : SystemComPorts()) {
    PortRecord record;
    record.Name = entry.Name;
    // On Windows the port name also serves as the location handed to ProbePortAccess.
    record.Location = entry.Name;
    record.Description = entry.FriendlyName;
    record.Manufacturer = entry.Manufacturer;
    // A hardware ID that UsbIdsOfHardwareId cannot read leaves both ids unset, so UsbId prints
    // nothing.
    if (const auto ids = UsbIdsOfHardwareId(entry.HardwareId)) {
      record.VendorId = ids->Vendor;
      record.ProductId = ids->Product;
    }
    record.Access = ProbePortAccess(record.Location);
    records.push_back(std::move(record));
  }
  return records;
}

#else

std::vector<PortRecord> SystemPortRecords(const std::string& byIdFolder) {
  std::vector<PortRecord> records;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
    PortRecord record;
    record.Name = info.portName().toStdString();
    record.Location = info.systemLocation().toStdString();
    record.Description = info.description().toStdString();
    record.Manufacturer = info.manufacturer().toStdString();
    // The ids are set only where Qt has them; otherwise the optionals stay empty.
    if (info.hasVendorIdentifier()) record.VendorId = info.vendorIdentifier();
    if (info.hasProductIdentifier()) record.ProductId = info.productIdentifier();
    record.SerialNumber = info.serialNumber().toStdString();
    record.ById = ByIdName(record.Location, byIdFolder);
    record.Access = ProbePortAccess(record.Location);
    record.Latency = ReadLatencyTimer("/sys", record.Name);
    records.push_back(std::move(record));
  }
  // This is plain string order, so /dev/ttyUSB10 sorts before /dev/ttyUSB2.
  std::sort(records.begin(), records.end(),
            [](const PortRecord& a, const PortRecord& b) { return a.Location < b.Location; });
  return records;
}

#endif

}  // namespace corvane
