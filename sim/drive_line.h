#pragma once
// The serial line between one port and a virtual drive, with the timing a real
// line has: request bytes reach the drive after their wire time, the drive waits
// its turnaround (plus its jitter), and the reply comes back in several chunks
// over its own wire time. A drive at another baud rate than the port's hears
// garbage and stays silent (or, with the noise fault, answers with noise).
// The port's adapter is part of the line too: a two-wire RS-485 adapter hands
// back every byte the port sends, and a USB adapter holds what the port
// receives until its latency timer runs out. A noisy line glues noise or a
// stray byte to the replies, and damages echoes.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "link/scheduler.h"
#include "sim/drive_model.h"
#include "sim/request_framer.h"

namespace corvane::sim {

class DriveLine {
 public:
  using ReceiveHandler = std::function<void(const std::vector<std::uint8_t>& bytes)>;
  using DisconnectHandler = std::function<void()>;
  // The drive vanished (see FaultKind::Vanish); called before the disconnect.
  using VanishHandler = std::function<void()>;
  // Called for each frame the drive takes in, with what it answers.
  using ExchangeObserver =
      std::function<void(const std::vector<std::uint8_t>& request, const DriveReply& reply)>;

  DriveLine(Scheduler& scheduler, std::shared_ptr<DriveModel> drive);

  // 0 or less: a rate the drive cannot be set to (the line is timed at the
  // drive's own rate, and a drive with a fixed rate hears garbage).
  void SetPortBaud(int baud) { portBaud_ = baud; }
  int PortBaud() const { return portBaud_; }

  // Bytes the port sends. Nothing is delivered from inside this call.
  void Transmit(const std::uint8_t* data, std::size_t count);
  // Drops everything in flight (the port was closed).
  void Reset();

  void SetOnReceive(ReceiveHandler handler) { onReceive_ = std::move(handler); }
  void SetOnDisconnect(DisconnectHandler handler) { onDisconnect_ = std::move(handler); }
  void SetOnVanish(VanishHandler handler) { onVanish_ = std::move(handler); }
  void SetObserver(ExchangeObserver observer) { observer_ = std::move(observer); }

  const std::shared_ptr<DriveModel>& Drive() const { return drive_; }

 private:
  struct Job {
    std::vector<std::uint8_t> Bytes;
    bool Garbled = false;  // heard at the wrong baud rate
  };

  // A block the port sent, at the rate the port had when it sent it.
  struct Sent {
    std::vector<std::uint8_t> Bytes;
    int Baud = 0;
  };

  bool BaudMismatch(int portBaud) const;
  int ReplyBaud() const;
  // The rate that times bytes sent at portBaud (see SetPortBaud).
  int TimingBaud(int portBaud) const;
  void Post(std::chrono::microseconds delay, std::function<void()> task);
  void StartNextTransmit();
  void OnBlockHeard(const Sent& block);
  void ProcessNext();
  std::chrono::microseconds NextTurnaround();
  // The next of the line noise's pseudo-random numbers (seeded like the jitter).
  std::uint32_t NextNoise();
  // What the port hears of a reply on a noisy line: noise or a stray byte around it.
  std::vector<std::uint8_t> Roughened(std::vector<std::uint8_t> reply);
  void SendReply(std::vector<std::uint8_t> bytes, int baud, bool disconnect);
  // Bytes coming in to the port over their wire time at baud, chunk by chunk as
  // a UART hands them over; afterLast runs once the last chunk is through.
  void Arrive(const std::vector<std::uint8_t>& bytes, int baud, std::function<void()> afterLast);
  // A chunk the port's UART has taken in, on its way through the adapter.
  void Deliver(const std::vector<std::uint8_t>& bytes);
  void FlushHeld();
  // The drive dropped the line.
  void Drop();
  std::vector<std::uint8_t> Noise(const std::vector<std::uint8_t>& heard);

  Scheduler& scheduler_;
  std::shared_ptr<DriveModel> drive_;
  int portBaud_;
  ReceiveHandler onReceive_;
  DisconnectHandler onDisconnect_;
  VanishHandler onVanish_;
  ExchangeObserver observer_;

  // Tasks hold a weak reference; Reset() replaces it so their work is dropped.
  std::shared_ptr<int> epoch_ = std::make_shared<int>(0);
  std::deque<Sent> txQueue_;
  bool transmitting_ = false;
  RequestFramer framer_;
  unsigned silenceWatch_ = 0;
  std::deque<Job> driveQueue_;
  bool driveBusy_ = false;
  std::uint32_t noiseState_ = 0x2545F491u;
  std::uint64_t jitterState_;
  std::uint64_t lineNoiseState_;
  // The USB adapter: where its latency timer counts from, the bytes it holds,
  // and a drop of the line that waits until they are handed over.
  std::chrono::microseconds latencyOrigin_;
  std::vector<std::uint8_t> held_;
  bool dropWhenFlushed_ = false;
};

}  // namespace corvane::sim
