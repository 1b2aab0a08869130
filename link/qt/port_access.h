#pragma once
// Why a serial device cannot be opened, in words that say what to do: the
// group that owns it and the command that adds the user to it, or the process
// that holds its lock. Used where a real port fails to open and by the port
// listing.

#include <optional>
#include <string>
#include <vector>

namespace corvane {

enum class PortAccessState { Usable, NoPermission, Busy, Missing };

struct PortAccess {
  PortAccessState State = PortAccessState::Usable;
  // For NoPermission and Busy: one or two sentences with the remedy; empty
  // for Usable.
  std::string Advice;
};

// The folders where serial tools leave "LCK..ttyUSB0" files holding their PID.
std::vector<std::string> DefaultLockFolders();

// The process that holds device's lock in one of lockFolders, as
// "process 1234 (minicom)"; nullopt when no live process does. Lock files
// name the device's last path part ("LCK..ttyUSB0") or its path under /dev
// with '/' as '_' ("LCK..pts_3", "LCK..serial_by-id_usb-..."), for the path
// given or the device a link leads to; the PID as ASCII or as a binary int.
std::optional<std::string> LockHolder(const std::string& device,
                                      const std::vector<std::string>& lockFolders);

// Who is asking: the process's user and groups, or another user's for a test
// (root may open anything, so its own answers show no permission problem).
struct PortUser {
  unsigned Uid = 0;
  std::vector<unsigned> Groups;  // the primary group included
};
PortUser CurrentPortUser();

// What stands in the way of opening device for reading and writing, found by
// asking the system (the device's owner, group and mode against user, lock
// files, an exclusive open elsewhere).
PortAccess ProbePortAccess(const std::string& device,
                           const std::vector<std::string>& lockFolders = DefaultLockFolders(),
                           const PortUser& user = CurrentPortUser());

}  // namespace corvane
