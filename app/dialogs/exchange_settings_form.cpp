/*
 * Edits an ExchangeSettings with two spin boxes bounded by the modbus_timing limits. SetValues
 * loads one, Values reads the boxes back, and Restore Defaults loads a value-initialized
 * ExchangeSettings into the boxes without closing the dialog. OK and Cancel only end the dialog;
 * the caller reads Values afterwards.
 */
#include "app/dialogs/exchange_settings_form.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "widgets/window_frames.h"

namespace corvane {

TExchangeSettingsForm::TExchangeSettingsForm(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Communication: Advanced"));
  setWindowFlags(kDialogFrame);

  timeout_ = new QSpinBox(this);
  // The time-out is kept between 1 ms and kMaxReplyTimeout, converted to a plain int of
  // milliseconds for the spin box.
  timeout_->setRange(1, static_cast<int>(modbus_timing::kMaxReplyTimeout.count()));
  timeout_->setSuffix(QStringLiteral(" ms"));
  timeout_->setSingleStep(100);
  timeout_->setAccelerated(true);
  retries_ = new QSpinBox(this);
  // Zero retries is allowed: each request is then sent only once.
  retries_->setRange(0, modbus_timing::kMaxRetries);

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("&Reply time-out:"), timeout_);
  form->addRow(QStringLiteral("Re&tries:"), retries_);

  auto* note = new QLabel(
      QStringLiteral("A slow drive or a USB adapter may need a longer time-out; a noisy line "
                     "more retries. The defaults are %1 ms and %2.")
          .arg(modbus_timing::kReplyTimeout.count())
          .arg(modbus_timing::kRetries),
      this);
  note->setWordWrap(true);

  auto* buttons = new QDialogButtonBox(
      QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::RestoreDefaults, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // SetValues({}) takes the defaults from ExchangeSettings itself; the dialog stays open so the
  // user can still cancel.
  connect(buttons->button(QDialogButtonBox::RestoreDefaults), &QPushButton::clicked, this,
          [this] { SetValues({}); });

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(note);
  layout->addWidget(buttons);
  // Two values and a note: nothing gains from a larger window, so it keeps the
  // size its contents take (the note wraps at this width).
  note->setMinimumWidth(320);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TExchangeSettingsForm::SetValues(const ExchangeSettings& settings) {
  // QSpinBox clamps a value outside its range to the nearest bound.
  timeout_->setValue(static_cast<int>(settings.ReplyTimeout.count()));
  retries_->setValue(settings.Retries);
}

ExchangeSettings TExchangeSettingsForm::Values() const {
  // The fields go in ExchangeSettings' aggregate order: the reply time-out, then the retries.
  return {std::chrono::milliseconds(timeout_->value()), retries_->value()};
}

}  // namespace corvane
