#pragma once
// Asked at the end of a read-out whose drive did not report its product
// identity: the values the EDS needs (product code, revision) and may carry
// (names, description), typed by the user. Cancel leaves them empty, to be
// filled on the Device and File tabs later.

#include <QDialog>

#include <vector>

#include "eds/identity_values.h"

class QDialogButtonBox;
class QLabel;
class QLineEdit;

namespace corvane {

class TIdentityForm : public QDialog {
  Q_OBJECT

 public:
  explicit TIdentityForm(QWidget* parent = nullptr);

  // One field per value, in its order, holding its value.
  void SetValues(const std::vector<IdentityValue>& values);
  // The values as typed (blanks at either end dropped).
  std::vector<IdentityValue> Values() const;

  QLineEdit* Field(int index) const { return fields_.at(static_cast<std::size_t>(index)); }
  QDialogButtonBox* Buttons() const { return buttons_; }
  // Why OK is not available yet; empty when it is.
  QString Problem() const;

 private:
  void Judge();

  std::vector<IdentityValue> values_;
  std::vector<QLineEdit*> fields_;
  QWidget* formHolder_;
  QLabel* problem_;
  QDialogButtonBox* buttons_;
};

}  // namespace corvane
