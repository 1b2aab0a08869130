#pragma once
// Serves a virtual drive on a new pseudo-terminal in real time. A pty delivers
// bytes at once whatever its baud rate, so the server paces replies itself to
// the wire time of the line. What the drive sends while no program has the
// terminal open is lost, as on a real port, and a new client never reads what
// an earlier one left unread.

#include <memory>
#include <string>

#include "sim/drive_line.h"
#include "sim/drive_model.h"
#include "sim/log_queue.h"
#include "sim/loop_scheduler.h"

namespace corvane::sim {

class PtyServer {
 public:
  PtyServer(std::shared_ptr<DriveModel> drive, bool verbose, LogQueue& log);
  ~PtyServer();
  PtyServer(const PtyServer&) = delete;
  PtyServer& operator=(const PtyServer&) = delete;

  // Creates the terminal pair, raw both ways, and returns the path clients open.
  // Throws std::runtime_error with the system's reason.
  std::string Open();

  enum class End { Stopped, Disconnected };
  // Serves until stopFd becomes readable or an injected disconnect fires, which
  // closes the terminal.
  End Serve(int stopFd);

 private:
  void ReadRequests();
  void WriteReply(const std::vector<std::uint8_t>& bytes);
  // Follows the programs that open and close the client end; when the last
  // one leaves (or the first comes), what is left unread is discarded.
  void FollowClients();
  void AwaitClientRead();
  void CloseTerminal();

  std::shared_ptr<DriveModel> drive_;
  bool verbose_;
  LogQueue& log_;
  LoopScheduler scheduler_;
  DriveLine line_;
  std::string path_;
  int master_ = -1;
  int slave_ = -1;   // held, so the terminal and its settings outlive every client
  int watch_ = -1;   // inotify: opens and closes of the client end by others
  int clients_ = 0;  // client ends open now, other than slave_
  bool disconnected_ = false;
};

}  // namespace corvane::sim
