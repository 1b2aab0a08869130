/*
 * Works out, before a port is opened, whether it can be opened and why not. ProbePortAccess checks
 * in order that the device exists, that no live process holds a lock file for it, and that its
 * mode bits let the user read and write. It then tries to open the port and closes it at once. The
 * first check that fails sets the state and the advice text. LockHolder builds the lock-file names
 * a holder may have used, and CurrentPortUser supplies the effective user and groups. On Windows
 * only the trial open is made.
 */
#include "link/qt/port_access.h"

#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#endif

#ifdef _WIN32
#include <windows.h>

#include "link/com_names.h"
#endif

namespace corvane {
namespace {

#ifdef Q_OS_UNIX

std::optional<long> PidInLockFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  // ASCII ("      1234\n", or Qt's "1234\napp\nhost\n") ...
  const std::size_t first = bytes.find_first_not_of(" \t");
  if (first != std::string::npos && bytes[first] >= '0' && bytes[first] <= '9') {
    long pid = 0;
    for (std::size_t k = first; k < bytes.size() && bytes[k] >= '0' && bytes[k] <= '9'; ++k) {
      pid = pid * 10 + (bytes[k] - '0');
      // Digits stop at the first non-digit. A run that passes a billion gives empty.
      if (pid > 1'000'000'000) return std::nullopt;
    }
    // A process ID of 0 is no process, so "0\n" gives empty.
    return pid > 0 ? std::optional(pid) : std::nullopt;
  }
  // ... or a binary int, as some old tools write it.
  if (bytes.size() == sizeof(int)) {
    int pid = 0;
    std::memcpy(&pid, bytes.data(), sizeof pid);
    if (pid > 0) return pid;
  }
  return std::nullopt;
}

bool ProcessAlive(long pid) {
  // Signal 0 only tests whether the process exists. EPERM means it exists under another user, so
  // it still counts as alive.
  return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

std::string ProcessName(long pid) {
  // The name is empty when /proc has no entry for the process.
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

std::string GroupName(gid_t gid) {
  // A group missing from the group database is shown by its number.
  if (const group* entry = getgrgid(gid)) return entry->gr_name;
  return "group " + std::to_string(gid);
}

// The mode bits that apply to user: the owner's, the group's or the others'.
bool ModeAllowsReadWrite(const struct stat& info, const PortUser& user) {
  // Only one class of bits applies: the owner's when the user owns the file, else the group's when
  // any of the user's groups matches, else the others'. With mode 0660 and a user in the file's
  // group, (0660 & 070) >> 3 is 6, which allows both read and write.
  if (user.Uid == 0) return true;
  mode_t bits = info.st_mode & S_IRWXO;
  if (info.st_uid == user.Uid) {
    bits = (info.st_mode & S_IRWXU) >> 6;
  } else if (std::find(user.Groups.begin(), user.Groups.end(), info.st_gid) != user.Groups.end()) {
    bits = (info.st_mode & S_IRWXG) >> 3;
  }
  return (bits & 06) == 06;
}

#endif

}  // namespace

PortUser CurrentPortUser() {
  PortUser user;
#ifdef Q_OS_UNIX
  user.Uid = geteuid();
  // The effective group goes in first. getgroups is called with 0 to get the count, then again for
  // the list, and only the entries it returned are kept.
  user.Groups.push_back(getegid());
  const int count = getgroups(0, nullptr);
  if (count > 0) {
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    const int got = getgroups(count, groups.data());
    for (int k = 0; k < got; ++k) user.Groups.push_back(groups[static_cast<std::size_t>(k)]);
  }
#endif
  return user;
}

std::vector<std::string> DefaultLockFolders() {
  return {"/var/lock", "/run/lock"};
}

std::optional<std::string> LockHolder(const std::string& device,
                                      const std::vector<std::string>& lockFolders) {
#ifdef Q_OS_UNIX
  std::vector<std::string> names;
  const auto add = [&names](const std::string& name) {
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  };
  // A holder may have named the device by any of its paths: the one given
  // (a link under /dev/serial/by-id, say) or the device it leads to.
  std::vector<std::string> paths = {device};
  // realpath allocates the resolved name, which is freed right after it is copied.
  if (char* resolved = realpath(device.c_str(), nullptr)) {
    paths.emplace_back(resolved);
    std::free(resolved);
  }
  for (const std::string& path : paths) {
    const std::size_t slash = path.find_last_of('/');
    // For /dev/serial/by-id/x leading to /dev/ttyUSB0, the names are LCK..x, LCK..serial_by-id_x
    // and LCK..ttyUSB0. The flat form of /dev/ttyUSB0 is that same last name again, which add
    // skips.
    add("LCK.." + path.substr(slash == std::string::npos ? 0 : slash + 1));
    // Qt's form: the path without /dev/, every '/' as '_'.
    std::string flat = path.starts_with("/dev/") ? path.substr(5) : path;
    std::replace(flat.begin(), flat.end(), '/', '_');
    add("LCK.." + flat);
  }
  for (const std::string& folder : lockFolders) {
    for (const std::string& name : names) {
      const std::optional<long> pid = PidInLockFile(folder + "/" + name);
      // Locks left by dead processes and this program's own lock are passed over. The first live
      // holder, folder by folder, is reported.
      if (!pid || !ProcessAlive(*pid) || *pid == getpid()) continue;
      const std::string process = ProcessName(*pid);
      return "process " + std::to_string(*pid) + (process.empty() ? "" : " (" + process + ")");
    }
  }
#else
  (void)device;
  (void)lockFolders;
#endif
  return std::nullopt;
}

PortAccess ProbePortAccess(const std::string& device, const std::vector<std::string>& lockFolders,
                           const PortUser& user) {
#ifdef Q_OS_UNIX
  struct stat info {};
  // A path that stat cannot see is Missing, with no advice.
  if (stat(device.c_str(), &info) != 0) return {PortAccessState::Missing, {}};
  if (const auto holder = LockHolder(device, lockFolders)) {
    return {PortAccessState::Busy, "It is in use by " + *holder +
                                       " (it holds the port's lock): close that program first."};
  }
  if (!ModeAllowsReadWrite(info, user)) {
    const std::string group = GroupName(info.st_gid);
    std::string advice =
        "You have no permission to use " + device + ", which belongs to group " + group + ".";
    // Joining the group is suggested only when the group is not root and has some permission bits
    // set.
    if (group != "root" && (info.st_mode & S_IRWXG) != 0) {
      advice += " Add yourself to that group with \"sudo usermod -aG " + group +
                " $USER\", then log out and in again.";
    } else {
      advice += " Ask the administrator to give you read and write access to it.";
    }
    return {PortAccessState::NoPermission, advice};
  }
  // O_NONBLOCK keeps the trial open from waiting on the line. O_NOCTTY keeps the port from
  // becoming the controlling terminal.
  const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == EBUSY) {
      return {PortAccessState::Busy,
              "Another program has it open for itself: close that program first."};
    }
    if (errno == EACCES || errno == EPERM) {
      return {PortAccessState::NoPermission, "You have no permission to open " + device + "."};
    }
    return {PortAccessState::Usable, {}};
  }
  close(fd);
#elif defined(_WIN32)
  // A COM port opens for one program at a time: try it, and let go at once.
  (void)lockFolders;
  (void)user;
  const std::string path = ComDevicePath(device);
  // Share mode 0 asks for exclusive access, so an open by any other program makes this one fail
  // with a sharing or access error.
  const HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    if (code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION) {
      return {PortAccessState::Busy,
              "Another program has it open: close that program, or choose another port."};
    }
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) {
      return {PortAccessState::Missing, {}};
    }
    return {PortAccessState::Usable, {}};
  }
  CloseHandle(handle);
#else
  (void)device;
  (void)lockFolders;
  (void)user;
#endif
  return {PortAccessState::Usable, {}};
}

}  // namespace corvane
