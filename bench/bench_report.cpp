#include "bench/bench_report.h"

#include <cmath>
#include <cstdio>
#include <ostream>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace corvane {
namespace {

double Milliseconds(std::chrono::microseconds time) {
  return std::round(static_cast<double>(time.count()) / 100.0) / 10.0;
}

// Dividing the rounded whole number keeps the JSON text short (1.0234, not
// 1.0234000000000001).
double FourDecimals(double value) {
  return std::round(value * 10000.0) / 10000.0;
}

}  // namespace

double ReadOutRatioTarget(int baud) {
  return baud > 19200 ? 1.10 : 1.05;
}

void PrintReadOutTable(std::ostream& out, const std::vector<ReadOutBenchRow>& rows) {
  char line[160];
  std::snprintf(line, sizeof line, "%-8s %6s %8s %11s %11s %7s %7s\n", "profile", "baud",
                "requests", "wall ms", "limit ms", "ratio", "target");
  out << line;
  int missed = 0;
  for (const ReadOutBenchRow& row : rows) {
    const double target = ReadOutRatioTarget(row.Baud);
    const bool met = row.Ratio() <= target;
    if (!met) ++missed;
    std::snprintf(line, sizeof line, "%-8s %6d %8zu %11.1f %11.1f %7.3f %5s%.2f%s\n",
                  row.Profile.c_str(), row.Baud, row.Traffic.Exchanges, Milliseconds(row.Wall),
                  Milliseconds(row.Limit), row.Ratio(), "<= ", target, met ? "" : "  MISSED");
    out << line;
  }
  if (missed > 0) out << missed << " of " << rows.size() << " read-outs missed their target\n";
}

void PrintReadOutJson(std::ostream& out, const std::vector<ReadOutBenchRow>& rows) {
  QJsonArray array;
  for (const ReadOutBenchRow& row : rows) {
    array.append(QJsonObject{
        {QStringLiteral("profile"), QString::fromStdString(row.Profile)},
        {QStringLiteral("baud"), row.Baud},
        {QStringLiteral("requests"), static_cast<qint64>(row.Traffic.Exchanges)},
        {QStringLiteral("wall_ms"), Milliseconds(row.Wall)},
        {QStringLiteral("limit_ms"), Milliseconds(row.Limit)},
        {QStringLiteral("ratio"), FourDecimals(row.Ratio())},
    });
  }
  out << QJsonDocument(array).toJson(QJsonDocument::Indented).toStdString();
}

}  // namespace corvane
