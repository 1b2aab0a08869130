// The stand-alone virtual drive behaves as a drive on a real line: what it sends
// while nobody listens is lost, a port at any rate but the drive's own gets no
// answer, and a log nobody reads never holds up the line.

#include <QRegularExpression>
#include <QSerialPort>
#include <QTest>

#include <gtest/gtest.h>

#include "raw_terminal.h"
#include "sim/sim_crc.h"
#include "sim_process.h"

namespace corvane {
namespace {

using fakes::RawTerminal;
using fakes::SimProcess;

std::vector<std::uint8_t> ReadRequest(std::uint16_t address, std::uint16_t count) {
  std::vector<std::uint8_t> frame{0xFF,
                                  0x03,
                                  static_cast<std::uint8_t>(address >> 8),
                                  static_cast<std::uint8_t>(address & 0xFF),
                                  static_cast<std::uint8_t>(count >> 8),
                                  static_cast<std::uint8_t>(count & 0xFF)};
  sim::AppendCrc(frame);
  return frame;
}

const std::vector<std::uint8_t> kIdentity = ReadRequest(0x2110, 3);  // 11-byte reply
const std::vector<std::uint8_t> kStatus = ReadRequest(0x2101, 2);    // 9-byte reply

// The status reply as a client that waits for it gets it.
std::vector<std::uint8_t> StatusReply(const QString& path) {
  RawTerminal client(path.toStdString());
  if (!client.IsOpen() || !client.Write(kStatus)) return {};
  return client.Read(9, 5000);
}

TEST(DriveLineOverPty, WhatNobodyReadsNeverReachesTheNextClient) {
  // The long turnaround lets the first client be gone before the reply starts,
  // even on a loaded machine.
  SimProcess sim({"--profile", "qdr-w", "--verbose", "--turnaround-ms", "200"});
  ASSERT_FALSE(sim.Path().isEmpty()) << sim.Error().toStdString();
  const auto status = StatusReply(sim.Path());
  ASSERT_EQ(status.size(), 9u);
  // A reply leaves the drive in pieces, as wire time passes; the drive logs
  // each piece it loses.
  const auto lostBytes = [&] {
    static const QRegularExpression kLost(QStringLiteral("lost (\\d+) reply bytes"));
    int total = 0;
    for (auto match = kLost.globalMatch(sim.Log()); match.hasNext();) {
      total += match.next().captured(1).toInt();
    }
    return total;
  };
  // The drive logs the first open and the last close of the terminal, as it
  // sees them: equal counts mean it has seen every client leave.
  const auto opensLessCloses = [&] {
    const QString log = sim.Log();
    return log.count("a program opened the terminal") -
           log.count("the last program closed the terminal");
  };

  // Sent and gone before the reply: the drive answers into the void.
  {
    RawTerminal client(sim.Path().toStdString());
    ASSERT_TRUE(client.Write(kIdentity));
  }
  // All of it lost: a piece still on its way would reach the next client, as
  // on a real line.
  ASSERT_TRUE(QTest::qWaitFor([&] { return lostBytes() == 11; }, 5000)) << sim.Log().toStdString();
  EXPECT_EQ(StatusReply(sim.Path()), status) << "the lost reply came to the next client";

  // The reply arrived but was never read: the next client must not get it.
  {
    RawTerminal client(sim.Path().toStdString());
    ASSERT_TRUE(client.Write(kIdentity));
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.Queued() == 11; }, 5000)) << client.Queued();
    ASSERT_TRUE(QTest::qWaitFor([&] { return opensLessCloses() == 1; }, 5000));
    client.Close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return opensLessCloses() == 0; }, 5000))
        << sim.Log().toStdString();
  }
  EXPECT_EQ(StatusReply(sim.Path()), status) << "the unread reply came to the next client";
}

// The drive at 19200 hears garbage from a port at another rate, also at rates
// outside the classic table, and keeps quiet: the first bytes the port gets
// after it turns to the drive's rate are the answer to its next request.
TEST(DriveLineOverPty, PortAtAnyOtherRateGetsNoAnswer) {
  SimProcess sim({"--profile", "qdr-w", "--verbose"});
  ASSERT_FALSE(sim.Path().isEmpty()) << sim.Error().toStdString();
  const auto status = StatusReply(sim.Path());
  ASSERT_EQ(status.size(), 9u);
  for (const int rate : {14400, 600, 9600}) {
    SCOPED_TRACE(rate);
    QSerialPort port(sim.Path());
    QByteArray received;
    QObject::connect(&port, &QSerialPort::readyRead, [&] { received += port.readAll(); });
    ASSERT_TRUE(port.open(QIODevice::ReadWrite)) << port.errorString().toStdString();
    ASSERT_TRUE(port.setBaudRate(rate));
    port.setStopBits(QSerialPort::TwoStop);
    port.write(reinterpret_cast<const char*>(kIdentity.data()), qint64(kIdentity.size()));
    ASSERT_TRUE(sim.WaitForLog(QStringLiteral("heard 8 bytes at %1 baud").arg(rate)))
        << sim.Log().toStdString();

    ASSERT_TRUE(port.setBaudRate(19200));
    port.write(reinterpret_cast<const char*>(kStatus.data()), qint64(kStatus.size()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() >= 9; }, 5000));
    EXPECT_EQ(std::vector<std::uint8_t>(received.begin(), received.end()), status);
  }
}

// The rough line's options reach the terminal: the client reads its request
// back, then the reply, through the latency timer and after a jittered turnaround.
TEST(DriveLineOverPty, RoughLineEchoesEachRequestBeforeItsReply) {
  SimProcess sim({"--profile", "qdr-w", "--echo", "--usb-latency-ms", "16", "--jitter-ms", "20",
                  "--seed", "5"});
  ASSERT_FALSE(sim.Path().isEmpty()) << sim.Error().toStdString();
  RawTerminal client(sim.Path().toStdString());
  ASSERT_TRUE(client.IsOpen());
  for (const auto& [request, replyLength] : {std::pair{kStatus, 9u}, std::pair{kIdentity, 11u}}) {
    ASSERT_TRUE(client.Write(request));
    const auto heard = client.Read(request.size() + replyLength, 5000);
    ASSERT_EQ(heard.size(), request.size() + replyLength) << sim.Log().toStdString();
    EXPECT_EQ(std::vector<std::uint8_t>(heard.begin(), heard.begin() + 8), request);
    const std::vector<std::uint8_t> reply(heard.begin() + 8, heard.end());
    EXPECT_EQ(reply[0], 0xFF);
    EXPECT_EQ(reply[1], 0x03);
    EXPECT_TRUE(sim::CrcMatches(reply));
  }
}

// A pipe nobody reads takes about 64 KB; a drive that logged synchronously
// stopped answering after a few hundred requests.
TEST(DriveLineOverPty, VerboseDriveWhoseLogNobodyReadsKeepsAnswering) {
  SimProcess sim({"--profile", "qdr-w", "--verbose", "--baud", "115200", "--turnaround-ms", "0"},
                 SimProcess::StandardError::NeverRead);
  ASSERT_FALSE(sim.Path().isEmpty()) << sim.Error().toStdString();
  RawTerminal client(sim.Path().toStdString(), B115200);
  ASSERT_TRUE(client.IsOpen());
  const auto request = ReadRequest(0x2110, 1);
  std::vector<std::uint8_t> first;
  for (int k = 1; k <= 1500; ++k) {
    ASSERT_TRUE(client.Write(request));
    const auto reply = client.Read(7, 2000);
    ASSERT_EQ(reply.size(), 7u) << "no answer to request " << k;
    if (k == 1) first = reply;
    ASSERT_EQ(reply, first) << "request " << k;
  }
}

}  // namespace
}  // namespace corvane
