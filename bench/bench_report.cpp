#include "bench/bench_report.h"

#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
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

// The shortest text that reads back as value.
std::string Number(double value) {
  return QByteArray::number(value, 'g', QLocale::FloatingPointShortest).toStdString();
}

}  // namespace

// The exchange engine's pace at every rate: within 2 % of the wire-time limit
// with the standard silences.
double ReadOutRatioTarget(int) {
  return 1.02;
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
  // Written by hand so the keys keep the order a reader expects.
  out << "[";
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const ReadOutBenchRow& row = rows[k];
    const QByteArray profile = QJsonDocument(QJsonArray{QString::fromStdString(row.Profile)})
                                   .toJson(QJsonDocument::Compact);
    out << (k == 0 ? "\n" : ",\n")
        << "  {\"profile\": " << profile.mid(1, profile.size() - 2).toStdString()
        << ", \"baud\": " << row.Baud << ", \"requests\": " << row.Traffic.Exchanges
        << ", \"wall_ms\": " << Number(Milliseconds(row.Wall))
        << ", \"limit_ms\": " << Number(Milliseconds(row.Limit))
        << ", \"ratio\": " << Number(FourDecimals(row.Ratio())) << "}";
  }
  out << (rows.empty() ? "]\n" : "\n]\n");
}

}  // namespace corvane
