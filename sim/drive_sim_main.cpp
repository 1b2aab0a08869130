// corvane-drive-sim: a virtual drive on a pseudo-terminal, for trying the program
// without hardware and for end-to-end tests.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif

#include <cerrno>
#include <chrono>
#include <cstring>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>

#include "sim/builtin_profiles.h"
#include "sim/drive_model.h"
#include "sim/log_queue.h"
#include "sim/profile_loader.h"
#include "sim/pty_server.h"
#include "sim/sim_options.h"

namespace {

// Self-pipe: the signal handler writes a byte to the write end, and the read end is handed to
// Serve so a stop signal can wake it.
int stopPipe[2] = {-1, -1};

// Does nothing but write one byte, a call that may be made from a signal handler; all further
// stopping is left to the serving loop.
void OnStopSignal(int) {
  // The interrupted code may be about to read errno.
  const int savedErrno = errno;
  const char byte = 1;
  [[maybe_unused]] const auto ignored = write(stopPipe[1], &byte, 1);
  errno = savedErrno;
}

void InstallStopHandlers() {
  if (pipe(stopPipe) != 0) throw std::runtime_error("Cannot create a pipe");
  // The write end is non-blocking, so the handler cannot hang if repeated signals fill the pipe; a
  // write that fails is simply dropped.
  fcntl(stopPipe[1], F_SETFL, O_NONBLOCK);
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

// Asks for SIGTERM when the parent ends, so a test process that dies cannot
// leave the drive serving for ever. parent is the parent's id at start-up: if it
// is gone already, the request came too late and the drive stops at once.
void StopWithParent(pid_t parent) {
#if defined(__linux__)
  // SIGTERM from the parent's end goes through OnStopSignal, because main installs the stop
  // handlers before calling this.
  if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0) {
    throw std::runtime_error(std::string("Cannot follow the parent process: ") +
                             std::strerror(errno));
  }
  if (getppid() != parent) raise(SIGTERM);
#else
  (void)parent;
  throw std::runtime_error("--exit-with-parent works only on Linux");
#endif
}

// Gives text such as "profile NAME (KEYWORD, N groups, M parameters) at 19200 baud"; a LineBaud of
// 0 reads "any baud rate".
std::string Describe(const corvane::sim::DriveProfile& profile, int baud) {
  std::string text = "profile " + profile.Name + " (" +
                     std::string(corvane::sim::LayoutOf(profile.Family).Keyword);
  if (profile.Series) text += std::string(", series ") + profile.Series;
  text += ", " + std::to_string(profile.Groups.size()) + " groups, " +
          std::to_string(profile.ParameterCount()) + " parameters) at ";
  text += baud == 0 ? std::string("any baud rate") : std::to_string(baud) + " baud";
  return text;
}

long long Milliseconds(std::chrono::microseconds time) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(time).count();
}

// The roughness the line was given, for the start-up log; empty for a clean line.
std::string RoughLine(const corvane::sim::DriveSettings& settings) {
  std::string text;
  // Joins the items with ", " and puts no separator before the first one.
  const auto add = [&text](const std::string& item) { text += (text.empty() ? "" : ", ") + item; };
  if (settings.Jitter.count() > 0) {
    add("turnaround " + std::to_string(Milliseconds(settings.Turnaround)) + " ms plus up to " +
        std::to_string(Milliseconds(settings.Jitter)) + " ms (seed " +
        std::to_string(settings.JitterSeed) + ")");
  }
  // DamagedEcho is reported only together with Echo, since it spoils echoes and there are none
  // without Echo.
  if (settings.Echo)
    add(settings.DamagedEcho ? "echo of every request, some damaged" : "echo of every request");
  if (settings.NoiseBeforeReply) add("noise before each reply");
  if (settings.StrayByte) add("a stray byte at each turn-around");
  if (settings.NoiseBeforeReply || settings.DamagedEcho || settings.StrayByte) {
    // The noise has no seed of its own: it reuses JitterSeed, so it is listed whenever any noise
    // option is on.
    add("noise seed " + std::to_string(settings.JitterSeed));
  }
  if (settings.UsbLatency.count() > 0) {
    add("USB latency " + std::to_string(Milliseconds(settings.UsbLatency)) + " ms");
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace corvane::sim;
  // Read before anything else runs, so StopWithParent can tell whether the parent ended during
  // start-up.
  const pid_t parent = getppid();
  SimOptions options;
  try {
    options = ParseSimOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::invalid_argument& error) {
    std::cerr << "corvane-drive-sim: " << error.what() << "\n"
              << "Run corvane-drive-sim --help for the options.\n";
    // Exit codes: 2 for bad options, 1 for a failure while starting or serving, 0 otherwise.
    return 2;
  }
  if (options.Help) {
    std::cout << SimUsage();
    return 0;
  }
  if (options.Version) {
    std::cout << "corvane-drive-sim " << CORVANE_VERSION << '\n';
    return 0;
  }
  if (options.ListProfiles) {
    for (const auto& name : BuiltinProfileNames()) std::cout << name << '\n';
    return 0;
  }
  try {
    // A profile that cannot be loaded throws, and the catch below turns it into exit code 1.
    auto drive = std::make_shared<DriveModel>(LoadProfile(options.Profile), options.Drive);
    LogQueue log(STDERR_FILENO);
    PtyServer server(drive, options.Verbose, log);
    const std::string path = server.Open();
    // The handlers are installed only once the pseudo-terminal is open; a SIGINT or SIGTERM before
    // this point takes its default action.
    InstallStopHandlers();
    // Comes after InstallStopHandlers, so a parent already gone stops the drive through the pipe
    // rather than killing it outright.
    if (options.ExitWithParent) StopWithParent(parent);
    // The device path alone goes to standard output and is flushed at once, so a starting process
    // can read it as the first line; everything else goes to standard error.
    std::cout << path << std::endl;
    std::cerr << "corvane-drive-sim: serving " << Describe(drive->Profile(), options.Drive.LineBaud)
              << " on " << path << std::endl;
    if (const std::string rough = RoughLine(options.Drive); !rough.empty()) {
      std::cerr << "corvane-drive-sim: line: " << rough << std::endl;
    }
    for (const auto& fault : options.Drive.Faults) {
      std::cerr << "corvane-drive-sim: injecting fault " << FaultText(fault) << std::endl;
    }
    // Serve gets the pipe's read end and returns once it stops; then any queued log lines are
    // drained before exit.
    server.Serve(stopPipe[0]);
    log.Drain(1000);
  } catch (const std::exception& error) {
    std::cerr << "corvane-drive-sim: " << error.what() << std::endl;
    return 1;
  }
  return 0;
}
