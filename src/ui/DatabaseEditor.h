// A database of the home in a window (Info/Libraries, Info/Pin Definitions): its lines as a
// table that can be sorted and filtered, edited, added to and deleted from, with undo until
// Save; the lines a run ignores are marked, and one command removes or repairs them.
#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>

#include "conversion/DatabaseTable.h"

class QAction;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QStyledItemDelegate;
class QTableView;
class QUndoStack;

namespace skelvane {

class DatabaseModel;

class DatabaseEditor : public QDialog {
  Q_OBJECT

 public:
  // Shows table; a read-only table (a file that could not be read) shows why and cannot be
  // changed or saved.
  explicit DatabaseEditor(DatabaseTable table, QWidget* parent = nullptr);
  ~DatabaseEditor() override;

  // The libraries offered as completion in the library column (the map's and the rules').
  void SetLibraries(const QStringList& libraries);
  // A button, captioned caption, that opens a second table beside this one (the rules for
  // families beside the library map).
  void SetSecondTable(const QString& caption, std::function<void()> open);

  // The commands.
  void AddRowClick();
  void DeleteRowsClick();
  void RepairClick();
  // Writes the file and stays open; false, with the reason shown, when it cannot be written.
  bool SaveClick();

  const DatabaseModel& Model() const { return *model_; }
  QUndoStack& UndoStack() { return *stack_; }

  // Closing with changes not saved asks whether to save them.
  void reject() override;

 private:
  void TableChanged();
  void UpdateCounts();
  void ShowMessage(const QString& message);

  QUndoStack* stack_;
  DatabaseModel* model_;
  QSortFilterProxyModel* proxy_;
  QLineEdit* filter_;
  QLabel* counts_;
  QTableView* view_;
  QLabel* message_;
  QAction* add_;
  QAction* delete_;
  QAction* repair_;
  QDialogButtonBox* buttons_;
  QStyledItemDelegate* delegate_;
  QPushButton* second_table_;
};

}  // namespace skelvane
