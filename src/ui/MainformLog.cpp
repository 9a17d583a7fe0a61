// The main window's progress log: a plain click leaves nothing selected, Shift or Ctrl select
// lines to copy, and the view shows the end of the log after a burst of lines.
#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QListView>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>

#include "ui/LineListModel.h"
#include "ui/Mainform.h"

namespace skelvane {

// A plain click leaves no line selected, so that the log never shows a stray highlighted line.
// Only a click with Shift or Ctrl, which no one makes by accident, keeps its selection, so that
// lines can be copied with the keyboard and the menus.
void TMainFrm::ListBox1Click() {
  if (click_modifiers_ & (Qt::ShiftModifier | Qt::ControlModifier)) return;
  log_list_->selectionModel()->clear();
}

void TMainFrm::CopySelectedLog() {
  QModelIndexList rows = log_list_->selectionModel()->selectedRows();
  std::sort(rows.begin(), rows.end(),
            [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  QStringList lines;
  for (const QModelIndex& row : rows) lines << row.data().toString();
  if (!lines.isEmpty()) QGuiApplication::clipboard()->setText(lines.join(QLatin1Char('\n')) + '\n');
}

void TMainFrm::CopyAllLog() {
  QStringList lines;
  for (int i = 0; i < log_->Count(); ++i) lines << log_->index(i).data().toString();
  if (!lines.isEmpty()) QGuiApplication::clipboard()->setText(lines.join(QLatin1Char('\n')) + '\n');
}

void TMainFrm::SelectAllLog() { log_list_->selectAll(); }

// Notes the keys held at a press on the log, for ListBox1Click, and keeps a plain drag over the
// log from selecting lines: only Shift or Ctrl selects with the mouse.
bool TMainFrm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == log_list_->viewport()) {
    static constexpr Qt::KeyboardModifiers kSelecting = Qt::ShiftModifier | Qt::ControlModifier;
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
        click_modifiers_ = static_cast<QMouseEvent*>(event)->modifiers();
        break;
      case QEvent::MouseMove:
        if (!(click_modifiers_ & kSelecting) &&
            static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton) {
          return true;
        }
        break;
      case QEvent::MouseButtonRelease:
        // A press that ends away from its line makes no click; the line it selected goes once
        // the view has seen the release.
        if (!(click_modifiers_ & kSelecting)) {
          QTimer::singleShot(0, this, [this] {
            if (!(click_modifiers_ & kSelecting)) log_list_->selectionModel()->clear();
          });
        }
        break;
      default:
        break;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void TMainFrm::ScheduleShowEnd() {
  if (show_end_pending_) return;
  show_end_pending_ = true;
  QTimer::singleShot(0, this, [this] {
    show_end_pending_ = false;
    log_list_->scrollToBottom();
    log_list_->selectionModel()->clear();
  });
}

}  // namespace skelvane
