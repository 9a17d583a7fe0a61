/*
 * Stores the lines end to end in one string, with the offset of each start in a vector, and serves
 * them to a view through Qt's model calls. A line has no stored length: it ends where the next one
 * starts. Changes to the rows are bracketed by Qt's begin and end calls, which keep an attached
 * view in step. ShowIn sets the font on both the view and the model, because the model works out
 * the item size itself.
 */
#include "ui/LineListModel.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QListView>
#include <QPalette>
#include <QSize>
#include <algorithm>
#include <cassert>

#include "ui/TextBridge.h"

namespace skelvane {

namespace {

// Room left and right of a line's text inside its item.
constexpr int kItemPadding = 8;

}  // namespace

LineListModel::LineListModel(int capacity, QObject* parent)
    : QAbstractListModel(parent), capacity_(capacity) {
  assert(capacity > 0);
}

bool LineListModel::Append(std::string_view text) {
  int row = Count();
  if (row >= capacity_) return false;
  // Every item takes the size of the longest line; the view lays all of them out again after
  // an insertion, so a longer line resizes them all.
  beginInsertRows(QModelIndex(), row, row);
  starts_.push_back(text_.size());
  text_.append(text);
  if (text.size() > longest_) longest_ = text.size();
  endInsertRows();
  return true;
}

int LineListModel::AppendLines(const std::vector<std::string_view>& texts) {
  const int row = Count();
  // With a capacity of 100 and 98 lines held, five texts give n = 2 and the new rows are 98 and
  // 99; the remaining three texts are dropped.
  const int n = static_cast<int>(
      std::min<std::size_t>(texts.size(), static_cast<std::size_t>(capacity_ - row)));
  if (n <= 0) return 0;
  beginInsertRows(QModelIndex(), row, row + n - 1);
  for (int i = 0; i < n; ++i) {
    const std::string_view text = texts[static_cast<std::size_t>(i)];
    starts_.push_back(text_.size());
    text_.append(text);
    if (text.size() > longest_) longest_ = text.size();
  }
  endInsertRows();
  return n;
}

void LineListModel::RemoveFirst(int count) {
  if (count <= 0) return;
  // Removing everything has to go through Clear, as starts_ has no entry at count to cut at.
  if (count >= Count()) {
    Clear();
    return;
  }
  beginRemoveRows(QModelIndex(), 0, count - 1);
  // For the lines "ab", "cde" and "f" the starts are 0, 2 and 5. Removing one line cuts 2
  // characters, and the starts left become 0 and 3. longest_ stays as it was, so the items don't
  // get narrower.
  std::size_t cut = starts_[static_cast<std::size_t>(count)];
  text_.erase(0, cut);
  starts_.erase(starts_.begin(), starts_.begin() + count);
  for (std::size_t& start : starts_) start -= cut;
  endRemoveRows();
}

void LineListModel::Clear() {
  beginResetModel();
  text_.clear();
  // clear() alone may keep the memory of a long list; this asks for it to be given back.
  text_.shrink_to_fit();
  starts_.clear();
  starts_.shrink_to_fit();
  longest_ = 0;
  endResetModel();
}

// The view points into text_, so it must not be used after lines are appended or removed.
std::string_view LineListModel::Line(int i) const {
  assert(i >= 0 && i < Count());
  auto row = static_cast<std::size_t>(i);
  std::size_t end = row + 1 < starts_.size() ? starts_[row + 1] : text_.size();
  return std::string_view(text_).substr(starts_[row], end - starts_[row]);
}

void LineListModel::SetItemFont(const QFont& font) {
  QFontMetrics metrics(font);
  char_width_ = metrics.horizontalAdvance(QLatin1Char('0'));
  line_height_ = metrics.height() + 2;
  if (Count() > 0) emit dataChanged(index(0), index(Count() - 1), {Qt::SizeHintRole});
}

int LineListModel::rowCount(const QModelIndex& parent) const {
  // A flat list: only the invisible root has rows, and a line has no children.
  return parent.isValid() ? 0 : Count();
}

QVariant LineListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= Count()) return {};
  switch (role) {
    case Qt::DisplayRole:
      return ToQString(Line(index.row()));
    case Qt::SizeHintRole:
      return QSize(static_cast<int>(longest_) * char_width_ + kItemPadding, line_height_);
    default:
      return {};
  }
}

void LineListModel::ShowIn(QListView* view) {
  QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  view->setFont(fixed);
  SetItemFont(fixed);
  QPalette colours = view->palette();
  colours.setColor(QPalette::Text, Qt::black);
  colours.setColor(QPalette::Base, Qt::white);
  view->setPalette(colours);
  // Lets the view measure one item for all, which holds because data() returns the same size for
  // every row.
  view->setUniformItemSizes(true);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setModel(this);
}

}  // namespace skelvane
