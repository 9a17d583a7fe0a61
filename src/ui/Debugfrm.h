// The debug window: the debug log of the last conversion (the pin trail, the saving of pin
// definitions) and the parts view, a dump of the component database below a column ruler. It is
// only ever shown modally.
#pragma once

#include <QDialog>
#include <string_view>
#include <vector>

class QHideEvent;
class QListView;
class QPushButton;
class QResizeEvent;
class QShowEvent;

namespace skelvane {

class LineListModel;
class StringChain;

class TDebugForm : public QDialog {
  Q_OBJECT

 public:
  // The debug list holds this many lines; a longer trail loses its newest lines. One line per
  // pin resolved, so even a board far beyond the biggest seen fits with room to spare.
  static constexpr int kDebugCapacity = 4'000'000;

  explicit TDebugForm(QWidget* parent = nullptr, int capacity = kDebugCapacity);

  // Appends a line; when the list is full the line is dropped silently.
  void DebugLog(std::string_view text);
  // Appends lines at once; those beyond the list's capacity are dropped silently.
  void DebugLines(const std::vector<std::string_view>& texts);
  void ClearDebug();
  // Shows the window modally; it closes with the cancel result.
  void ShowLog();
  // The parts view: the count and the ruler above the records of parts_db, shown modally in a
  // list of its own; the debug log stays as it was.
  void ShowParts(const StringChain& parts_db);

  // Lays out the list and the button for the window's client size.
  void FormResize();
  void FormShow();

  const LineListModel& Lines() const { return *lines_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void ShowModal();

  LineListModel* lines_;  // the debug log
  LineListModel* parts_;  // the parts view while it is shown
  QListView* list_;       // ListBox1
  QPushButton* BtnClose;
};

}  // namespace skelvane
