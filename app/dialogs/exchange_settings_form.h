#pragma once
// "Advanced..." of Communication Setup: how long every request waits for its
// reply and how often one without a valid reply is sent again, for the link
// test, the read-out and the EEPROM alike.

#include <QDialog>

#include "link/exchange_engine.h"

class QSpinBox;

namespace corvane {

class TExchangeSettingsForm : public QDialog {
  Q_OBJECT

 public:
  explicit TExchangeSettingsForm(QWidget* parent = nullptr);

  void SetValues(const ExchangeSettings& settings);
  ExchangeSettings Values() const;

  QSpinBox* TimeoutSpinBox() const { return timeout_; }
  QSpinBox* RetriesSpinBox() const { return retries_; }

 private:
  QSpinBox* timeout_;
  QSpinBox* retries_;
};

}  // namespace corvane
