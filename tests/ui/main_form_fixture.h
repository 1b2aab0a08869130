#pragma once
// A main window over a fake port, for the ui tests.

#include <QPlainTextEdit>

#include <memory>
#include <ostream>

#include <gtest/gtest.h>

#include "app/main_form.h"
#include "app/message_panel.h"
#include "fake_serial_port.h"
#include "manual_scheduler.h"

QT_BEGIN_NAMESPACE
// Readable failure messages for QString comparisons.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << text.toStdString();
}
QT_END_NAMESPACE

namespace corvane {

class MainFormTest : public ::testing::Test {
 protected:
  MainFormTest() {
    auto fake = std::make_unique<fakes::FakeSerialPort>(scheduler);
    port = fake.get();
    line = std::make_unique<SerialLine>(std::move(fake), scheduler);
    form = std::make_unique<TMainForm>(state, *line);
  }

  QString Log() const { return form->Messages().MessageMemo->toPlainText(); }

  AppState state;
  fakes::ManualScheduler scheduler;
  fakes::FakeSerialPort* port = nullptr;
  std::unique_ptr<SerialLine> line;
  std::unique_ptr<TMainForm> form;
};

}  // namespace corvane
