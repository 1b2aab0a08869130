#pragma once
// A corvane-drive-sim process serving one profile on a pseudo-terminal: started
// with the rate and turnaround the benchmark asks for, ended by its process id.

#include <chrono>
#include <string>

#include <QProcess>
#include <QStringList>

namespace corvane {

class DriveSimProcess {
 public:
  // Starts program and waits (bounded) for the terminal path it prints first.
  // Throws std::runtime_error with the drive's own message when it does not start.
  DriveSimProcess(const std::string& program, const std::string& profile, int baud,
                  std::chrono::milliseconds turnaround, const QStringList& extra = {});
  ~DriveSimProcess();
  DriveSimProcess(const DriveSimProcess&) = delete;
  DriveSimProcess& operator=(const DriveSimProcess&) = delete;

  const std::string& Path() const { return path_; }

 private:
  QProcess process_;
  std::string path_;
};

}  // namespace corvane
