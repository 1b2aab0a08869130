/*
 * Turns one request frame into the reply the drive sends, or into an empty reply. A frame is
 * dropped unanswered if the line is down, if it is too short, or if its CRC fails. Broadcast
 * writes change registers without an answer. Frames for the drive's own station are numbered,
 * tallied by function and register, answered from the register space and then passed through the
 * injected faults. The request count and the tally live in the model, so they carry on across
 * every call to Handle.
 */
#include "sim/drive_model.h"

#include <algorithm>
#include <utility>

#include "sim/modbus_frames.h"
#include "sim/sim_crc.h"

namespace corvane::sim {
namespace {

// Big-endian word from the bytes at at and at + 1: bytes 21 10 give 0x2110. Callers check the
// frame's length first.
std::uint16_t WordAt(const std::vector<std::uint8_t>& frame, std::size_t at) {
  return static_cast<std::uint16_t>((frame[at] << 8) | frame[at + 1]);
}

}  // namespace

DriveModel::DriveModel(DriveProfile profile, DriveSettings settings)
    : profile_(std::move(profile)), settings_(std::move(settings)), registers_(profile_) {}

DriveReply DriveModel::Handle(const std::vector<std::uint8_t>& frame) {
  DriveReply reply;
  // A dropped line, a frame too short for station, function and CRC, and a bad CRC all give
  // RequestNumber 0 and are not counted.
  if (disconnected_ || frame.size() < 4 || !CrcMatches(frame)) return reply;
  const std::uint8_t station = frame[0];
  if (station == kBroadcastStation) {
    // Broadcast writes are carried out and never answered.
    if (frame.size() == 8 && frame[1] == kWriteSingleRegister) {
      registers_.Write(WordAt(frame, 2), WordAt(frame, 4));
    }
    return reply;
  }
  if (station != kDriveStation) return reply;
  // Numbered before any fault is looked at, so @N counts every request to this station from 1,
  // including those later answered busy or not at all.
  reply.RequestNumber = ++requestCount_;
  HeardRequest heard{reply.RequestNumber, frame[1], std::nullopt, 0};
  // Station, function, register and the CRC: a frame long enough to name a register.
  if (frame.size() >= 6) {
    heard.Address = WordAt(frame, 2);
    // The key packs the function above the register: function 03 at 2110 gives 0x032110. The tally
    // includes this request, so the first such request has TimesAsked 1 and matches @03:2110#1.
    heard.TimesAsked = ++timesAsked_[static_cast<std::uint32_t>(frame[1]) << 16 | *heard.Address];
  }
  // A busy drive carries nothing out: a write it answers busy is not made.
  const bool busy = std::any_of(
      settings_.Faults.begin(), settings_.Faults.end(),
      [&](const Fault& fault) { return fault.Kind == FaultKind::Busy && fault.AppliesTo(heard); });
  // Busy is decided before Answer runs, so a write answered busy never reaches the registers.
  reply.Bytes = busy ? ExceptionReply(kDriveStation, frame[1], ExceptionCode::ServerDeviceBusy)
                     : Answer(frame);
  const FaultOutcome outcome = ApplyFaults(settings_.Faults, heard, reply.Bytes);
  reply.ExtraDelay = std::chrono::milliseconds(outcome.ExtraDelayMs);
  reply.Disconnect = outcome.Disconnect;
  reply.Vanish = outcome.Vanish;
  // Handle returns early while disconnected_ is set, so this assignment only ever moves it from
  // false to true.
  disconnected_ = outcome.Disconnect;
  return reply;
}

std::vector<std::uint8_t> DriveModel::Answer(const std::vector<std::uint8_t>& frame) {
  const std::uint8_t function = frame[1];
  if (function != kReadHoldingRegisters && function != kWriteSingleRegister) {
    return ExceptionReply(kDriveStation, function, ExceptionCode::IllegalFunction);
  }
  // Both functions carry exactly an address and a word; any other length is bad data.
  if (frame.size() != 8) {
    return ExceptionReply(kDriveStation, function, ExceptionCode::IllegalDataValue);
  }
  const std::uint16_t address = WordAt(frame, 2);
  const std::uint16_t word = WordAt(frame, 4);
  if (function == kReadHoldingRegisters) {
    const ReadResult result = registers_.Read(address, word);
    if (result.Error) return ExceptionReply(kDriveStation, function, *result.Error);
    return ReadReply(kDriveStation, result.Values);
  }
  if (const auto error = registers_.Write(address, word)) {
    return ExceptionReply(kDriveStation, function, *error);
  }
  return WriteEcho(kDriveStation, address, word);
}

}  // namespace corvane::sim
