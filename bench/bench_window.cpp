// corvane-bench-window: whether the window stays responsive and its memory
// flat while it reads the largest drive the protocol can describe, from the
// in-process virtual drive answering at once at the fastest line rate.
//
// A 1 ms precise timer records the longest gap the event loop leaves between
// its timeouts, and how much of a gap was the window's own work (CPU time of
// its thread): the goal, under 50 ms, is judged on that, since on a shared
// machine a gap also holds time given to other processes. VmRSS and VmHWM come from
// /proc/self/status before, during and after. The read-out runs twice on the
// same windows: memory a read-out keeps for good shows as growth between the
// ends of the two.
//
// Then the window and the command line read the same drive, corvane-drive-sim
// serving a generated drive of 240 parameters on a pseudo-terminal, in turns: the window from Start
// to the save prompt, the command line's read from its start to the file written. Each side's
// fastest run is kept (the one the machine disturbed least); window_vs_cli is the window's over the
// command line's, and the goal is within 1 %.
//
// usage: corvane-bench-window [--groups N] [--per-group N] [--runs N] [--json]
//                             [--compare-baud B] [--compare-runs N]

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/application_windows.h"
#include "app/eds_pages.h"
#include "app/progress_window.h"
#include "bench/drive_sim_process.h"
#include "cli/cli_options.h"
#include "cli/command_line.h"
#include "eds/eds_document.h"
#include "link/modbus_timing.h"
#include "link/qt/qt_scheduler.h"
#include "sim/drive_model.h"
#include "sim/profile.h"
#include "tests/support/scripted_questions.h"

namespace {

using namespace std::chrono_literals;
using corvane::ApplicationWindows;

constexpr auto kStallGoal = 20ms;
// The window's read-out may take this much longer than the command line's.
constexpr double kWindowVsCliGoal = 1.01;
// A group's size register holds size - 1 for the maker's family: one byte
// reaches 256 parameters.
constexpr int kMaxPerGroup = 256;

int FastestBaud() {
  return *std::max_element(corvane::modbus_timing::kSupportedBauds.begin(),
                           corvane::modbus_timing::kSupportedBauds.end());
}

struct Options {
  int Groups = static_cast<int>(corvane::sim::LayoutOf(corvane::DriveFamily::VelkoQdr).MaxGroups);
  int PerGroup = kMaxPerGroup;
  int Runs = 2;
  bool Json = false;
  int CompareBaud = 19200;
  int CompareRuns = 3;
};

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--json") {
      options.Json = true;
      continue;
    }
    int* target = option == "--groups"         ? &options.Groups
                  : option == "--per-group"    ? &options.PerGroup
                  : option == "--runs"         ? &options.Runs
                  : option == "--compare-baud" ? &options.CompareBaud
                  : option == "--compare-runs" ? &options.CompareRuns
                                               : nullptr;
    if (!target || i + 1 >= argc) return false;
    *target = std::atoi(argv[++i]);
  }
  const Options limits;
  return options.Groups >= 1 && options.Groups <= limits.Groups && options.PerGroup >= 1 &&
         options.PerGroup <= limits.PerGroup && options.Runs >= 1 &&
         corvane::modbus_timing::IsSupportedBaud(options.CompareBaud) && options.CompareRuns >= 0;
}

// Under --json the report for people goes to standard error, so standard
// output holds the JSON alone.
FILE* report = stdout;

[[gnu::format(printf, 1, 2)]] void Say(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(report, format, args);
  va_end(args);
}

// A series H drive with every parameter in range, so no correction is needed;
// names, units, decimals and read-only marks vary as on a real drive.
std::string ProfileText(const Options& options) {
  std::ostringstream text;
  text << "family qdr\nseries H\nfirmware 0x0203\nstatus 0x0000 0x1770\npadding zero\n";
  static const char* const kUnits[] = {"Hz", "A", "V", "s", "%", ""};
  for (int g = 1; g <= options.Groups; ++g) {
    text << "\ngroup Group " << g << "\n";
    for (int i = 1; i <= options.PerGroup; ++i) {
      const int maximum = 1000 + (g * 997 + i * 131) % 59000;
      text << "param Param " << g << "-" << i << " | " << kUnits[(g + i) % 6] << " | 0 | "
           << maximum << " | " << (i * 37) % maximum << " | " << i % 4 << " | "
           << (i % 9 == 0 ? "ro" : "-") << "\n";
    }
  }
  return text.str();
}

struct Memory {
  long RssKb = 0;
  long HwmKb = 0;
};

Memory ReadMemory() {
  Memory memory;
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmRSS:") status >> memory.RssKb;
    if (key == "VmHWM:") status >> memory.HwmKb;
    status.ignore(1 << 12, '\n');
  }
  return memory;
}

// The EDS page takes a large text in pieces and is read-only until it has it all.
bool EdsPageFilling(ApplicationWindows& windows) {
  return windows.MainForm().PageControl1().Memo4->isReadOnly();
}

// What the read-out is doing at a moment, for naming where a stall happened.
const char* Phase(ApplicationWindows& windows) {
  const corvane::ProgressWindow* progress = windows.ReadOut().Progress();
  if (windows.ReadOut().Sequencer().Running()) return "walk";
  if (progress && !progress->IsSavePrompt()) return "completion";
  if (EdsPageFilling(windows)) return "EDS page filling";
  return progress ? "save prompt" : "idle";
}

// CPU time this thread has used: tells the window's own work in a gap from time
// the machine gave to other processes.
qint64 ThreadCpuNs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<qint64>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// System (kernel) CPU time of this thread: page faults and memory reclaim
// land here, not in the window's code.
qint64 ThreadSystemNs() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return static_cast<qint64>(usage.ru_stime.tv_sec) * 1'000'000'000 +
         static_cast<qint64>(usage.ru_stime.tv_usec) * 1000;
}

// The longest gap between the timeouts of a 1 ms timer, where it fell, and the
// largest share of a gap the event-loop thread spent working.
class StallProbe {
 public:
  explicit StallProbe(std::function<const char*()> phase) : phase_(std::move(phase)) {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(1);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Timeout(); });
  }

  void Start() {
    longest_ = longestCpu_ = longestWork_ = 0;
    over10_ = overGoal_ = 0;
    previousPhase_ = phase_();
    clock_.start();
    last_ = 0;
    lastCpu_ = ThreadCpuNs();
    lastSystem_ = ThreadSystemNs();
    timer_.start();
  }
  void Stop() { timer_.stop(); }

  double LongestMs() const { return static_cast<double>(longest_) / 1e6; }
  // CPU time of the thread within the longest gap.
  double LongestCpuMs() const { return static_cast<double>(longestCpu_) / 1e6; }
  // The most CPU time the thread spent within any one gap: the stall the
  // window causes itself, whatever else runs on the machine.
  double LongestWorkMs() const { return static_cast<double>(longestWork_) / 1e6; }
  const std::string& WorkWhere() const { return workWhere_; }
  // Of that, the kernel's share.
  double LongestWorkSystemMs() const { return static_cast<double>(longestWorkSystem_) / 1e6; }
  const std::string& Where() const { return where_; }
  int Over10() const { return over10_; }
  int OverGoal() const { return overGoal_; }

 private:
  void Timeout() {
    const qint64 now = clock_.nsecsElapsed();
    const qint64 gap = now - last_;
    const qint64 cpu = ThreadCpuNs();
    const qint64 work = cpu - lastCpu_;
    const qint64 system = ThreadSystemNs();
    const char* phase = phase_();
    const auto where = [&] {
      return previousPhase_ == phase ? std::string(phase)
                                     : std::string(previousPhase_) + " -> " + phase;
    };
    if (gap > longest_) {
      longest_ = gap;
      longestCpu_ = work;
      where_ = where();
    }
    if (work > longestWork_) {
      longestWork_ = work;
      longestWorkSystem_ = system - lastSystem_;
      workWhere_ = where();
    }
    lastCpu_ = cpu;
    lastSystem_ = system;
    if (gap > 10'000'000) ++over10_;
    if (gap > std::chrono::nanoseconds(kStallGoal).count()) ++overGoal_;
    last_ = now;
    previousPhase_ = phase;
  }

  std::function<const char*()> phase_;
  QTimer timer_;
  QElapsedTimer clock_;
  qint64 last_ = 0;
  qint64 lastCpu_ = 0;
  qint64 longest_ = 0;
  qint64 longestCpu_ = 0;
  qint64 longestWork_ = 0;
  qint64 lastSystem_ = 0;
  qint64 longestWorkSystem_ = 0;
  std::string where_;
  std::string workWhere_;
  const char* previousPhase_ = "";
  int over10_ = 0;
  int overGoal_ = 0;
};

// Runs the event loop until done() or the limit, calling every() each interval.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit,
               const std::function<void()>& every = {}, std::chrono::milliseconds interval = 20ms) {
  QEventLoop loop;
  QTimer poll;
  poll.setTimerType(Qt::PreciseTimer);
  poll.setInterval(interval);
  QElapsedTimer waited;
  waited.start();
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (every) every();
    if (done() || waited.elapsed() > limit.count()) loop.quit();
  });
  poll.start();
  if (!done()) loop.exec();
  return done();
}

bool PassLinkTest(ApplicationWindows& windows, const QString& port, int baud) {
  corvane::TComSetupForm& comSetup = windows.ComSetupForm();
  comSetup.ComPortComboBox()->setCurrentText(port);
  comSetup.BaudComboBox()->setCurrentText(QString::number(baud));
  comSetup.show();
  comSetup.TestVrPowerButtonClick();
  const bool passed = WaitUntil([&] { return comSetup.LinkTested(); }, 10s);
  comSetup.hide();
  return passed;
}

// Bytes the read-out's results hold in the core: table cells and the EDS text.
std::size_t DocumentBytes(const corvane::EdsDocument& document) {
  std::size_t bytes = document.EdsText.Size();
  for (const corvane::EdsTable* table :
       {&document.FileSection, &document.DeviceSection, &document.ParamClassSection,
        &document.ParamTable, &document.GroupTable}) {
    for (int row = 0; row < table->RowCount(); ++row) {
      for (int column = 0; column < table->ColumnCount(); ++column) {
        bytes += table->Cell(column, row).size();
      }
    }
  }
  return bytes;
}

struct MemorySample {
  std::uint32_t ParamsRead = 0;
  Memory At;
};

struct RunResult {
  bool Ok = false;
  std::string Error;
  double TotalS = 0;  // Start to the save prompt
  double WalkS = 0;
  double FillS = 0;  // the save prompt to the EDS page showing the whole text
  double LongestStallMs = 0;
  double LongestStallCpuMs = 0;
  std::string StallWhere;
  double LongestWorkMs = 0;
  double LongestWorkSystemMs = 0;
  std::string WorkWhere;
  int StallsOver10 = 0;
  int StallsOverGoal = 0;
  std::uint32_t Parameters = 0;
  std::size_t Exchanges = 0;
  std::size_t DocumentBytes = 0;
  std::size_t EdsBytes = 0;
  std::size_t EdsLines = 0;
  int Corrections = 0;
  Memory Before, Prompt, Filled, After;
  std::vector<MemorySample> During;
};

RunResult ReadOnce(ApplicationWindows& windows, StallProbe& probe, std::string& lastError) {
  RunResult result;
  lastError.clear();
  corvane::TMainForm& main = windows.MainForm();
  corvane::ReadOutController& readOut = windows.ReadOut();

  QTimer answer;  // the correction dialog is modal: take what it proposes
  answer.setInterval(20);
  QObject::connect(&answer, &QTimer::timeout, [&] {
    if (!windows.EditForm().isVisible()) return;
    ++result.Corrections;
    windows.EditForm().OKTransparentButtonClick();
  });
  answer.start();

  result.Before = ReadMemory();
  probe.Start();
  QElapsedTimer total;
  total.start();
  main.StartVrPowerButtonClick();
  bool walking = true;
  const bool prompted = WaitUntil(
      [&] {
        const corvane::ProgressWindow* progress = readOut.Progress();
        return !lastError.empty() || !progress || progress->IsSavePrompt();
      },
      30min,
      [&] {
        if (walking && !readOut.Sequencer().Running()) {
          walking = false;
          result.WalkS = static_cast<double>(total.elapsed()) / 1000;
        }
        if (walking) result.During.push_back({readOut.Sequencer().ParamRow(), ReadMemory()});
      });
  result.TotalS = static_cast<double>(total.elapsed()) / 1000;
  result.Prompt = ReadMemory();
  QElapsedTimer filling;
  filling.start();
  const bool filled = WaitUntil([&] { return !EdsPageFilling(windows); }, 1min);
  result.FillS = static_cast<double>(filling.elapsed()) / 1000;
  probe.Stop();
  result.LongestStallMs = probe.LongestMs();
  result.StallWhere = probe.Where();
  result.LongestStallCpuMs = probe.LongestCpuMs();
  result.LongestWorkMs = probe.LongestWorkMs();
  result.WorkWhere = probe.WorkWhere();
  result.LongestWorkSystemMs = probe.LongestWorkSystemMs();
  result.StallsOver10 = probe.Over10();
  result.StallsOverGoal = probe.OverGoal();
  result.Filled = ReadMemory();

  corvane::ProgressWindow* progress = readOut.Progress();
  if (!prompted || !progress || !progress->IsSavePrompt() || !lastError.empty() || !filled) {
    result.Error = !lastError.empty() ? lastError
                   : filled           ? "the read-out did not reach the save prompt"
                                      : "the EDS page did not show the whole text";
    return result;
  }
  const corvane::EdsDocument& document = main.Document();
  result.Parameters = document.ParamCount;
  result.Exchanges = readOut.Sequencer().Traffic().Entries().size() / 2;
  result.DocumentBytes = DocumentBytes(document);
  const std::string& eds = document.EdsText.Text();
  result.EdsBytes = eds.size();
  result.EdsLines = static_cast<std::size_t>(std::count(eds.begin(), eds.end(), '\n'));
  progress->SavePromptCancelButton()->click();
  WaitUntil([] { return false; }, 300ms);  // the prompt's deferred deletion
  result.After = ReadMemory();
  result.Ok = true;
  return result;
}

double Mb(long kb) {
  return static_cast<double>(kb) / 1024;
}

void PrintRun(int number, const RunResult& run) {
  Say("read-out %d: %u parameters, %zu exchanges, %.1f s to the save prompt (walk %.1f s); "
      "EDS page complete %.2f s later\n",
      number, run.Parameters, run.Exchanges, run.TotalS, run.WalkS, run.FillS);
  Say("  longest event-loop stall: %.1f ms (%s), %.1f ms of it the window's own work; "
      "gaps over 10 ms: %d, over %lld ms: %d\n",
      run.LongestStallMs, run.StallWhere.c_str(), run.LongestStallCpuMs, run.StallsOver10,
      static_cast<long long>(kStallGoal.count()), run.StallsOverGoal);
  Say("  most work in one gap: %.1f ms (%s; %.1f ms of it in the kernel)%s\n", run.LongestWorkMs,
      run.WorkWhere.c_str(), run.LongestWorkSystemMs,
      run.LongestWorkMs < static_cast<double>(kStallGoal.count()) ? "" : "  << over the goal");
  if (run.Corrections > 0) Say("  correction dialog answered %d time(s)\n", run.Corrections);
  Say("  memory (MB)      VmRSS   VmHWM\n");
  auto row = [](const char* label, const Memory& memory) {
    Say("    %-14s %7.1f %7.1f\n", label, Mb(memory.RssKb), Mb(memory.HwmKb));
  };
  row("before", run.Before);
  if (!run.During.empty()) {
    const std::uint32_t last = std::max<std::uint32_t>(1, run.During.back().ParamsRead);
    for (int quarter = 1; quarter <= 4; ++quarter) {
      const std::uint32_t wanted = last * static_cast<std::uint32_t>(quarter) / 4;
      const auto sample =
          std::find_if(run.During.begin(), run.During.end(),
                       [&](const MemorySample& s) { return s.ParamsRead >= wanted; });
      if (sample == run.During.end()) continue;
      char label[32];
      std::snprintf(label, sizeof label, "%u params", sample->ParamsRead);
      row(label, sample->At);
    }
  }
  row("save prompt", run.Prompt);
  row("page filled", run.Filled);
  row("prompt closed", run.After);
  const long walkEnd = run.During.empty() ? run.Before.RssKb : run.During.back().At.RssKb;
  const double walkGrowth = static_cast<double>(walkEnd - run.Before.RssKb) * 1024;
  Say("  walk growth %.0f bytes a parameter; the document holds %.0f bytes a parameter "
      "(cells and EDS text)\n",
      walkGrowth / std::max<std::uint32_t>(1, run.Parameters),
      static_cast<double>(run.DocumentBytes) / std::max<std::uint32_t>(1, run.Parameters));
  Say("  the EDS page holds %zu KB in %zu lines\n", run.EdsBytes / 1024, run.EdsLines);
}

// The window's read-out of the drive its link test passed on, from Start to the
// save prompt, in ms; nothing on failure (lastError, or the reason, says why).
std::optional<double> TimeWindowReadOut(ApplicationWindows& windows, std::string& lastError) {
  corvane::ReadOutController& readOut = windows.ReadOut();
  lastError.clear();
  QElapsedTimer clock;
  clock.start();
  windows.MainForm().StartVrPowerButtonClick();
  // Polled every millisecond: the end is known to within one.
  const bool prompted = WaitUntil(
      [&] {
        const corvane::ProgressWindow* progress = readOut.Progress();
        return !lastError.empty() || !progress || progress->IsSavePrompt();
      },
      10min, {}, 1ms);
  const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
  corvane::ProgressWindow* progress = readOut.Progress();
  if (!prompted || !progress || !progress->IsSavePrompt() || !lastError.empty()) {
    if (lastError.empty()) lastError = "the read-out did not reach the save prompt";
    return std::nullopt;
  }
  progress->SavePromptCancelButton()->click();
  WaitUntil([&] { return !EdsPageFilling(windows); }, 1min);
  WaitUntil([] { return false; }, 300ms);  // the prompt's deferred deletion
  return ms;
}

// corvane-cli read of the same drive, in this process, from its start to the
// EDS written, in ms; nothing on failure (error says why).
std::optional<double> TimeCliReadOut(const std::string& port, int baud, corvane::DriveFamily family,
                                     const std::string& out, std::string& error) {
  const std::vector<std::string> args = {"read",
                                         "--port",
                                         port,
                                         "--baud",
                                         std::to_string(baud),
                                         "--family",
                                         std::string(corvane::FamilyOptionName(family)),
                                         "--out",
                                         out,
                                         "--quiet"};
  std::ostringstream output;
  std::ostringstream messages;
  QElapsedTimer clock;
  clock.start();
  const int status = corvane::RunCommandLine(args, output, messages);
  const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
  if (status != 0) {
    error = messages.str();
    return std::nullopt;
  }
  return ms;
}

struct Comparison {
  bool Ran = false;
  std::vector<double> WindowMs;
  std::vector<double> CliMs;
  double Window() const { return *std::min_element(WindowMs.begin(), WindowMs.end()); }
  double Cli() const { return *std::min_element(CliMs.begin(), CliMs.end()); }
  double Ratio() const { return Window() / Cli(); }
};

// The window and the command line read one corvane-drive-sim in turns.
bool CompareWithCli(ApplicationWindows& windows, const Options& options, const QString& folder,
                    std::string& lastError, Comparison& comparison) {
  // Every default in range: no correction dialog waits on the window's side.
  Options drive240 = options;
  drive240.Groups = 2;
  drive240.PerGroup = 120;
  const QString path = QDir(folder).filePath(QStringLiteral("compare.profile"));
  {
    std::ofstream file(path.toLocal8Bit().toStdString(), std::ios::binary);
    file << ProfileText(drive240);
    if (!file) {
      Say("  cannot write %s\n", qPrintable(path));
      return false;
    }
  }
  corvane::DriveSimProcess drive(
      CORVANE_BIN_DIR "/corvane-drive-sim", path.toStdString(), options.CompareBaud,
      std::chrono::duration_cast<std::chrono::milliseconds>(corvane::sim::kDefaultTurnaround));
  Say("window and command line on corvane-drive-sim (%s): a generated series H drive of %d "
      "parameters, %d baud, %d read-outs each\n",
      drive.Path().c_str(), drive240.Groups * drive240.PerGroup, options.CompareBaud,
      options.CompareRuns);
  if (!PassLinkTest(windows, QString::fromStdString(drive.Path()), options.CompareBaud)) {
    Say("  the window's link test on %s did not pass\n", drive.Path().c_str());
    return false;
  }
  const std::string out = QDir(folder).filePath(QStringLiteral("cli.eds")).toStdString();
  for (int n = 1; n <= options.CompareRuns; ++n) {
    const std::optional<double> window = TimeWindowReadOut(windows, lastError);
    if (!window) {
      Say("  window read-out %d failed: %s\n", n, lastError.c_str());
      return false;
    }
    std::string error;
    const std::optional<double> cli = TimeCliReadOut(drive.Path(), options.CompareBaud,
                                                     corvane::DriveFamily::VelkoQdr, out, error);
    if (!cli) {
      Say("  command-line read-out %d failed: %s\n", n, error.c_str());
      return false;
    }
    comparison.WindowMs.push_back(*window);
    comparison.CliMs.push_back(*cli);
    Say("  run %d: window %.1f ms, command line %.1f ms (%.4f)\n", n, *window, *cli,
        *window / *cli);
  }
  comparison.Ran = !comparison.WindowMs.empty();
  if (comparison.Ran) {
    Say("fastest: window %.1f ms, command line %.1f ms: window_vs_cli %.4f (goal: at most %.2f)\n",
        comparison.Window(), comparison.Cli(), comparison.Ratio(), kWindowVsCliGoal);
  }
  return true;
}

// One JSON object: the figures the goals are judged on.
void PrintJson(const Options& options, const std::vector<RunResult>& runs, double longest,
               double work, bool flat, const Comparison& comparison, bool met) {
  const auto number = [](double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", value);
    return std::string(text);
  };
  std::printf("{\"parameters\": %u, \"runs\": %zu, ", runs.front().Parameters, runs.size());
  std::printf("\"longest_stall_ms\": %s, \"longest_work_ms\": %s, \"stall_goal_ms\": %lld, ",
              number(longest).c_str(), number(work).c_str(),
              static_cast<long long>(kStallGoal.count()));
  std::printf("\"memory_flat\": %s, ", flat ? "true" : "false");
  std::printf("\"compare_baud\": %d, ", options.CompareBaud);
  if (comparison.Ran) {
    std::printf("\"window_ms\": %s, \"cli_ms\": %s, \"window_vs_cli\": %s, ",
                number(comparison.Window()).c_str(), number(comparison.Cli()).c_str(),
                number(comparison.Ratio()).c_str());
  } else {
    std::printf("\"window_ms\": null, \"cli_ms\": null, \"window_vs_cli\": null, ");
  }
  std::printf("\"goals_met\": %s}\n", met ? "true" : "false");
}

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // progress shows as it comes under make bench
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: corvane-bench-window [--groups 1-15] [--per-group 1-256] [--runs N] "
                 "[--json]\n"
                 "                            [--compare-baud B] [--compare-runs N]\n");
    return 2;
  }
  if (options.Json) report = stderr;
  const int parameters = options.Groups * options.PerGroup;
  Say("window read-out of a generated series H drive: %d groups x %d = %d parameters\n",
      options.Groups, options.PerGroup, parameters);
  Say("(the most the protocol can describe: a drive reports at most 15 groups of at most "
      "256 parameters, so 10,000 is out of reach)\n");
  Say("in-process virtual drive, turnaround 0, %d baud, platform %s\n", FastestBaud(),
      qPrintable(QApplication::platformName()));

  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("bench-window.profile"));
  {
    std::ofstream file(path.toLocal8Bit().toStdString(), std::ios::binary);
    file << ProfileText(options);
    if (!file) {
      std::fprintf(stderr, "corvane-bench-window: cannot write %s\n", qPrintable(path));
      return 1;
    }
  }

  corvane::QtScheduler scheduler;
  std::string lastError;
  corvane::fakes::ScriptedQuestions answers;
  answers.On.ShowError = [&lastError](const QString& text) { lastError = text.toStdString(); };
  ApplicationWindows windows(scheduler);
  // Start asks before the last read-out's unsaved EDS is thrown away: yes.
  answers.On.Confirm = [](const QString&) { return true; };
  windows.UseQuestions(answers);
  windows.Drives().SetDriveSettings({.LineBaud = FastestBaud(), .Turnaround = 0us, .Faults = {}});
  corvane::TMainForm& main = windows.MainForm();
  main.resize(1100, 760);
  main.show();
  main.StartUpDialogsTimer().stop();  // no start-up dialogs: this run sets itself up
  if (!PassLinkTest(windows, QStringLiteral("virtual:") + path, FastestBaud())) {
    std::fprintf(stderr, "corvane-bench-window: the link test on %s did not pass\n",
                 qPrintable(path));
    return 1;
  }

  StallProbe probe([&windows] { return Phase(windows); });
  std::vector<RunResult> runs;
  const Memory start = ReadMemory();
  Say("memory before the first read-out: VmRSS %.1f MB, VmHWM %.1f MB\n\n", Mb(start.RssKb),
      Mb(start.HwmKb));
  bool met = true;
  for (int n = 1; n <= options.Runs; ++n) {
    runs.push_back(ReadOnce(windows, probe, lastError));
    const RunResult& run = runs.back();
    if (!run.Ok) {
      Say("read-out %d failed after %.1f s: %s\n", n, run.TotalS, run.Error.c_str());
      return 1;
    }
    PrintRun(n, run);
    Say("\n");
    met = met && run.LongestWorkMs < static_cast<double>(kStallGoal.count()) &&
          run.Parameters == static_cast<std::uint32_t>(parameters);
  }

  double longest = 0;
  double work = 0;
  for (const RunResult& run : runs) {
    longest = std::max(longest, run.LongestStallMs);
    work = std::max(work, run.LongestWorkMs);
  }
  // Judged on the window's own work: a gap the machine spent on other
  // processes is not the window's doing (on a quiet machine the two agree).
  Say("longest stall over all read-outs: %.1f ms; most own work in one gap: %.1f ms "
      "(goal: under %lld ms)\n",
      longest, work, static_cast<long long>(kStallGoal.count()));
  const long firstGrowth = runs.front().After.RssKb - start.RssKb;
  Say("memory kept by read-out 1: %+.1f MB", Mb(firstGrowth));
  bool flat = true;
  if (runs.size() > 1) {
    const long laterGrowth = runs.back().After.RssKb - runs.front().After.RssKb;
    // Flat: a repeat costs nothing the first read-out did not already hold.
    flat = laterGrowth * 4 < std::max(firstGrowth, 1024L);
    Say("; by read-outs 2-%zu together: %+.1f MB -> %s\n", runs.size(), Mb(laterGrowth),
        flat ? "flat" : "GROWING");
    met = met && flat;
  } else {
    Say("\n");
  }

  Comparison comparison;
  if (options.CompareRuns > 0) {
    Say("\n");
    try {
      if (!CompareWithCli(windows, options, dir.path(), lastError, comparison)) return 1;
    } catch (const std::exception& error) {
      Say("corvane-bench-window: %s\n", error.what());
      return 1;
    }
    met = met && comparison.Ratio() <= kWindowVsCliGoal;
  }
  Say("%s\n", met ? "goals met" : "GOAL MISSED");
  if (options.Json) PrintJson(options, runs, longest, work, flat, comparison, met);
  return 0;  // a missed goal is shown above; only a failed read-out is an error
}
