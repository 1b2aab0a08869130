#include "link/qt/run_on_line.h"

#include <QEventLoop>

namespace corvane {
namespace {

// The job as the line sees it while the loop waits: every call goes on to the
// job, and the loop ends once the job is done or has lost its port.
class LoopedJob : public LineJob {
 public:
  LoopedJob(LineJob& job, QEventLoop& loop) : job_(job), loop_(loop) {}

  std::string JobName() const override { return job_.JobName(); }
  void Begin(std::chrono::microseconds now) override { job_.Begin(now); }
  void Received(std::span<const std::uint8_t> bytes, std::chrono::microseconds now) override {
    job_.Received(bytes, now);
    QuitWhenDone();
  }
  void Tick(std::chrono::microseconds now) override {
    job_.Tick(now);
    QuitWhenDone();
  }
  std::optional<std::chrono::microseconds> NextDue() const override { return job_.NextDue(); }
  void PortLost(const std::string& reason) override {
    job_.PortLost(reason);
    loop_.quit();
  }
  bool Done() const override { return job_.Done(); }

 private:
  void QuitWhenDone() {
    if (job_.Done()) loop_.quit();
  }

  LineJob& job_;
  QEventLoop& loop_;
};

}  // namespace

void RunOnLine(SerialLine& line, LineJob& job) {
  QEventLoop loop;
  LoopedJob looped(job, loop);
  line.Lend(looped);
  // The line is taken back as the job ends; one that ended in Begin is over.
  if (line.Holder() == &looped) loop.exec();
  line.Return(looped);
}

}  // namespace corvane
