// The lines shown by the windows' list boxes: a flat list of code page 1252 texts, kept compact
// so that a list of millions of lines stays cheap to hold and quick to show.
#pragma once

#include <QAbstractListModel>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class QFont;
class QListView;

namespace skelvane {

class LineListModel : public QAbstractListModel {
 public:
  // Requires: capacity > 0.
  explicit LineListModel(int capacity, QObject* parent = nullptr);

  // Appends text as the last line. Returns false, and changes nothing, when the list already
  // holds its capacity of lines.
  [[nodiscard]] bool Append(std::string_view text);
  // Appends texts as the last lines, as many as the capacity leaves room for, in one insertion.
  // Returns how many it appended.
  int AppendLines(const std::vector<std::string_view>& texts);
  // Removes the first count lines (all of them when count is not below Count()).
  void RemoveFirst(int count);
  void Clear();

  int Count() const { return static_cast<int>(starts_.size()); }
  int Capacity() const { return capacity_; }
  // Line i as stored; requires 0 <= i < Count().
  std::string_view Line(int i) const;

  // Every line is the same size: as high as a line of font and as wide as the longest line in
  // it, which suits a fixed-pitch font and lets the view lay out millions of lines at once.
  void SetItemFont(const QFont& font);
  // The height of every line, in pixels.
  int LineHeight() const { return line_height_; }

  // Makes view show these lines as both windows' lists do: read-only, black on white, in the
  // system's fixed-pitch font, so that columns of text line up.
  void ShowIn(QListView* view);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  int capacity_;
  std::string text_;                 // the lines one after another
  std::vector<std::size_t> starts_;  // where each line begins in text_
  std::size_t longest_ = 0;          // in characters, since the list was last emptied
  int char_width_ = 8;
  int line_height_ = 15;
};

}  // namespace skelvane
