// corvane-bench-no-eds: what corvane-cli diff, export and lint spend on a
// 50 MB file of random bytes, which is no EDS: the peak memory of the program
// (its largest resident set) and the wall time. The goal: memory under twice
// the file's size plus 64 MB (the program's own libraries and the file read
// whole), and the answer within a second.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr std::size_t kFileBytes = 50u * 1024 * 1024;
constexpr double kConstantMb = 64.0;
constexpr double kGoalSeconds = 1.0;

struct Run {
  int Status = -1;
  double PeakMb = 0;
  double Seconds = 0;
};

// The program run alone, its output thrown away; rusage of that child only.
Run RunProgram(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  Run run;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) return run;
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return run;
  run.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.PeakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
  return run;
}

}  // namespace

int main() {
  namespace fs = std::filesystem;
  const fs::path folder =
      fs::temp_directory_path() / ("corvane-bench-no-eds-" + std::to_string(getpid()));
  fs::create_directories(folder);
  const std::string random = (folder / "random.bin").string();
  {
    // The same bytes every run.
    std::mt19937_64 generator(1);
    std::string bytes(kFileBytes, '\0');
    for (std::size_t k = 0; k + 8 <= bytes.size(); k += 8) {
      const std::uint64_t word = generator();
      std::memcpy(bytes.data() + k, &word, 8);
    }
    std::ofstream(random, std::ios::binary) << bytes;
  }
  const std::string good = (folder / "good.eds").string();
  std::ofstream(good, std::ios::binary) << "[File]\r\n[Device]\r\n[Params]\r\n";

  const std::string cli = CORVANE_BIN_DIR "/corvane-cli";
  const double fileMb = static_cast<double>(kFileBytes) / (1024.0 * 1024.0);
  const double goalMb = 2 * fileMb + kConstantMb;
  struct Command {
    const char* Name;
    std::vector<std::string> Args;
  };
  const Command commands[] = {
      {"diff", {cli, "diff", random, good}},
      {"export", {cli, "export", random, "--format", "csv"}},
      {"lint", {cli, "lint", random}},
  };
  std::printf("%-8s %8s %10s %10s %8s %8s\n", "command", "status", "peak MB", "seconds", "file MB",
              "goal");
  bool met = true;
  for (const Command& command : commands) {
    const Run run = RunProgram(command.Args);
    const bool ok = run.Status == 2 || (run.Status == 1 && std::string(command.Name) == "lint");
    const bool within = ok && run.PeakMb < goalMb && run.Seconds < kGoalSeconds;
    met = met && within;
    std::printf("%-8s %8d %10.1f %10.2f %8.0f %8s\n", command.Name, run.Status, run.PeakMb,
                run.Seconds, fileMb, within ? "met" : "MISSED");
  }
  std::printf(
      "goal: peak under %.0f MB (twice the file and %.0f MB), under %.1f s, the file "
      "named no EDS\n",
      goalMb, kConstantMb, kGoalSeconds);
  fs::remove_all(folder);
  return met ? 0 : 1;
}
