/*
 * Builds PageControl1's tabs in MainPage order, File, Device, IO_Info, ParamClass, Params,
 * EnumPar, Groups, EDS, so ShowPage and CurrentPage can cast between page and tab index; adding or
 * moving a tab means changing the enum to match. Each grid gets an EdsTableModel bound to one
 * document table and the EDS page an EdsTextBinding, and these are kept so Show can rebind every
 * page to another document without rebuilding widgets. The editable models ask document_ at each
 * flags call whether its tables are view-only.
 */
#include "app/eds_pages.h"

#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTableView>

#include "app/eds_table_model.h"
#include "app/eds_text_binding.h"
#include "eds/eds_document.h"
#include "eds/ui/param_cell_delegate.h"

namespace corvane {

// Qt's style hint and fixed pitch let another monospace face stand in where Courier New is not
// installed; the size is in pixels, not points.
QFont MemoFont() {
  QFont font("Courier New");
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  font.setPixelSize(12);
  return font;
}

EdsPages::EdsPages(EdsDocument& document, QWidget* parent)
    : QTabWidget(parent), document_(&document) {
  setObjectName("PageControl1");
  StringGrid1 = AddGrid(document.FileSection, true, "File");
  StringGrid2 = AddGrid(document.DeviceSection, true, "Device");

  Memo5 = AddMemo("IO_Info");
  // One line per line of the block, without an empty line after the last.
  std::string_view ioInfo = EdsDocument::IoInfoText();
  ioInfo.remove_suffix(1);
  Memo5->setPlainText(QString::fromLatin1(ioInfo.data(), static_cast<qsizetype>(ioInfo.size())));
  // Disabled: the IO_Info text is shown, never edited.
  Memo5->setEnabled(false);

  StringGrid4 = AddGrid(document.ParamClassSection, true, "ParamClass");
  StringGrid5 = AddGrid(document.ParamTable, false, "Params");
  StringGrid5->setItemDelegate(new ParamCellDelegate(StringGrid5));
  // An empty placeholder keeps the Groups and EDS tabs at the indexes MainPage gives them.
  addTab(new QWidget(this), "EnumPar");  // no enumerations are ever written
  StringGrid6 = AddGrid(document.GroupTable, true, "Groups");

  Memo4 = AddMemo("EDS");
  // Parented to Memo4, so the binding goes when the text box does.
  textBinding_ = new EdsTextBinding(document.EdsText, *Memo4, Memo4);

  // Each grid's model is the EdsTableModel AddGrid installed, which the static_cast relies on.
  const auto modelOf = [](QTableView* view) { return static_cast<EdsTableModel*>(view->model()); };
  fileModel_ = modelOf(StringGrid1);
  deviceModel_ = modelOf(StringGrid2);
  paramClassModel_ = modelOf(StringGrid4);
  paramModel_ = modelOf(StringGrid5);
  groupModel_ = modelOf(StringGrid6);
}

void EdsPages::Show(EdsDocument& document) {
  // Set first, because the models' lock check reads document_ whenever a view asks for flags.
  document_ = &document;
  fileModel_->Show(document.FileSection);
  deviceModel_->Show(document.DeviceSection);
  paramClassModel_->Show(document.ParamClassSection);
  paramModel_->Show(document.ParamTable);
  groupModel_->Show(document.GroupTable);
  textBinding_->Show(document.EdsText);
}

// editable sets both the model's Editing and, when false, the view's edit triggers; the lock
// lambda makes even editable grids read-only while the current document's tables are view-only,
// with no rebuild.
QTableView* EdsPages::AddGrid(EdsTable& table, bool editable, const QString& caption) {
  auto* view = new QTableView(this);
  view->setObjectName(caption + "Grid");
  // The tables of a file shown for viewing only take no edits: nothing could
  // put them into its text.
  auto* model = new EdsTableModel(
      table, editable ? EdsTableModel::Editing::Editable : EdsTableModel::Editing::ReadOnly, view,
      [this] { return document_->TablesReadOnly(); });
  view->setModel(model);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  if (!editable) view->setEditTriggers(QAbstractItemView::NoEditTriggers);

  // Table column 0 and row 0 are the headers: the row header takes column 0's width, and view
  // column c - 1 takes table column c's width, e.g. table column 1 sizes view column 0.
  QHeaderView& rows = *view->verticalHeader();
  rows.setSectionResizeMode(QHeaderView::Fixed);
  rows.setMinimumSectionSize(table.RowHeight());
  rows.setDefaultSectionSize(table.RowHeight());
  rows.setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  rows.setFixedWidth(table.ColumnWidth(0));

  QHeaderView& columns = *view->horizontalHeader();
  columns.setFixedHeight(table.RowHeight());
  columns.setMinimumSectionSize(8);
  for (int column = 1; column < table.ColumnCount(); ++column) {
    view->setColumnWidth(column - 1, table.ColumnWidth(column));
  }
  addTab(view, caption);
  return view;
}

QPlainTextEdit* EdsPages::AddMemo(const QString& caption) {
  auto* memo = new QPlainTextEdit(this);
  memo->setObjectName(caption + "Memo");
  memo->setFont(MemoFont());
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Tab moves on: a tab character typed into the EDS would be saved with it.
  memo->setTabChangesFocus(true);
  addTab(memo, caption);
  return memo;
}

}  // namespace corvane
