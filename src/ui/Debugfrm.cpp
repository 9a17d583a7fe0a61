#include "ui/Debugfrm.h"

#include <QHideEvent>
#include <QListView>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <algorithm>
#include <cstdint>
#include <string>

#include "conversion/PartRecord.h"
#include "support/ShortText.h"
#include "support/StringChain.h"
#include "ui/LineListModel.h"
#include "ui/WindowSettings.h"

namespace skelvane {

namespace {

// The ruler above the parts view, 100 columns wide: the tens on the first line, the units on
// the second, so that a record's columns can be read off.
std::string TensRuler() {
  std::string ruler(100, ' ');
  for (int tens = 1; tens <= 10; ++tens) ruler[tens * 10 - 1] = static_cast<char>('0' + tens % 10);
  return ruler;
}

std::string UnitsRuler() {
  std::string ruler;
  for (int i = 0; i < 10; ++i) ruler += "1234567890";
  return ruler;
}

// Every record's fields stand under the same ruler columns, a record without its library too.
std::string PartsViewLine(std::string_view record) { return AsFinishedRecord(record).str(); }

constexpr const char kWindowName[] = "DebugWindow";
constexpr QSize kButtonSize(89, 33);

}  // namespace

TDebugForm::TDebugForm(QWidget* parent, int capacity)
    : QDialog(parent),
      lines_(new LineListModel(capacity, this)),
      parts_(new LineListModel(capacity, this)) {
  setObjectName("DebugForm");
  setWindowTitle(tr("Debug"));
  // A title and nothing else: no system menu, no minimise, maximise or close box.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  resize(298, 300);
  setWindowState(Qt::WindowMaximized);

  list_ = new QListView(this);
  list_->setObjectName("ListBox1");
  list_->setGeometry(8, 8, 273, 217);
  list_->setAccessibleName(tr("Debug lines"));
  lines_->ShowIn(list_);

  BtnClose = new QPushButton(tr("&Close"), this);
  BtnClose->setObjectName("BtnClose");
  BtnClose->setAccessibleName(tr("Close"));
  // The dialog's fixed size, or larger where the platform's font needs more room for the caption.
  BtnClose->setGeometry(QRect(QPoint(8, 232), kButtonSize.expandedTo(BtnClose->sizeHint())));
  connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
  // Room for the button and a few lines of the list between the margins.
  setMinimumSize(BtnClose->width() + 2 * 8, BtnClose->height() + 4 * 8 + 3 * lines_->LineHeight() +
                                                2 * list_->frameWidth());
}

void TDebugForm::DebugLog(std::string_view text) { (void)lines_->Append(text); }

void TDebugForm::DebugLines(const std::vector<std::string_view>& texts) {
  (void)lines_->AppendLines(texts);
}

void TDebugForm::ClearDebug() { lines_->Clear(); }

void TDebugForm::ShowLog() { ShowModal(); }

// The parts view has a list of its own, so that the debug log of the last run is still there
// for Info/Log afterwards.
void TDebugForm::ShowParts(const StringChain& parts_db) {
  parts_->Clear();
  (void)parts_->Append(("PartsDb : " + IntToStr(parts_db.Count()) + " Records").view());
  (void)parts_->Append(TensRuler());
  (void)parts_->Append(UnitsRuler());
  for (std::int32_t i = 0; i < parts_db.Count(); ++i) {
    (void)parts_->Append(PartsViewLine(parts_db.View(i)));
  }
  parts_->ShowIn(list_);
  ShowModal();
  lines_->ShowIn(list_);
  parts_->Clear();
}

// Opens maximised, unless the user left it at another size and place the last time.
void TDebugForm::ShowModal() {
  const QByteArray geometry = WindowGeometry(kWindowName);
  if (geometry.isEmpty() || !restoreGeometry(geometry) || isMaximized()) {
    setWindowState(windowState() | Qt::WindowMaximized);
  }
  list_->scrollToTop();
  exec();
}

void TDebugForm::FormResize() {
  const int margin = list_->y();
  BtnClose->move(BtnClose->x(), height() - BtnClose->height() - margin);
  int list_height = BtnClose->y() - 3 * margin;
  // Whole lines only, as a list box of integral height shows them.
  const int frame = 2 * list_->frameWidth();
  const int line = lines_->LineHeight();
  if (list_height > frame + line) list_height -= (list_height - frame) % line;
  list_->resize(width() - 2 * list_->x(), std::max(list_height, 0));
}

void TDebugForm::FormShow() { FormResize(); }

void TDebugForm::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  FormResize();
}

void TDebugForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

void TDebugForm::hideEvent(QHideEvent* event) {
  if (!event->spontaneous()) SaveWindowGeometry(kWindowName, saveGeometry());
  QDialog::hideEvent(event);
}

}  // namespace skelvane
