/*
 * Serves the rows of a resolution sheet to a view cell by cell and takes the answers back. The
 * constructor builds the column titles and one joined reference text per row, which later calls
 * look up by row number, so the number and order of the rows must stay fixed for the model's life.
 * Typed edits, suggestions and loaded answers are written into the same rows and then announced
 * twice, with dataChanged for the views and AnswersChanged for whoever counts answers. Refusals
 * are not stored but worked out from the row when asked for.
 */
#include "ui/SheetModel.h"

#include <QBrush>
#include <QColor>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "ui/TextBridge.h"

namespace skelvane {

namespace {

// The references of a row, each with its part's value where the question told it:
// "U1 (LM358), U2 (LM358)".
QString JoinReferences(const SheetRow& row) {
  // Keys and values are views into the row's own strings, so the map must not outlive the row.
  // When a reference occurs twice, emplace keeps its first value.
  std::unordered_map<std::string_view, std::string_view> values;
  for (const QuestionPart& part : row.question.parts) {
    if (!part.value.empty()) values.emplace(part.reference, part.value);
  }
  QStringList joined;
  // Order and count come from the row's references, not from the question's parts. A reference
  // without a value stands bare, as in "U1 (LM358), U2".
  for (const std::string& reference : row.references) {
    auto value = values.find(reference);
    joined << (value == values.end() ? ToQString(reference)
                                     : ToQString(reference) + QStringLiteral(" (") +
                                           ToQString(value->second) + QLatin1Char(')'));
  }
  return joined.join(QStringLiteral(", "));
}

// A pin row's pin, with the report's own field for it when there is one: "VBUS [A4,B4,A]".
QString PinText(const SheetRow& row) {
  QString pin = ToQString(row.pin);
  if (!row.question.pin_field.empty()) {
    pin += QStringLiteral(" [") + ToQString(row.question.pin_field) + QLatin1Char(']');
  }
  return pin;
}

}  // namespace

SheetModel::SheetModel(std::vector<SheetRow> rows, QObject* parent)
    : QAbstractTableModel(parent), rows_(std::move(rows)) {
  // The column titles are the sheet's own header fields.
  titles_ = ToQString(kSheetHeader).split(QLatin1Char('\t'));
  references_.reserve(rows_.size());
  for (const SheetRow& row : rows_) references_ << JoinReferences(row);
}

QString SheetModel::Details(int row) const {
  if (row < 0 || row >= rowCount()) return {};
  const SheetRow& r = rows_[static_cast<std::size_t>(row)];
  QStringList lines;
  switch (r.kind) {
    case QuestionKind::kLibrary:
      lines << tr("Library for package %1").arg(ToQString(r.package));
      break;
    case QuestionKind::kPin:
    case QuestionKind::kConfirm:
      lines << tr("Pin %1 of %2 (type %3)")
                   .arg(ToQString(r.pin), ToQString(r.package), ToQString(r.type));
      if (!r.question.pin_field.empty()) {
        lines << tr("The report's pin field: %1").arg(ToQString(r.question.pin_field));
      }
      break;
  }
  // The count is filled in first, and the outer arg then takes the marker that is left: "300
  // parts: %2" gets the list at %2, while "1 part: %1" gets it at %1.
  lines << (r.references.size() == 1 ? tr("1 part: %1")
                                      : tr("%1 parts: %2").arg(r.references.size()))
               .arg(references_[row]);
  if (!r.suggestion.empty()) {
    lines << tr("Suggested %1 (%2)").arg(ToQString(r.suggestion), ToQString(r.why));
  }
  return lines.join(QLatin1Char('\n'));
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
  // This comes before the general role checks, which would return nothing for a background.
  if (index.column() == kAnswer && (role == Qt::ToolTipRole || role == Qt::BackgroundRole)) {
    const std::string refusal = RowRefusal(row);
    if (refusal.empty()) return {};
    if (role == Qt::ToolTipRole) return ToQString(refusal);
    return QBrush(QColor(255, 200, 200));
  }
  if (role == kLibraryRole) return row.kind == QuestionKind::kLibrary;
  if (role == Qt::ToolTipRole && index.column() == kReferences) return references_[index.row()];
  if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
  switch (index.column()) {
    case kKind:
      return ToQString(KindName(row.kind));
    case kPackage:
      return ToQString(row.package);
    case kType:
      return ToQString(row.type);
    case kPin:
      // An edit or a reader of the raw value gets "VBUS", the display gets "VBUS [A4,B4,A]".
      return role == Qt::EditRole ? ToQString(row.pin) : PinText(row);
    case kReferences:
      return references_[index.row()];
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
  // The answer is stored even when its prompt would refuse it; the refusal then shows through
  // data() and HasRefusals().
  rows_[static_cast<std::size_t>(index.row())].answer = FromQString(value.toString());
  emit dataChanged(index, index);
  emit AnswersChanged();
  return true;
}

bool SheetModel::TakeSuggestion(int row) {
  if (row < 0 || row >= rowCount()) return false;
  // The qualified name is needed, since the plain one would find this member function instead of
  // the free one.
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
  // Announced even when no answer matched a row.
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
  // Without rows the last index would be row -1, so nothing is announced.
  if (rows_.empty()) return;
  emit dataChanged(index(0, kAnswer), index(rowCount() - 1, kAnswer));
  emit AnswersChanged();
}

}  // namespace skelvane
