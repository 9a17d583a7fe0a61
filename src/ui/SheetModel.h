// The rows of a resolution sheet as a table for a view: one column per field of the sheet, the
// answer column editable, a refused answer marked with the prompt's reason in its tool tip.
#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "conversion/ResolutionSheet.h"

namespace skelvane {

class SheetModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  // The columns, in the order of the sheet's fields.
  enum Column { kKind, kPackage, kType, kPin, kReferences, kSuggestion, kWhy, kAnswer, kColumns };
  // True in every cell of a library row.
  static constexpr int kLibraryRole = Qt::UserRole + 1;

  explicit SheetModel(std::vector<SheetRow> rows, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

  const std::vector<SheetRow>& Rows() const { return rows_; }
  // A row whole, in a few lines: what it asks, the report's pin field, every part with its value,
  // the suggestion.
  QString Details(int row) const;
  // Takes the suggestion of one row, or of every row without an answer.
  bool TakeSuggestion(int row);
  int TakeAllSuggestions();
  // Copies the answers of a sheet read from a file; returns how many of its answers match no row.
  int TakeAnswers(const std::vector<SheetRow>& sheet);
  // The rows with an answer.
  std::int32_t AnswerCount() const;
  // True when some answer is one that its prompt refuses.
  bool HasRefusals() const;

 signals:
  void AnswersChanged();

 private:
  void AnswersReset();

  std::vector<SheetRow> rows_;
  QStringList titles_;
  QStringList references_;  // each row's references with their values, as shown
};

}  // namespace skelvane
