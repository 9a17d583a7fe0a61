#include "ui/SheetModel.h"

#include <QBrush>
#include <QColor>
#include <utility>

#include "ui/TextBridge.h"

namespace skelvane {

namespace {

QString JoinReferences(const std::vector<std::string>& references) {
  QStringList joined;
  for (const std::string& reference : references) joined << ToQString(reference);
  return joined.join(QStringLiteral(", "));
}

}  // namespace

SheetModel::SheetModel(std::vector<SheetRow> rows, QObject* parent)
    : QAbstractTableModel(parent), rows_(std::move(rows)) {
  // The column titles are the sheet's own header fields.
  titles_ = ToQString(kSheetHeader).split(QLatin1Char('\t'));
}

int SheetModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int SheetModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumns;
}

QVariant SheetModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const SheetRow& row = rows_[static_cast<std::size_t>(index.row())];
  if (index.column() == kAnswer && (role == Qt::ToolTipRole || role == Qt::BackgroundRole)) {
    const std::string refusal = RowRefusal(row);
    if (refusal.empty()) return {};
    if (role == Qt::ToolTipRole) return ToQString(refusal);
    return QBrush(QColor(255, 200, 200));
  }
  if (role == kLibraryRole) return row.kind == QuestionKind::kLibrary;
  if (role == Qt::ToolTipRole && index.column() == kReferences) {
    return JoinReferences(row.references);
  }
  if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
  switch (index.column()) {
    case kKind:
      return ToQString(KindName(row.kind));
    case kPackage:
      return ToQString(row.package);
    case kType:
      return ToQString(row.type);
    case kPin:
      return ToQString(row.pin);
    case kReferences:
      return JoinReferences(row.references);
    case kSuggestion:
      return ToQString(row.suggestion);
    case kWhy:
      return ToQString(row.why);
    case kAnswer:
      return ToQString(row.answer);
    default:
      return {};
  }
}

QVariant SheetModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
    return QAbstractTableModel::headerData(section, orientation, role);
  }
  return section >= 0 && section < titles_.size() ? titles_[section] : QVariant();
}

Qt::ItemFlags SheetModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags flags = QAbstractTableModel::flags(index);
  if (index.isValid() && index.column() == kAnswer) flags |= Qt::ItemIsEditable;
  return flags;
}

bool SheetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || index.column() != kAnswer || role != Qt::EditRole) return false;
  rows_[static_cast<std::size_t>(index.row())].answer = FromQString(value.toString());
  emit dataChanged(index, index);
  emit AnswersChanged();
  return true;
}

bool SheetModel::TakeSuggestion(int row) {
  if (row < 0 || row >= rowCount()) return false;
  if (!skelvane::TakeSuggestion(&rows_[static_cast<std::size_t>(row)])) return false;
  const QModelIndex answer = index(row, kAnswer);
  emit dataChanged(answer, answer);
  emit AnswersChanged();
  return true;
}

int SheetModel::TakeAllSuggestions() {
  const int taken = skelvane::TakeAllSuggestions(&rows_);
  if (taken > 0) AnswersReset();
  return taken;
}

int SheetModel::TakeAnswers(const std::vector<SheetRow>& sheet) {
  const int unused = static_cast<int>(TakeSheetAnswers(sheet, &rows_).size());
  AnswersReset();
  return unused;
}

std::int32_t SheetModel::AnswerCount() const {
  std::int32_t n = 0;
  for (const SheetRow& row : rows_) n += row.answer.empty() ? 0 : 1;
  return n;
}

bool SheetModel::HasRefusals() const {
  for (const SheetRow& row : rows_) {
    if (!RowRefusal(row).empty()) return true;
  }
  return false;
}

void SheetModel::AnswersReset() {
  if (rows_.empty()) return;
  emit dataChanged(index(0, kAnswer), index(rowCount() - 1, kAnswer));
  emit AnswersChanged();
}

}  // namespace skelvane
