/*
 * Builds one line edit for each IdentityValue and checks the whole set again on every keystroke.
 * OK stays enabled only while Problem finds nothing. Values returns the stored list with each
 * Value replaced by its field's trimmed text, converted by IdentityLatin1. fields_ and values_ are
 * indexed in step, so SetValues must run before Values or Problem.
 */
#include "app/dialogs/identity_form.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "widgets/window_frames.h"

namespace corvane {
namespace {

// Keywords not listed get an empty hint, so their field shows no placeholder.
QString Hint(const std::string& keyword) {
  if (keyword == "ProdCode") return QStringLiteral("the product code, e.g. 6 or 0x06");
  if (keyword == "MajRev") return QStringLiteral("the major revision, e.g. 1");
  if (keyword == "MinRev") return QStringLiteral("the minor revision, e.g. 1");
  if (keyword == "ProdName") return QStringLiteral("the product name");
  if (keyword == "Catalog") return QStringLiteral("the catalog number");
  if (keyword == "DescText") return QStringLiteral("a description of the file");
  return QString();
}

}  // namespace

TIdentityForm::TIdentityForm(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Drive Identity"));
  setWindowFlags(kDialogFrame);

  auto* intro = new QLabel(
      QStringLiteral("The drive does not report its product identity. Enter the values for the "
                     "EDS; they can be changed later on the Device and File tabs (then Tools > "
                     "Recompose EDS)."),
      this);
  intro->setWordWrap(true);
  formHolder_ = new QWidget(this);
  problem_ = new QLabel(this);
  problem_->setWordWrap(true);
  buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(intro);
  layout->addWidget(formHolder_);
  layout->addWidget(problem_);
  layout->addWidget(buttons_);
  setMinimumWidth(420);
}

void TIdentityForm::SetValues(const std::vector<IdentityValue>& values) {
  values_ = values;
  fields_.clear();
  // Removes the previous form's layout and widgets, so calling SetValues again replaces the rows
  // instead of adding to them. fields_ was emptied first because those widgets are deleted here.
  delete formHolder_->layout();
  qDeleteAll(formHolder_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
  auto* form = new QFormLayout(formHolder_);
  form->setContentsMargins(0, 0, 0, 0);
  for (const IdentityValue& value : values_) {
    auto* field = new QLineEdit(QString::fromLatin1(value.Value.c_str()), formHolder_);
    field->setPlaceholderText(Hint(value.Keyword));
    // The EDS holds single-byte text: nothing it cannot hold gets in.
    field->setMaxLength(value.Numeric ? 7 : 80);
    connect(field, &QLineEdit::textChanged, this, &TIdentityForm::Judge);
    form->addRow(QString::fromLatin1(value.Keyword.c_str()) + QLatin1Char(':'), field);
    fields_.push_back(field);
  }
  if (!fields_.empty()) fields_.front()->setFocus();
  // Judges at once, so the problem text and OK match the loaded values before any typing. With no
  // values at all, OK is enabled.
  Judge();
}

namespace {

// Converts to UCS-4 so that characters Latin-1 cannot hold reach the checks intact, rather than
// being lost in a conversion first.
std::u32string Typed(const QLineEdit& field) {
  const QList<uint> codes = field.text().trimmed().toUcs4();
  return std::u32string(codes.begin(), codes.end());
}

}  // namespace

std::vector<IdentityValue> TIdentityForm::Values() const {
  std::vector<IdentityValue> values = values_;
  for (std::size_t k = 0; k < values.size(); ++k) {
    // fields_[k] was made from values_[k], so the typed text replaces the value it was built from.
    values[k].Value = IdentityLatin1(Typed(*fields_[k]));
  }
  return values;
}

QString TIdentityForm::Problem() const {
  // Values are checked in field order and the first problem found is reported. For each value the
  // number check comes before the text rule.
  for (std::size_t k = 0; k < values_.size(); ++k) {
    const IdentityValue& value = values_[k];
    const std::u32string typed = Typed(*fields_[k]);
    if (value.Numeric && !IsIdentityNumber(IdentityLatin1(typed))) {
      return QStringLiteral("%1 needs a number from 0 to 65535 (decimal, or hexadecimal with 0x).")
          .arg(QString::fromLatin1(value.Keyword.c_str()));
    }
    // The same rule as corvane-cli read --device.
    if (const std::string problem = IdentityTextProblem(value.Keyword, typed); !problem.empty()) {
      return QString::fromLatin1(problem.c_str()) + QLatin1Char('.');
    }
  }
  return QString();
}

// Shows the problem under the form, hides the label when there is none, and makes OK's state
// follow.
void TIdentityForm::Judge() {
  const QString problem = Problem();
  problem_->setText(problem);
  problem_->setVisible(!problem.isEmpty());
  buttons_->button(QDialogButtonBox::Ok)->setEnabled(problem.isEmpty());
}

}  // namespace corvane
