// A database table for a view: one column per field and a Problem column, the problem lines
// coloured and marked, with the reason in the tool tip. Every edit goes through an undo stack.
#pragma once

#include <QAbstractTableModel>
#include <QIcon>
#include <string>
#include <vector>

#include "conversion/DatabaseTable.h"

class QUndoStack;

namespace skelvane {

class DatabaseModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  // Edits are pushed onto stack as undoable commands. Requires: stack outlives the model.
  DatabaseModel(DatabaseTable table, QUndoStack* stack, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // An edit of a field, as an undoable command.
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

  // The column after the fields: the reason a line is a problem.
  int ProblemColumn() const;
  const DatabaseTable& Table() const { return table_; }

  // The undoable commands. AddRow returns the row added.
  int AddRow(int position);
  void DeleteRows(std::vector<int> rows);
  // Removes or repairs every problem line; false when there is none.
  bool RepairProblems();
  // Writes the file; false, with the reason, when it cannot be. The undo stack is emptied
  // after a save: what was saved is the new start.
  bool Save(std::string* reason);
  // True when a run changed the file since it was loaded or saved: Save would refuse.
  bool FileChanged() const;
  // Reads the file as it is now and applies the edits to it again (ReapplyDatabaseEdits), then
  // saves. The undo stack is emptied, as after a save. False, with the reason, when it cannot.
  bool ReapplyAndSave(std::string* reason);

 signals:
  void TableChanged();

 private:
  // The steps of the commands, each marking the problems anew.
  void SetField(int row, int column, const QString& text);
  void PutRow(int row, const DatabaseRow& content);
  void InsertRows(const std::vector<int>& rows, const std::vector<DatabaseRow>& contents);
  void RemoveRows(const std::vector<int>& rows);
  void PutRows(const std::vector<DatabaseRow>& rows);
  void Relint();

  DatabaseTable table_;
  std::vector<std::string> opened_lines_;  // the file's lines when loaded or last saved
  QUndoStack* stack_;
  QIcon problem_icon_;
};

}  // namespace skelvane
