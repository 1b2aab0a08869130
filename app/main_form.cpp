/*
 * Lays out the main window as the tree and the EDS pages side by side over a message panel, with
 * menus, a lamp-button toolbar and a status bar. Most commands are forwarded to hooks_ callbacks
 * set from outside, and each is skipped when empty. The form itself swaps the shown document and
 * writes line events to the log. The first show starts a one-millisecond single-shot timer whose
 * timeout calls the StartUpDialogs hook, so those dialogs come after the window is up. Closing
 * asks the MayClose hook and then closes the serial line.
 */
#include "app/main_form.h"

#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "acquire/read_out_start.h"
#include "app/eds_pages.h"
#include "app/main_icons.h"
#include "app/message_panel.h"
#include "app/navigation_tree.h"
#include "widgets/lamp_button.h"

namespace corvane {

namespace {

// The initial window size, also used to split the first layout between tree and pages and between
// pages and messages.
constexpr int kRestoredWidth = 965;
constexpr int kRestoredHeight = 734;
// Room for the toolbar's lamp buttons, the tree, every page's tab and a few
// lines of log.
constexpr int kMinimumWidth = 720;
constexpr int kMinimumHeight = 480;
constexpr int kTreeWidth = 131;
constexpr int kMessagePanelHeight = 98;
constexpr int kSplitterWidth = 2;
constexpr int kStatusBarHeight = 19;
// The log sits 13 pixels into the panel and keeps 18 free right of it; 20
// pixels down, with 25 free below it.
constexpr int kMessageMemoSideMargins = 31;
constexpr int kMessageMemoMargins = 45;
// Leaves at least 40 pixels of log height inside the panel: 45 + 40 = 85.
constexpr int kMessagePanelMinimumHeight = kMessageMemoMargins + 40;

// Runs a hook only if one is set, so an unset hook makes its command do nothing.
void Call(const std::function<void()>& hook) {
  if (hook) hook();
}

}  // namespace

TMainForm::TMainForm(AppState& state, SerialLine& line, QWidget* parent)
    : QMainWindow(parent), state_(state), line_(line) {
  setObjectName("MainForm");
  setWindowTitle("Corvane");
  setWindowIcon(ApplicationIcon());
  resize(kRestoredWidth, kRestoredHeight);
  setMinimumSize(kMinimumWidth, kMinimumHeight);

  actions_ = BuildMainMenus(*this);
  toolBar_ = BuildMainToolBar(*this, actions_);
  BuildLayout();

  startUpDialogsTimer_.setObjectName("StartUpDialogsTimer");
  startUpDialogsTimer_.setInterval(1);
  startUpDialogsTimer_.setSingleShot(true);
  startUpDialogsTimer_.setTimerType(Qt::PreciseTimer);
  Connect();
}

TMainForm::~TMainForm() {
  // Cancelled first so the line no longer calls LinePortClose on a form that is being destroyed.
  portClose_.Cancel();
  // The pages are views of document_, which goes before the child widgets would.
  delete pages_;
}

void TMainForm::BuildLayout() {
  tree_ = new NavigationTree;
  // The pages are built on the current document, and the Params page is shown first.
  pages_ = new EdsPages(*document_);
  pages_->ShowPage(MainPage::Params);

  splitter2_ = new QSplitter(Qt::Horizontal);
  splitter2_->setObjectName("Splitter2");
  splitter2_->setHandleWidth(kSplitterWidth);
  splitter2_->setChildrenCollapsible(false);
  splitter2_->addWidget(tree_);
  splitter2_->addWidget(pages_);
  splitter2_->setStretchFactor(1, 1);
  // The tree starts at 131 pixels and the pages at 965 - 131 = 834; only the pages grow with the
  // window (stretch factor 1).
  splitter2_->setSizes({kTreeWidth, kRestoredWidth - kTreeWidth});

  messagePanel_ = new MessagePanel;
  messagePanel_->setMinimumHeight(kMessagePanelMinimumHeight);

  splitter1_ = new QSplitter(Qt::Vertical);
  splitter1_->setObjectName("Splitter1");
  splitter1_->setHandleWidth(kSplitterWidth);
  splitter1_->setChildrenCollapsible(false);
  splitter1_->addWidget(splitter2_);
  splitter1_->addWidget(messagePanel_);
  splitter1_->setStretchFactor(0, 1);
  // The pages start at 734 and the messages at 98, and only the upper part takes extra height.
  splitter1_->setSizes({kRestoredHeight, kMessagePanelHeight});
  setCentralWidget(splitter1_);

  statusBar()->setObjectName("StatusBar");
  statusBar()->setFixedHeight(kStatusBarHeight);
  statusBar()->setSizeGripEnabled(false);
}

void TMainForm::Connect() {
  connect(&startUpDialogsTimer_, &QTimer::timeout, this, &TMainForm::StartUpDialogsDue);
  connect(tree_, &NavigationTree::MousePressed, this, &TMainForm::TreeView1MouseDown);
  connect(messagePanel_, &MessagePanel::Resized, this, &TMainForm::MessagePanelResize);

  connect(actions_.FileNew1, &QAction::triggered, this, &TMainForm::FileNew1Execute);
  connect(actions_.FileSave1, &QAction::triggered, this, &TMainForm::ToolButton2Click);
  // Save always asks for the file name, so Save As is the same command.
  connect(actions_.FileSaveAs1, &QAction::triggered, this, &TMainForm::ToolButton2Click);
  connect(actions_.FileExit1, &QAction::triggered, this, &TMainForm::FileExit1Execute);
  connect(actions_.Setup, &QAction::triggered, this, &TMainForm::SetupClick);
  connect(actions_.ModifyEEPROM, &QAction::triggered, this, &TMainForm::ModifyEEPROMClick);

  connect(toolBar_.ComSetupVrPowerButton, &LampButton::clicked, this,
          &TMainForm::ComSetupVrPowerButtonClick);
  connect(toolBar_.StartVrPowerButton, &LampButton::clicked, this,
          &TMainForm::StartVrPowerButtonClick);

  // Kept in portClose_ until the destructor cancels it.
  portClose_ = line_.SubscribePortClose([this] { LinePortClose(); });
}

void TMainForm::AddMessage(const QString& line) {
  messagePanel_->AddLine(line);
}

void TMainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // showEvent can arrive more than once, so created_ limits FormCreate to the first.
  if (!created_) {
    created_ = true;
    FormCreate();
  }
}

// The set-up dialogs come up over the window only once it is on the screen.
void TMainForm::FormCreate() {
  startUpDialogsTimer_.start();
}

void TMainForm::StartUpDialogsDue() {
  startUpDialogsTimer_.stop();
  Call(hooks_.StartUpDialogs);
}

void TMainForm::TreeView1MouseDown() {
  // Shows the page that matches the tree's selected position after a mouse press.
  pages_->ShowPage(PageForTreePosition(tree_->SelectedPosition()));
}

void TMainForm::MessagePanelResize() {
  QPlainTextEdit& memo = *messagePanel_->MessageMemo;
  // The log keeps the fixed margins inside the panel, clamped at zero; a 400 by 98 panel gives a
  // 369 by 53 log.
  memo.resize(std::max(0, messagePanel_->width() - kMessageMemoSideMargins),
              std::max(0, messagePanel_->height() - kMessageMemoMargins));
}

void TMainForm::ComSetupVrPowerButtonClick() {
  toolBar_.ComSetupVrPowerButton->SetActive(true);  // stays lit from now on
  Call(hooks_.ShowComSetup);
}

void TMainForm::StartVrPowerButtonClick() {
  // An unset MayDiscardEds does not block, while a set one that returns false cancels before the
  // button lights.
  if (hooks_.MayDiscardEds && !hooks_.MayDiscardEds()) return;
  LampButton& button = *toolBar_.StartVrPowerButton;
  // Lit only while PrepareStart decides between the Start hook and the ShowComSetupForStart hook,
  // and while that hook runs.
  button.SetActive(true);
  if (PrepareStart(*document_, state_)) {
    Call(hooks_.Start);
  } else {
    Call(hooks_.ShowComSetupForStart);
  }
  button.SetActive(false);
}

void TMainForm::FileNew1Execute() {
  if (hooks_.MayDiscardEds && !hooks_.MayDiscardEds()) return;
  // Same discard check as Start, before the tables and text are replaced.
  SwapInDocument(std::make_unique<EdsDocument>());
  AddMessage(QStringLiteral("New document: the tables and the EDS text are empty."));
}

void TMainForm::SwapInDocument(std::unique_ptr<EdsDocument> next) {
  // The old document is held in shown until this function returns, so it outlives pages_->Show
  // moving the pages onto the new one.
  const std::unique_ptr<EdsDocument> shown = std::exchange(document_, std::move(next));
  pages_->Show(*document_);
  // Emitted only after the pages show the new document.
  emit DocumentSwapped();
}

void TMainForm::SetupClick() {
  Call(hooks_.ShowVfdType);
}

void TMainForm::ModifyEEPROMClick() {
  Call(hooks_.ShowModifyEeprom);
}

void TMainForm::ToolButton2Click() {
  Call(hooks_.Save);
}

void TMainForm::FileExit1Execute() {
  close();
}

void TMainForm::closeEvent(QCloseEvent* event) {
  // An unset MayClose lets the window close, while a false answer keeps it open and skips
  // FormClose.
  if (hooks_.MayClose && !hooks_.MayClose()) {
    event->ignore();
    return;
  }
  FormClose();
  event->accept();
}

void TMainForm::FormClose() {
  // Stopped so that no start-up dialogs come up after closing.
  startUpDialogsTimer_.stop();
  line_.Close();  // an open port reports the closing, "Port close", and ends a job on it
}

// Called through the line's port-close subscription.
void TMainForm::LinePortClose() {
  AddMessage("Port close");
}

}  // namespace corvane
