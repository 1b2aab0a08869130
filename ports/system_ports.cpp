#include "ports/system_ports.h"

#include <QSerialPortInfo>

#include <algorithm>

namespace corvane {

std::vector<PortRecord> SystemPortRecords(const std::string& byIdFolder) {
  std::vector<PortRecord> records;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
    PortRecord record;
    record.Name = info.portName().toStdString();
    record.Location = info.systemLocation().toStdString();
    record.Description = info.description().toStdString();
    record.Manufacturer = info.manufacturer().toStdString();
    if (info.hasVendorIdentifier()) record.VendorId = info.vendorIdentifier();
    if (info.hasProductIdentifier()) record.ProductId = info.productIdentifier();
    record.SerialNumber = info.serialNumber().toStdString();
    record.ById = ByIdName(record.Location, byIdFolder);
    record.Access = ProbePortAccess(record.Location);
    record.Latency = ReadLatencyTimer("/sys", record.Name);
    records.push_back(std::move(record));
  }
  std::sort(records.begin(), records.end(),
            [](const PortRecord& a, const PortRecord& b) { return a.Location < b.Location; });
  return records;
}

}  // namespace corvane
