#include "ui/Debugfrm.h"

#include <QListView>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <algorithm>
#include <cstdint>
#include <string>

#include "support/ShortText.h"
#include "support/StringChain.h"
#include "ui/LineListModel.h"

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

}  // namespace

TDebugForm::TDebugForm(QWidget* parent, int capacity)
    : QDialog(parent), lines_(new LineListModel(capacity, this)) {
  setObjectName("DebugForm");
  setWindowTitle(tr("Debug"));
  // A title and nothing else: no system menu, no minimise, maximise or close box.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  resize(298, 300);
  setWindowState(Qt::WindowMaximized);

  ListBox1 = new QListView(this);
  ListBox1->setObjectName("ListBox1");
  ListBox1->setGeometry(8, 8, 273, 217);
  lines_->ShowIn(ListBox1);

  BtnClose = new QPushButton(tr("&Close"), this);
  BtnClose->setObjectName("BtnClose");
  BtnClose->setGeometry(8, 232, 89, 33);
  connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TDebugForm::DebugLog(std::string_view text) { (void)lines_->Append(text); }

void TDebugForm::ClearDebug() { lines_->Clear(); }

void TDebugForm::ShowLog() { ShowModal(); }

void TDebugForm::ShowParts(const StringChain& parts_db) {
  ClearDebug();
  DebugLog(("PartsDb : " + IntToStr(parts_db.Count()) + " Records").view());
  DebugLog(TensRuler());
  DebugLog(UnitsRuler());
  for (std::int32_t i = 0; i < parts_db.Count(); ++i) DebugLog(parts_db.Get(i).view());
  ShowModal();
  ClearDebug();
}

void TDebugForm::ShowModal() {
  setWindowState(windowState() | Qt::WindowMaximized);
  ListBox1->scrollToTop();
  exec();
}

void TDebugForm::FormResize() {
  const int margin = ListBox1->y();
  BtnClose->move(BtnClose->x(), height() - BtnClose->height() - margin);
  int list_height = BtnClose->y() - 3 * margin;
  // Whole lines only, as a list box of integral height shows them.
  const int frame = 2 * ListBox1->frameWidth();
  const int line = lines_->LineHeight();
  if (list_height > frame + line) list_height -= (list_height - frame) % line;
  ListBox1->resize(width() - 2 * ListBox1->x(), std::max(list_height, 0));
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

}  // namespace skelvane
