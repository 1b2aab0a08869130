/*
 * A fixed-size dialog with a gradient header and four flashing indicator lamps, one for each drive
 * family. Clicking a lamp only writes that family into AppState. The subscription to state changes
 * then lights the lamp matching the state's family, so the lamps also follow a choice made
 * anywhere else. The choice is stored at the click, so closing by OK or any other way keeps it.
 */
#include "app/dialogs/setup_form.h"

#include <QColor>
#include <QFont>

#include "widgets/glyph_button.h"
#include "widgets/glyphs.h"
#include "widgets/gradient_header.h"
#include "widgets/lamp_led.h"
#include "widgets/window_frames.h"

namespace corvane {

namespace {

// Geometry of the dialog's client area, in pixels.
constexpr int kClientWidth = 389;
// The lamps are 41 pixels apart from y = 52, so the fourth spans y = 175 to 208, inside the 223
// pixel height. The OK button sits 12 pixels from the corner, at x = 389 − 45 − 12 = 332 and y =
// 223 − 50 − 12 = 161.
constexpr int kClientHeight = 223;
constexpr int kHeaderHeight = 41;
constexpr int kLampLeft = 24;
constexpr int kLampTop = 52;
constexpr int kLampPitch = 41;
constexpr int kLampWidth = 241;
constexpr int kLampHeight = 33;
constexpr int kOkWidth = 45;
constexpr int kOkHeight = 50;
constexpr int kOkMargin = 12;

const QColor kHeaderEdge(47, 96, 208);
const QColor kHeaderMiddle(132, 165, 240);
const QColor kCream(255, 251, 240);
const QColor kNavy(0, 0, 128);
const QColor kLampGreen(0, 220, 40);

// Order matters: index k is DriveFamily value k; the captions are kFamilyNames.
constexpr const char* kLampNames[4] = {"VelkoAbLED", "QRT410AbLED", "HLW620AbLED", "LumetAbLED"};

QFont ArialLike(int pixelSize, bool bold) {
  QFont font;
  // Metric-compatible stand-ins first; the condensed face keeps the captions
  // inside their fixed boxes where only the wide default face is installed.
  font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                    QStringLiteral("Arimo"), QStringLiteral("Helvetica"),
                    QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans")});
  // If no listed family is installed, the style hint still asks for a sans-serif face.
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  return font;
}

}  // namespace

TSetupForm::TSetupForm(AppState& state, QWidget* parent) : QDialog(parent), state_(state) {
  setObjectName(QStringLiteral("SetupForm"));
  setWindowTitle(QStringLiteral("Setup"));
  setWindowFlags(kDialogFrame);
  setFixedSize(kClientWidth, kClientHeight);

  header_ = new GradientHeader(QStringLiteral("Select Connection Type"), this);
  header_->setObjectName(QStringLiteral("Panel1"));
  header_->SetColors(kHeaderEdge, kHeaderMiddle);
  header_->Label()->setFont(ArialLike(19, false));
  header_->Label()->SetTextColor(kCream);
  header_->Label()->SetHighlightColor(kNavy);
  header_->Label()->SetHighlightOffset(QPoint(1, 1));
  header_->setGeometry(0, 0, kClientWidth, kHeaderHeight);

  // Lamp k takes its caption from kFamilyNames[k] and its object name from kLampNames[k], so both
  // tables must keep the DriveFamily order.
  for (int k = 0; k < 4; ++k) {
    const std::string_view caption = kFamilyNames[static_cast<std::size_t>(k)];
    auto* lamp = new LampLed(
        QString::fromLatin1(caption.data(), static_cast<qsizetype>(caption.size())), this);
    lamp->setObjectName(QString::fromLatin1(kLampNames[k]));
    lamp->setFont(ArialLike(21, true));
    lamp->SetLampSize(20);
    lamp->SetSpacing(20);
    lamp->SetLampColor(kLampGreen);
    // In indicator mode the lamp shows SetChecked's state; clicks reach the slots only through the
    // Clicked signal.
    lamp->SetMode(LampLed::Mode::Indicator);
    lamp->SetHandCursor(true);
    lamp->SetFlashRate(2.0);
    lamp->SetFlashing(true);
    lamp->setGeometry(kLampLeft, kLampTop + k * kLampPitch, kLampWidth, kLampHeight);
    lamps_[k] = lamp;
  }
  // Lights the current family before subscribing, so the dialog opens showing the stored choice.
  ShowState();
  stateChanged_ = state_.Subscribe([this] { ShowState(); });

  // Each lamp has its own slot, which passes its fixed family to SelectFamily.
  connect(lamps_[0], &LampLed::Clicked, this, &TSetupForm::VelkoAbLEDClick);
  connect(lamps_[1], &LampLed::Clicked, this, &TSetupForm::QRT410AbLEDClick);
  connect(lamps_[2], &LampLed::Clicked, this, &TSetupForm::HLW620AbLEDClick);
  connect(lamps_[3], &LampLed::Clicked, this, &TSetupForm::LumetAbLEDClick);

  okButton_ = new GlyphButton(QStringLiteral("OK"), OkGlyph(), this);
  okButton_->setObjectName(QStringLiteral("OKTransparentButton"));
  okButton_->SetHandCursor(true);
  okButton_->setGeometry(kClientWidth - kOkWidth - kOkMargin, kClientHeight - kOkHeight - kOkMargin,
                         kOkWidth, kOkHeight);
  connect(okButton_, &GlyphButton::clicked, this, &TSetupForm::OKTransparentButtonClick);
  okButton_->setFocus();  // Space or Enter closes; Tab walks the choices
}

void TSetupForm::VelkoAbLEDClick() {
  SelectFamily(DriveFamily::VelkoQdr);
}
void TSetupForm::QRT410AbLEDClick() {
  SelectFamily(DriveFamily::OrsolanQrt410);
}
void TSetupForm::HLW620AbLEDClick() {
  SelectFamily(DriveFamily::OrsolanHlw620);
}
void TSetupForm::LumetAbLEDClick() {
  SelectFamily(DriveFamily::LumetPx);
}

// Does not touch the lamps directly: the state change comes back through the subscription and
// ShowState relights them.
void TSetupForm::SelectFamily(DriveFamily family) {
  state_.SetFamily(family);
}

// The lit lamp is the chosen family, whoever chose it.
void TSetupForm::ShowState() {
  // A family value outside 0..3 leaves all four lamps dark.
  const int chosen = static_cast<int>(state_.Family());
  for (int k = 0; k < 4; ++k) lamps_[k]->SetChecked(k == chosen);
}

// Only closes the dialog; the family was already written when its lamp was clicked.
void TSetupForm::OKTransparentButtonClick() {
  accept();
}

}  // namespace corvane
