/*
 * Builds and runs the dialog that edits one database table: a model of the lines, a proxy that
 * filters and sorts them, and a view of the proxy. Row numbers in the view are the proxy's, so a
 * command maps them to the model's before it changes anything. Model and dialog share one undo
 * stack, whose clean state decides whether closing asks to save. Changes of the table or the
 * selection lead to TableChanged, which enables the commands and renews the counts; the filter
 * renews the counts alone.
 */
#include "ui/DatabaseEditor.h"

#include <QAction>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>
#include <string>
#include <utility>
#include <vector>

#include "support/ShortText.h"
#include "ui/DatabaseModel.h"
#include "ui/TextBridge.h"

namespace skelvane {

namespace {

// Edits a field in a line that takes no more than one ShortText; the library column of the
// library map and of the rules completes from the libraries known.
class FieldDelegate : public QStyledItemDelegate {
 public:
  FieldDelegate(int library_column, QObject* parent)
      : QStyledItemDelegate(parent), library_column_(library_column) {}

  // The index is the proxy's, but the proxy moves only rows, so its column can be compared with
  // the table's.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                        const QModelIndex& index) const override {
    auto* edit = new QLineEdit(parent);
    edit->setMaxLength(static_cast<int>(kMaxTextLength));
    // The list is read when a field opens: SetLibraries reaches the fields opened after it. With
    // no libraries known the field gets no completer.
    if (index.column() == library_column_ && !libraries.isEmpty()) {
      auto* completer = new QCompleter(libraries, edit);
      completer->setCaseSensitivity(Qt::CaseInsensitive);
      edit->setCompleter(completer);
    }
    return edit;
  }

  QStringList libraries;

 private:
  int library_column_;  // -1 for none
};

// The button follows its action's enabled state and tool tip. The action must have its object name
// by now: DatabaseUndo gives DatabaseUndoButton. The accessible name drops the mark of the access
// key.
QToolButton* ButtonFor(QAction* action, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setDefaultAction(action);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  button->setObjectName(action->objectName() + "Button");
  button->setAccessibleName(action->text().remove(QLatin1Char('&')));
  return button;
}

}  // namespace

DatabaseEditor::DatabaseEditor(DatabaseTable table, QWidget* parent)
    : QDialog(parent), stack_(new QUndoStack(this)) {
  // True for the rules as well as for the library map; where the two differ, rules is tested
  // first.
  const bool map = table.kind != DatabaseKind::kPinDefinitions;  // two columns
  const bool rules = table.kind == DatabaseKind::kFamilyRules;
  // This, the file name and the note are taken from table here, because it is moved into the model
  // further down.
  const bool read_only = table.read_only;
  const QString file = QDir::toNativeSeparators(QStringFromFileName(table.file));
  QString note;
  if (read_only) {
    note = tr("%1 cannot be read (%2): it is shown read-only.")
               .arg(file, ToQString(table.reason));
  } else if (!table.exists) {
    note = tr("%1 does not exist yet: Save creates it.").arg(file);
  }
  model_ = new DatabaseModel(std::move(table), stack_, this);
  proxy_ = new QSortFilterProxyModel(this);
  setObjectName("DatabaseEditor");
  setWindowTitle((rules ? tr("Library Rules") : map ? tr("Libraries") : tr("Pin Definitions")) +
                 QStringLiteral(" - ") + file);

  filter_ = new QLineEdit(this);
  filter_->setObjectName("DatabaseFilter");
  filter_->setPlaceholderText(tr("Filter"));
  filter_->setClearButtonEnabled(true);
  filter_->setAccessibleName(tr("Filter"));
  counts_ = new QLabel(this);
  counts_->setObjectName("DatabaseCounts");

  proxy_->setSourceModel(model_);
  // -1 makes the filter look in every column.
  proxy_->setFilterKeyColumn(-1);
  proxy_->setFilterCaseSensitivity(Qt::CaseInsensitive);
  proxy_->setSortCaseSensitivity(Qt::CaseInsensitive);
  // Slots run in the order they were connected: the proxy filters first and UpdateCounts then
  // reads its new row count. The other way round the counts would lag one keystroke behind.
  connect(filter_, &QLineEdit::textChanged, proxy_, &QSortFilterProxyModel::setFilterFixedString);
  connect(filter_, &QLineEdit::textChanged, this, &DatabaseEditor::UpdateCounts);

  view_ = new QTableView(this);
  view_->setObjectName("DatabaseView");
  view_->setAccessibleName(rules ? tr("Rules for families")
                           : map ? tr("Library map")
                                 : tr("Pin definitions"));
  view_->setModel(proxy_);
  // Turning sorting on sorts at once by the header's column, so the call that takes the sort away
  // again has to follow it.
  view_->setSortingEnabled(true);
  view_->sortByColumn(-1, Qt::AscendingOrder);  // the file's order until a column is chosen
  view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // The rules keep their library in the same column as the map. For pin definitions -1 matches no
  // column, so their fields never complete. The view does not own its delegate, hence the parent.
  delegate_ = new FieldDelegate(map ? static_cast<int>(kMapLibrary) : -1, view_);
  view_->setItemDelegate(delegate_);
  view_->setEditTriggers(read_only ? QAbstractItemView::NoEditTriggers
                                   : QAbstractItemView::DoubleClicked |
                                         QAbstractItemView::EditKeyPressed |
                                         QAbstractItemView::AnyKeyPressed);
  view_->horizontalHeader()->setStretchLastSection(true);
  view_->resizeColumnsToContents();

  message_ = new QLabel(this);
  message_->setObjectName("DatabaseMessage");
  message_->setWordWrap(true);

  // Undo and Redo keep their captions, and say what they would undo in their tool tips: a
  // caption that grew with each command would widen the window.
  auto* undo = new QAction(tr("&Undo"), this);
  undo->setObjectName("DatabaseUndo");
  undo->setShortcuts(QKeySequence::Undo);
  // The stack signals only changes, so the state of an empty stack is set by hand.
  undo->setEnabled(false);
  connect(undo, &QAction::triggered, stack_, &QUndoStack::undo);
  connect(stack_, &QUndoStack::canUndoChanged, undo, &QAction::setEnabled);
  connect(stack_, &QUndoStack::undoTextChanged, undo,
          [undo](const QString& text) { undo->setToolTip(tr("Undo %1").arg(text)); });
  auto* redo = new QAction(tr("&Redo"), this);
  redo->setObjectName("DatabaseRedo");
  redo->setEnabled(false);
  connect(redo, &QAction::triggered, stack_, &QUndoStack::redo);
  connect(stack_, &QUndoStack::canRedoChanged, redo, &QAction::setEnabled);
  connect(stack_, &QUndoStack::redoTextChanged, redo,
          [redo](const QString& text) { redo->setToolTip(tr("Redo %1").arg(text)); });
  QList<QKeySequence> redo_keys = QKeySequence::keyBindings(QKeySequence::Redo);
  const QKeySequence shift_z(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
  // Ctrl+Shift+Z joins the platform's own Redo keys only where it is not among them already.
  if (!redo_keys.contains(shift_z)) redo_keys << shift_z;
  redo->setShortcuts(redo_keys);
  add_ = new QAction(tr("&Add Row"), this);
  add_->setObjectName("DatabaseAddRow");
  add_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Insert));
  delete_ = new QAction(tr("&Delete Rows"), this);
  delete_->setObjectName("DatabaseDeleteRows");
  delete_->setShortcut(QKeySequence::Delete);
  repair_ = new QAction(tr("Remove or Re&pair Problem Lines"), this);
  repair_->setObjectName("DatabaseRepair");
  for (QAction* action : {undo, redo, add_, delete_, repair_}) {
    // The shortcuts work while the focus is anywhere in this dialog. That needs the actions added
    // to the dialog itself; on their buttons alone they would ask for the focus there.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(action);
  }
  // Add depends on nothing but this and is set once; Delete and Repair change with the table and
  // are set in TableChanged.
  add_->setEnabled(!read_only);
  connect(add_, &QAction::triggered, this, &DatabaseEditor::AddRowClick);
  connect(delete_, &QAction::triggered, this, &DatabaseEditor::DeleteRowsClick);
  connect(repair_, &QAction::triggered, this, &DatabaseEditor::RepairClick);
  // The selection model is the one setModel made, so this has to come after it.
  connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &DatabaseEditor::TableChanged);

  buttons_ = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Close, this);
  QPushButton* save = buttons_->button(QDialogButtonBox::Save);
  save->setEnabled(!read_only);
  save->setAutoDefault(false);
  save->setShortcut(QKeySequence::Save);
  connect(save, &QPushButton::clicked, this, &DatabaseEditor::SaveClick);
  // The Close button ends in reject, as Esc and closing the window do, so each of them asks about
  // unsaved edits.
  connect(buttons_, &QDialogButtonBox::rejected, this, &DatabaseEditor::reject);
  connect(model_, &DatabaseModel::TableChanged, this, &DatabaseEditor::TableChanged);

  auto* top = new QHBoxLayout;
  top->addWidget(filter_, 1);
  top->addWidget(counts_);
  auto* commands = new QHBoxLayout;
  commands->addWidget(ButtonFor(undo, this));
  commands->addWidget(ButtonFor(redo, this));
  commands->addSpacing(12);
  commands->addWidget(ButtonFor(add_, this));
  commands->addWidget(ButtonFor(delete_, this));
  commands->addWidget(ButtonFor(repair_, this));
  commands->addStretch(1);
  second_table_ = new QPushButton(this);
  second_table_->setObjectName("DatabaseSecondTable");
  second_table_->setVisible(false);
  commands->addWidget(second_table_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(view_, 1);
  layout->addLayout(commands);
  layout->addWidget(message_);
  layout->addWidget(buttons_);
  resize(map ? 520 : 720, 460);
  ShowMessage(note);
  // Sets the first state of the commands and counts; it comes last because it uses the view, the
  // actions and the labels made above.
  TableChanged();
}

// The view goes after this part of the editor: its selection must no longer reach it.
void DatabaseEditor::SetSecondTable(const QString& caption, std::function<void()> open) {
  second_table_->setText(caption);
  second_table_->setVisible(true);
  // Each call adds a connection: after two calls one click would run both functions.
  connect(second_table_, &QPushButton::clicked, this, std::move(open));
}

void DatabaseEditor::SetLibraries(const QStringList& libraries) {
  // The cast holds because the constructor puts nothing but a FieldDelegate into delegate_.
  static_cast<FieldDelegate*>(delegate_)->libraries = libraries;
}

// The child widgets are deleted by the base class after this body, when this class's part is
// already gone, so a selection change during that time must not call TableChanged.
DatabaseEditor::~DatabaseEditor() {
  disconnect(view_->selectionModel(), nullptr, this, nullptr);
}

// Delete needs a selection and Repair at least one problem line; a read-only table allows neither.
void DatabaseEditor::TableChanged() {
  const bool writable = !model_->Table().read_only;
  delete_->setEnabled(writable && view_->selectionModel()->hasSelection());
  repair_->setEnabled(writable && DatabaseProblemCount(model_->Table()) > 0);
  UpdateCounts();
}

void DatabaseEditor::UpdateCounts() {
  // The proxy's row count is the number of rows that pass the filter, which the note sets beside
  // the whole table.
  counts_->setText(ToQString(
      DatabaseCountNote(model_->Table(), static_cast<std::size_t>(proxy_->rowCount()))));
}

void DatabaseEditor::ShowMessage(const QString& message) {
  message_->setText(message);
  message_->setToolTip(message);
  // An empty message hides the label, so it takes no room.
  message_->setVisible(!message.isEmpty());
}

// The row comes after the current one, and its first field is edited at once; a filter that
// would hide the empty row is cleared.
void DatabaseEditor::AddRowClick() {
  if (model_->Table().read_only) return;
  // Mapped to the model's row before the filter is cleared, since clearing it renumbers the view's
  // rows. With model row 4 current the new row is asked for at 5; with none current, at the end.
  const QModelIndex current = proxy_->mapToSource(view_->currentIndex());
  const int position = current.isValid() ? current.row() + 1 : model_->rowCount();
  filter_->clear();
  const int row = model_->AddRow(position);
  // Under a sort the new row may stand anywhere in the view, so its place is looked up before it
  // is selected, scrolled to and edited.
  const QModelIndex shown = proxy_->mapFromSource(model_->index(row, 0));
  view_->setCurrentIndex(shown);
  view_->scrollTo(shown);
  view_->edit(shown);
}

void DatabaseEditor::DeleteRowsClick() {
  if (model_->Table().read_only) return;
  std::vector<int> rows;
  for (const QModelIndex& row : view_->selectionModel()->selectedRows()) {
    // All rows are mapped before the first is deleted, as a deletion would shift the rows after
    // it.
    rows.push_back(proxy_->mapToSource(row).row());
  }
  model_->DeleteRows(std::move(rows));
}

void DatabaseEditor::RepairClick() {
  if (!model_->Table().read_only) model_->RepairProblems();
}

// A run that committed to the file since it was opened would lose what it learned to a plain
// Save; the edits are not lost either: they can be applied again to the file as it is now.
bool DatabaseEditor::SaveClick() {
  std::string reason;
  if (model_->Save(&reason)) {
    ShowMessage(tr("Saved."));
    return true;
  }
  // Only a changed file gets the second chance; a Save that failed for another reason goes
  // straight to the message at the end.
  if (!model_->Table().read_only && model_->FileChanged()) {
    QMessageBox box(QMessageBox::Warning, windowTitle(),
                    tr("The file was changed since it was opened: a run may have added to it."),
                    QMessageBox::NoButton, this);
    box.setObjectName("FileChangedBox");
    box.setInformativeText(tr("Your edits can be applied again to the file as it is now, which "
                              "keeps what the run added."));
    QPushButton* reapply = box.addButton(tr("&Reload and apply my edits again"),
                                         QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(reapply);
    box.exec();
    if (box.clickedButton() == reapply) {
      // A failure here puts its own reason in place of the first one, so the message tells of the
      // last attempt. After Cancel it still gives the reason of the plain Save.
      if (model_->ReapplyAndSave(&reason)) {
        ShowMessage(tr("Saved, with what the file gained meanwhile."));
        return true;
      }
    }
  }
  ShowMessage(tr("Nothing was saved: %1").arg(ToQString(reason)));
  // The edits stay in the model, and false keeps reject from closing over them.
  return false;
}

void DatabaseEditor::reject() {
  // A read-only table is never asked about, since Save could not write it.
  if (!stack_->isClean() && !model_->Table().read_only) {
    const QMessageBox::StandardButton answer = QMessageBox::question(
        this, windowTitle(), tr("Save the changes?"),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    if (answer == QMessageBox::Cancel) return;
    // A Save that fails or is cancelled leaves the dialog open with its edits; only Discard or a
    // Save that worked goes on to close it.
    if (answer == QMessageBox::Save && !SaveClick()) return;
  }
  QDialog::reject();
}

}  // namespace skelvane
