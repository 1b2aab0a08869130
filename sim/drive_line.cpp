#include "sim/drive_line.h"

#include <algorithm>
#include <utility>

#include "sim/line_timing.h"
#include "sim/modbus_frames.h"
#include "sim/sim_crc.h"

namespace corvane::sim {
namespace {

// Receive chunks as a UART FIFO hands them over: never the whole reply at once.
std::size_t ChunkSize(std::size_t replyLength) {
  return std::clamp<std::size_t>((replyLength + 1) / 2, 1, 8);
}

}  // namespace

DriveLine::DriveLine(Scheduler& scheduler, std::shared_ptr<DriveModel> drive)
    : scheduler_(scheduler),
      drive_(std::move(drive)),
      portBaud_(kDefaultLineBaud),
      jitterState_(drive_->Settings().JitterSeed),
      lineNoiseState_(drive_->Settings().JitterSeed ^ 0x6A09E667F3BCC909u),
      latencyOrigin_(scheduler_.Now()) {}

bool DriveLine::BaudMismatch(int portBaud) const {
  const int lineBaud = drive_->Settings().LineBaud;
  return lineBaud != 0 && lineBaud != portBaud;
}

int DriveLine::ReplyBaud() const {
  const int lineBaud = drive_->Settings().LineBaud;
  return lineBaud != 0 ? lineBaud : TimingBaud(portBaud_);
}

int DriveLine::TimingBaud(int portBaud) const {
  if (portBaud > 0) return portBaud;
  const int lineBaud = drive_->Settings().LineBaud;
  return lineBaud != 0 ? lineBaud : kDefaultLineBaud;
}

void DriveLine::Post(std::chrono::microseconds delay, std::function<void()> task) {
  std::weak_ptr<int> epoch = epoch_;
  scheduler_.Post(delay, [epoch, task = std::move(task)] {
    if (!epoch.expired()) task();
  });
}

void DriveLine::Transmit(const std::uint8_t* data, std::size_t count) {
  if (count == 0) return;
  // The rate is the one the bytes went out at, whatever the port is set to
  // while they are on the wire.
  txQueue_.push_back({std::vector<std::uint8_t>(data, data + count), portBaud_});
  if (!transmitting_) StartNextTransmit();
}

void DriveLine::Reset() {
  epoch_ = std::make_shared<int>(0);
  txQueue_.clear();
  transmitting_ = false;
  framer_.Clear();
  driveQueue_.clear();
  driveBusy_ = false;
  latencyOrigin_ = scheduler_.Now();
  held_.clear();
  dropWhenFlushed_ = false;
}

void DriveLine::StartNextTransmit() {
  if (txQueue_.empty()) return;
  auto block = std::move(txQueue_.front());
  txQueue_.pop_front();
  transmitting_ = true;
  ++silenceWatch_;  // bytes are on the line: no silence until they are through
  const int baud = TimingBaud(block.Baud);
  const auto duration = WireTime(block.Bytes.size(), baud);
  // A two-wire adapter's receiver listens on the wires it sends on: the port
  // reads its own bytes back as they go out, whether the drive answers or not.
  // They are through before the drive takes the block in.
  if (drive_->Settings().Echo) {
    std::vector<std::uint8_t> echo = block.Bytes;
    if (drive_->Settings().DamagedEcho && NextNoise() % 2 == 0) {
      // A bit or more of the last byte flipped as the adapter turns the line round.
      echo.back() ^= static_cast<std::uint8_t>(NextNoise() % 255 + 1);
    }
    Arrive(echo, baud, nullptr);
  }
  Post(duration, [this, block = std::move(block)] {
    transmitting_ = false;
    // The drive may drop the line on this block, and the owner may close or
    // even destroy the port from its closed handler.
    std::weak_ptr<int> alive = epoch_;
    OnBlockHeard(block);
    if (alive.expired()) return;
    StartNextTransmit();
  });
}

void DriveLine::OnBlockHeard(const Sent& block) {
  if (drive_->Disconnected()) return;
  if (BaudMismatch(block.Baud)) {
    framer_.Clear();
    driveQueue_.push_back({block.Bytes, true});
  } else {
    for (auto& frame : framer_.Feed(block.Bytes.data(), block.Bytes.size())) {
      driveQueue_.push_back({std::move(frame), false});
    }
    if (framer_.HasPending()) {
      const unsigned watch = ++silenceWatch_;
      Post(FrameSilence(ReplyBaud()), [this, watch] {
        if (watch != silenceWatch_) return;
        if (auto frame = framer_.Flush()) driveQueue_.push_back({std::move(*frame), false});
        ProcessNext();
      });
    }
  }
  ProcessNext();
}

void DriveLine::ProcessNext() {
  while (!driveBusy_ && !driveQueue_.empty()) {
    Job job = std::move(driveQueue_.front());
    driveQueue_.pop_front();
    if (job.Garbled) {
      // Garbage fails the drive's CRC check, so it keeps quiet; noise on the
      // line is a fault of its own.
      if (!AnswersWithNoise(drive_->Settings().Faults)) continue;
      driveBusy_ = true;
      Post(NextTurnaround(), [this, noise = Noise(job.Bytes)]() mutable {
        SendReply(std::move(noise), TimingBaud(portBaud_), false);
      });
      return;
    }
    DriveReply reply = drive_->Handle(job.Bytes);
    if (observer_) observer_(job.Bytes, reply);
    if (reply.Vanish && onVanish_) onVanish_();
    if (!reply.Bytes.empty()) {
      driveBusy_ = true;
      Post(NextTurnaround() + reply.ExtraDelay, [this, bytes = Roughened(std::move(reply.Bytes)),
                                                 disconnect = reply.Disconnect]() mutable {
        SendReply(std::move(bytes), ReplyBaud(), disconnect);
      });
      return;
    }
    if (reply.Disconnect) {
      Drop();
      return;
    }
  }
}

// splitmix64: the same steps on every platform, where the standard
// distributions may differ.
std::chrono::microseconds DriveLine::NextTurnaround() {
  const DriveSettings& settings = drive_->Settings();
  if (settings.Jitter <= std::chrono::microseconds(0)) return settings.Turnaround;
  std::uint64_t z = (jitterState_ += 0x9E3779B97F4A7C15u);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  z ^= z >> 31;
  const auto span = static_cast<std::uint64_t>(settings.Jitter.count()) + 1;
  return settings.Turnaround + std::chrono::microseconds(static_cast<std::int64_t>(z % span));
}

std::uint32_t DriveLine::NextNoise() {
  std::uint64_t z = (lineNoiseState_ += 0x9E3779B97F4A7C15u);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 32);
}

std::vector<std::uint8_t> DriveLine::Roughened(std::vector<std::uint8_t> reply) {
  const DriveSettings& settings = drive_->Settings();
  if (settings.NoiseBeforeReply) {
    std::vector<std::uint8_t> noise(NextNoise() % 3 + 1);
    for (auto& byte : noise) byte = static_cast<std::uint8_t>(NextNoise());
    reply.insert(reply.begin(), noise.begin(), noise.end());
  }
  if (settings.StrayByte) {
    const std::uint32_t pick = NextNoise();
    const std::uint8_t stray = pick & 1 ? 0xFF : 0x00;
    if (pick & 2) {
      reply.push_back(stray);
    } else {
      reply.insert(reply.begin(), stray);
    }
  }
  return reply;
}

void DriveLine::SendReply(std::vector<std::uint8_t> bytes, int baud, bool disconnect) {
  Arrive(bytes, baud, [this, disconnect] {
    driveBusy_ = false;
    if (disconnect) {
      Drop();
      return;
    }
    ProcessNext();
  });
}

void DriveLine::Arrive(const std::vector<std::uint8_t>& bytes, int baud,
                       std::function<void()> afterLast) {
  const std::size_t chunk = ChunkSize(bytes.size());
  for (std::size_t start = 0; start < bytes.size(); start += chunk) {
    const std::size_t end = std::min(start + chunk, bytes.size());
    const bool last = end == bytes.size();
    Post(WireTime(end, baud),
         [this,
          piece = std::vector<std::uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                                            bytes.begin() + static_cast<std::ptrdiff_t>(end)),
          then = last ? afterLast : nullptr] {
           // The receiver may close or even destroy the port from its handler.
           std::weak_ptr<int> alive = epoch_;
           Deliver(piece);
           if (!alive.expired() && then) then();
         });
  }
}

// The latency timer of a USB adapter (FTDI style) sends what it holds each time
// it runs out, and restarts with every packet it sends. An idle adapter still
// sends a status packet each time, so the timer runs out on a steady grid of
// UsbLatency steps, counted here from when the line was set up or last reset:
// a byte waits for the next step, and everything that came in meanwhile goes
// with it. A full USB packet would leave early; the hold here is the longest.
void DriveLine::Deliver(const std::vector<std::uint8_t>& bytes) {
  const auto latency = drive_->Settings().UsbLatency;
  if (latency <= std::chrono::microseconds(0)) {
    if (onReceive_) onReceive_(bytes);
    return;
  }
  const bool timerArmed = !held_.empty();
  held_.insert(held_.end(), bytes.begin(), bytes.end());
  if (timerArmed) return;
  const auto now = scheduler_.Now();
  const auto nextStep = latencyOrigin_ + ((now - latencyOrigin_) / latency + 1) * latency;
  Post(nextStep - now, [this] { FlushHeld(); });
}

void DriveLine::FlushHeld() {
  const std::vector<std::uint8_t> bytes = std::exchange(held_, {});
  std::weak_ptr<int> alive = epoch_;
  if (onReceive_) onReceive_(bytes);
  if (alive.expired() || !dropWhenFlushed_) return;
  Reset();
  if (onDisconnect_) onDisconnect_();
}

// The port learns of the drop only after what the adapter holds, as it would
// read the last reply before the line goes.
void DriveLine::Drop() {
  if (!held_.empty()) {
    dropWhenFlushed_ = true;
    return;
  }
  Reset();
  if (onDisconnect_) onDisconnect_();
}

// What a port hears when the drive answers at another baud rate: bytes of no
// meaning, about as many as the reply's wire time holds at the port's rate.
std::vector<std::uint8_t> DriveLine::Noise(const std::vector<std::uint8_t>& heard) {
  const int lineBaud = drive_->Settings().LineBaud;
  const std::size_t replyLength = ExpectedReplyLength(heard);
  const std::size_t length =
      std::clamp<std::size_t>(replyLength * static_cast<std::size_t>(TimingBaud(portBaud_)) /
                                  static_cast<std::size_t>(lineBaud),
                              1, 256);
  std::vector<std::uint8_t> noise(length);
  for (auto& byte : noise) {
    noiseState_ ^= noiseState_ << 13;
    noiseState_ ^= noiseState_ >> 17;
    noiseState_ ^= noiseState_ << 5;
    byte = static_cast<std::uint8_t>(noiseState_ >> 24);
  }
  if (CrcMatches(noise)) noise.back() ^= 0x55;
  return noise;
}

}  // namespace corvane::sim
