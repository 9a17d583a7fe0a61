/*
 * Presents a database table to item views and turns each edit into an undoable command. Edits,
 * additions, deletions and repairs are pushed on the undo stack, which runs them at once; their
 * steps change the rows, then check all lines again and announce the result. The steps remember
 * row positions, so they fit only while the rows change through the stack, in its order. Saving
 * and merging work outside the stack, and so empty it.
 */
#include "ui/DatabaseModel.h"

#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QStyle>
#include <QUndoCommand>
#include <QUndoStack>
#include <algorithm>
#include <functional>
#include <utility>

#include "ui/TextBridge.h"

namespace skelvane {

namespace {

// A command made of its two steps.
class StepCommand : public QUndoCommand {
 public:
  // QUndoStack::push calls redo at once, so the redo step also makes the first change. The steps
  // run long after the call that made them and must hold copies of what they need.
  StepCommand(const QString& text, std::function<void()> redo, std::function<void()> undo)
      : QUndoCommand(text), redo_(std::move(redo)), undo_(std::move(undo)) {}
  void redo() override { redo_(); }
  void undo() override { undo_(); }

 private:
  std::function<void()> redo_;
  std::function<void()> undo_;
};

std::size_t At(int row) { return static_cast<std::size_t>(row); }

}  // namespace

// opened_lines_ is taken from table_, not from the moved parameter, so table_ must be initialized
// first. It is the base from which ReapplyAndSave tells the edits.
DatabaseModel::DatabaseModel(DatabaseTable table, QUndoStack* stack, QObject* parent)
    : QAbstractTableModel(parent),
      table_(std::move(table)),
      opened_lines_(DatabaseTableLines(table_)),
      stack_(stack),
      problem_icon_(QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning)) {}

// A valid parent is a cell, and the cells of a table have no children.
int DatabaseModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(table_.rows.size());
}

int DatabaseModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ProblemColumn() + 1;
}

int DatabaseModel::ProblemColumn() const {
  return static_cast<int>(DatabaseColumnCount(table_.kind));
}

QVariant DatabaseModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const DatabaseRow& row = table_.rows[At(index.row())];
  const bool problem = !row.problem.empty();
  const bool problem_column = index.column() == ProblemColumn();
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      // The problem column comes after the fields and has none of its own, so it must be told
      // apart before fields is indexed.
      return ToQString(problem_column ? row.problem : row.fields[At(index.column())]);
    case Qt::DecorationRole:
      return problem && problem_column ? problem_icon_ : QVariant();
    case Qt::BackgroundRole:
      return problem ? QBrush(QColor(255, 224, 200)) : QVariant();
    case Qt::ToolTipRole:
      return problem ? tr("Line %1: %2").arg(index.row() + 1).arg(ToQString(row.problem))
                     : QVariant();
    default:
      return {};
  }
}

// The rows are numbered as the lines of the file that Save writes.
QVariant DatabaseModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
  if (orientation == Qt::Vertical) return section + 1;
  if (section == ProblemColumn()) return tr("Problem");
  // At would turn a negative section into a huge index, so sections out of range end here.
  if (section < 0 || section > ProblemColumn()) return {};
  return tr(DatabaseColumnTitle(table_.kind, At(section)));
}

Qt::ItemFlags DatabaseModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags flags = QAbstractTableModel::flags(index);
  // setData asks these flags too, so a read-only table refuses edits made in code as well as in
  // the view.
  if (index.isValid() && index.column() != ProblemColumn() && !table_.read_only) {
    flags |= Qt::ItemIsEditable;
  }
  return flags;
}

bool DatabaseModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) {
    return false;
  }
  const int row = index.row();
  const int column = index.column();
  const QString text = value.toString();
  // The whole row is kept, not just the field, so undo restores everything the row held.
  const DatabaseRow before = table_.rows[At(row)];
  // Leaving a cell as it was adds no undo step, but still counts as success.
  if (ToQString(before.fields[At(column)]) == text) return true;
  stack_->push(new StepCommand(
      tr("Edit %1").arg(headerData(column, Qt::Horizontal).toString()),
      [this, row, column, text] { SetField(row, column, text); },
      [this, row, before] { PutRow(row, before); }));
  return true;
}

int DatabaseModel::AddRow(int position) {
  // A position equal to the row count appends; with 4 rows, 9 becomes 4. The position really used
  // is returned.
  position = std::clamp(position, 0, rowCount());
  const DatabaseRow row = NewDatabaseRow(table_);
  stack_->push(new StepCommand(
      tr("Add Row"), [this, position, row] { InsertRows({position}, {row}); },
      [this, position] { RemoveRows({position}); }));
  return position;
}

void DatabaseModel::DeleteRows(std::vector<int> rows) {
  // Both steps need ascending positions without repeats: with 5 rows, {3, 1, 3, 9} becomes {1, 3}.
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  rows.erase(std::remove_if(rows.begin(), rows.end(),
                            [this](int row) { return row < 0 || row >= rowCount(); }),
             rows.end());
  if (rows.empty()) return;
  std::vector<DatabaseRow> contents;
  for (int row : rows) contents.push_back(table_.rows[At(row)]);
  stack_->push(new StepCommand(
      rows.size() == 1 ? tr("Delete Row") : tr("Delete %1 Rows").arg(rows.size()),
      [this, rows] { RemoveRows(rows); },
      [this, rows, contents] { InsertRows(rows, contents); }));
}

bool DatabaseModel::RepairProblems() {
  if (DatabaseProblemCount(table_) == 0) return false;
  // The repair runs on a copy, so table_ changes only through the command, which keeps all rows
  // from before and after.
  DatabaseTable repaired = table_;
  RepairDatabaseTable(&repaired);
  stack_->push(new StepCommand(
      tr("Remove or Repair Problem Lines"),
      [this, after = repaired.rows] { PutRows(after); },
      [this, before = table_.rows] { PutRows(before); }));
  return true;
}

bool DatabaseModel::Save(std::string* reason) {
  // A failed save returns before the undo stack and opened_lines_ are touched, so the edits can
  // still be undone or saved again.
  if (!SaveDatabaseTable(&table_, reason)) return false;
  opened_lines_ = DatabaseTableLines(table_);
  stack_->clear();
  Relint();
  return true;
}

bool DatabaseModel::FileChanged() const { return DatabaseFileChanged(table_); }

bool DatabaseModel::ReapplyAndSave(std::string* reason) {
  // Merged in a copy: if that fails, the table and its undo steps stay as they were.
  DatabaseTable merged = table_;
  if (!ReapplyDatabaseEdits(opened_lines_, &merged, reason)) return false;
  beginResetModel();
  table_ = std::move(merged);
  endResetModel();
  // The old steps hold positions from before the merge. They go even if the Save that follows
  // fails, since the merged rows stay.
  stack_->clear();
  return Save(reason);
}

void DatabaseModel::SetField(int row, int column, const QString& text) {
  SetDatabaseField(&table_, At(row), At(column), FromQString(text));
  Relint();
}

void DatabaseModel::PutRow(int row, const DatabaseRow& content) {
  table_.rows[At(row)] = content;
  Relint();
}

// rows are ascending positions in the table after the insertion.
void DatabaseModel::InsertRows(const std::vector<int>& rows,
                               const std::vector<DatabaseRow>& contents) {
  // Going upwards, each position is right when its turn comes: with B at 1 and D at 3, A C E
  // becomes A B C E, then A B C D E.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    beginInsertRows({}, rows[i], rows[i]);
    table_.rows.insert(table_.rows.begin() + rows[i], contents[i]);
    endInsertRows();
  }
  Relint();
}

// rows are ascending positions; removed from the last, so the others keep theirs.
void DatabaseModel::RemoveRows(const std::vector<int>& rows) {
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    beginRemoveRows({}, *it, *it);
    table_.rows.erase(table_.rows.begin() + *it);
    endRemoveRows();
  }
  Relint();
}

void DatabaseModel::PutRows(const std::vector<DatabaseRow>& rows) {
  // The number of rows and their contents may both change, so the views are told to read
  // everything again.
  beginResetModel();
  table_.rows = rows;
  endResetModel();
  Relint();
}

// A change to one line can mark or clear others (a duplicate and the line that hides it), and
// the row numbers after an insertion or removal move: every row is shown anew.
void DatabaseModel::Relint() {
  // The marks must be renewed before the signals, because views read them in answer.
  LintDatabaseTable(&table_);
  // An empty table has no last row to name, but TableChanged is still emitted for it.
  if (rowCount() > 0) {
    emit dataChanged(index(0, 0), index(rowCount() - 1, ProblemColumn()));
    emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
  }
  emit TableChanged();
}

}  // namespace skelvane
