// corvane-bench-open: how long File > Open takes for the EDS of a drive with
// 3,840 parameters (the most the protocol describes): the file read, parsed, checked, put in the
// tables, recomposed and compared, and the window's pages updated and painted. The goal is under
// 200 ms. Prints the core's share and the whole, the best of several runs.
//
// usage: corvane-bench-open [--parameters N] [--runs N]

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/application_windows.h"
#include "eds/eds_document.h"
#include "eds/eds_file_bytes.h"
#include "eds/eds_writer.h"
#include "eds/files/eds_open.h"
#include "large_document.h"
#include "link/qt/qt_scheduler.h"
#include "tests/support/scripted_questions.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace corvane;

constexpr double kGoalMs = 200;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The EDS a read-out of such a drive writes.
std::string LargeEds(std::uint32_t count) {
  EdsDocument document;
  FillLargeDocument(document, count);
  return EdsFileBytes(CreateEDS(document, DriveFamily::VelkoQdr).Text);
}

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::uint32_t count = 3840;
  int runs = 5;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    const long value = std::atol(argv[i + 1]);
    if (option == "--parameters" && value >= 1 && value <= 65535) {
      count = static_cast<std::uint32_t>(value);
    } else if (option == "--runs" && value >= 1) {
      runs = static_cast<int>(value);
    } else {
      std::fprintf(stderr, "usage: corvane-bench-open [--parameters N] [--runs N]\n");
      return 2;
    }
  }

  const std::string bytes = LargeEds(count);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("large.eds"));
  {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size())) {
      std::fprintf(stderr, "corvane-bench-open: cannot write %s\n", qPrintable(path));
      return 1;
    }
  }
  std::printf("File > Open of an EDS of %u parameters (%zu KB), platform %s, best of %d\n", count,
              bytes.size() / 1024, qPrintable(QApplication::platformName()), runs);

  double core = 1e9;
  for (int k = 0; k < runs; ++k) {
    EdsDocument document;
    const auto start = Clock::now();
    const OpenedEds opened = OpenEds(document, bytes);
    core = std::min(core, MsSince(start));
    if (!opened.Editable()) {
      std::fprintf(stderr, "corvane-bench-open: the file opened for viewing only: %s\n",
                   opened.ViewOnlyReason.c_str());
      return 1;
    }
  }

  QtScheduler scheduler;
  std::string error;
  corvane::fakes::ScriptedQuestions answers;
  answers.On.ShowError = [&error](const QString& text) { error = text.toStdString(); };
  answers.On.ShowNotice = answers.On.ShowError;
  answers.On.AskOpenPath = [&path](const QString&) { return path; };
  ApplicationWindows windows(scheduler);
  windows.UseQuestions(answers);
  TMainForm& main = windows.MainForm();
  main.resize(1100, 760);
  main.show();
  main.StartUpDialogsTimer().stop();  // no start-up dialogs
  QApplication::processEvents();
  double whole = 1e9;
  double first = 0;
  for (int k = 0; k < runs; ++k) {
    const auto start = Clock::now();
    windows.FileActions().Open();
    main.repaint();  // painted before the clock stops, not when the loop gets to it
    QApplication::processEvents();
    const double took = MsSince(start);
    if (k == 0) first = took;
    whole = std::min(whole, took);
    if (!error.empty() || main.Document().ParamCount != count) {
      std::fprintf(stderr, "corvane-bench-open: the window did not open the file: %s\n",
                   error.c_str());
      return 1;
    }
  }
  std::printf("  core (parse, check, tables, recompose, compare): %7.1f ms\n", core);
  std::printf(
      "  window (the same, pages updated and painted):    %7.1f ms  (goal: under %.0f ms)%s\n",
      whole, kGoalMs, whole < kGoalMs ? "" : "  << over the goal");
  std::printf("  the first open, into empty pages:                %7.1f ms\n", first);
  std::printf("%s\n", whole < kGoalMs ? "goal met" : "GOAL MISSED");
  return 0;
}
