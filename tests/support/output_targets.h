#pragma once
// Every kind of output target a save can meet, made in a folder: a regular
// file, a missing name, a device node, a FIFO, a socket, a folder and a link to
// the device. A save replaces or creates the first two and must refuse and
// leave the others exactly as they were.

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace corvane::fakes {

struct OutputTarget {
  std::string Name;  // for the trace of a failing case
  std::string Path;
  bool TakesAFile;  // a save may write it
};

// What is at path, links not followed: what a refused save must leave there.
inline std::filesystem::file_type KindAt(const std::string& path) {
  std::error_code error;
  return std::filesystem::symlink_status(path, error).type();
}

// The targets in folder. The device is a node of our own (a copy of
// /dev/null's) where the system lets us make one; otherwise /dev/null itself,
// but only for a user who cannot replace it, so a save that wrongly tries
// cannot harm the system.
inline std::vector<OutputTarget> MakeOutputTargets(const std::string& folder) {
  std::vector<OutputTarget> targets;
  const std::string regular = folder + "/regular.out";
  std::ofstream(regular) << "old contents\n";
  targets.push_back({"regular file", regular, true});
  targets.push_back({"missing file", folder + "/missing.out", true});

  std::string device = folder + "/device";
  if (mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
    device = geteuid() != 0 ? "/dev/null" : "";
  }
  if (!device.empty()) {
    targets.push_back({"device node", device, false});
    const std::string link = folder + "/link-to-device";
    if (symlink(device.c_str(), link.c_str()) == 0) {
      targets.push_back({"link to a device", link, false});
    }
  }
  const std::string fifo = folder + "/fifo";
  if (mkfifo(fifo.c_str(), 0666) == 0) targets.push_back({"FIFO", fifo, false});

  const std::string socketPath = folder + "/socket";
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (socketPath.size() < sizeof address.sun_path) {
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
      targets.push_back({"socket", socketPath, false});
    }
    if (fd >= 0) close(fd);
  }

  const std::string directory = folder + "/folder.out";
  std::filesystem::create_directory(directory);
  targets.push_back({"folder", directory, false});
  return targets;
}

}  // namespace corvane::fakes
