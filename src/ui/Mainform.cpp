#include "ui/Mainform.h"

#include <QAction>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <utility>

#include "settings/IniReader.h"
#include "ui/Debugfrm.h"
#include "ui/InputBox.h"
#include "ui/LineListModel.h"
#include "ui/TextBridge.h"

namespace skelvane {

namespace {

constexpr const char kSettingsSection[] = "Settings";

// The settings give the Open dialog's filter as "description|pattern|description|pattern...",
// each pattern a list separated by ";". Qt wants one "description (pattern pattern...)" per
// entry; the dialog shows the descriptions only. A description without a pattern is ignored.
QStringList NameFilters(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& pattern : patterns) pattern = pattern.trimmed();
    filters << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  return filters;
}

// The directories of the files chosen before: the places the dialog offers to go back to.
QStringList PlacesOf(const QStringList& files) {
  QStringList places;
  for (const QString& file : files) places << QFileInfo(file).absolutePath();
  return places;
}

}  // namespace

TMainFrm::TMainFrm(std::vector<std::string> arguments, std::string home, int capacity,
                   QWidget* parent)
    : QMainWindow(parent),
      arguments_(std::move(arguments)),
      home_(std::move(home)),
      log_(new LineListModel(capacity, this)) {
  setObjectName("MainFrm");
  setWindowTitle(tr("Skelvane"));
  resize(475, 303);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }

  ListBox1 = new QListView(this);
  ListBox1->setObjectName("ListBox1");
  ListBox1->setFrameShape(QFrame::NoFrame);
  log_->ShowIn(ListBox1);
  connect(ListBox1, &QListView::clicked, this, &TMainFrm::ListBox1Click);
  connect(ListBox1, &QListView::doubleClicked, this, &TMainFrm::ListBox1Click);
  setCentralWidget(ListBox1);

  OpenDialog1 = new QFileDialog(this, tr("Open Source File"));
  OpenDialog1->setObjectName("OpenDialog1");
  OpenDialog1->setFileMode(QFileDialog::ExistingFile);
  OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
  // Qt's own dialog on every desktop: a native one would drop the places chosen before. It has
  // no "open read-only" box to hide, and it lists read-only reports like any other.
  OpenDialog1->setOption(QFileDialog::DontUseNativeDialog);

  MainMenu1 = menuBar();
  MainMenu1->setObjectName("MainMenu1");
  MMFile = MainMenu1->addMenu(tr("&File"));
  MMFile->setObjectName("MMFile");
  MIOpen = MMFile->addAction(tr("&Open"), this, &TMainFrm::MIOpenClick);
  MIOpen->setObjectName("MIOpen");
  MIConvert = MMFile->addAction(tr("&Convert"), this, &TMainFrm::MIConvertClick);
  MIConvert->setObjectName("MIConvert");
  MIConvert->setEnabled(false);
  MINone1 = MMFile->addSeparator();
  MINone1->setObjectName("MINone1");
  MIExit = MMFile->addAction(tr("E&xit"), this, &TMainFrm::MIExitClick);
  MIExit->setObjectName("MIExit");
  MMInfo = MainMenu1->addMenu(tr("&Info"));
  MMInfo->setObjectName("MMInfo");
  MiPartsDb = MMInfo->addAction(tr("&PartsDb"), this, &TMainFrm::MiPartsDbClick);
  MiPartsDb->setObjectName("MiPartsDb");
  MiLog = MMInfo->addAction(tr("&Log"), this, &TMainFrm::MiLogClick);
  MiLog->setObjectName("MiLog");

  FormCreate();
}

TMainFrm::~TMainFrm() { FormDestroy(); }

void TMainFrm::FormCreate() { InitConversionState(state_, home_); }

void TMainFrm::FormDestroy() { DoneConversionState(state_); }

// Runs on every activation, so the argument wins over a file chosen with Open as soon as the
// window is activated again.
void TMainFrm::FormActivate() {
  if (arguments_.size() != 1) return;
  if (SelectInputFile(state_, *this, arguments_.front())) MIConvert->setEnabled(true);
}

void TMainFrm::MIOpenClick() {
  PrepareOpenDialog();
  if (OpenDialog1->exec() != QDialog::Accepted || OpenDialog1->selectedFiles().isEmpty()) return;
  const QString chosen = OpenDialog1->selectedFiles().constFirst();
  chosen_files_ << chosen;
  if (SelectInputFile(state_, *this, FileNameFromQString(chosen))) MIConvert->setEnabled(true);
}

void TMainFrm::PrepareOpenDialog() {
  const std::string settings = SettingsFileName(state_);
  ShortText ext = ReadIniString(settings, kSettingsSection, "DefaultInputExt");
  if (ext.empty()) ext = "NET";
  QStringList filters =
      NameFilters(ToQString(ReadIniString(settings, kSettingsSection, "InputFilter")));
  // No filter shows every file; an empty list would leave the dialog's last filter in force.
  OpenDialog1->setOption(QFileDialog::HideNameFilterDetails, !filters.isEmpty());
  OpenDialog1->setNameFilters(filters.isEmpty() ? QStringList{QStringLiteral("*")} : filters);
  OpenDialog1->setDefaultSuffix(ToQString(ext.view().substr(0, 3)));
  OpenDialog1->selectFile(ToQString(("*." + ext).view().substr(0, 79)));
  OpenDialog1->setHistory(PlacesOf(chosen_files_));
}

void TMainFrm::MIConvertClick() { (void)RunConversion(state_, *this); }

void TMainFrm::MIExitClick() { close(); }

void TMainFrm::MiPartsDbClick() {
  if (debug_form_ != nullptr) debug_form_->ShowParts(state_.PartsDb);
}

void TMainFrm::MiLogClick() {
  if (debug_form_ != nullptr) debug_form_->ShowLog();
}

void TMainFrm::ListBox1Click() { ListBox1->selectionModel()->clear(); }

void TMainFrm::Log(std::string_view text) {
  if (!log_->Append(text)) {
    log_->RemoveFirst(log_->Count() / 2);
    (void)log_->Append(text);
  }
  ScheduleShowEnd();
}

void TMainFrm::DebugLog(std::string_view text) {
  if (debug_form_ != nullptr) debug_form_->DebugLog(text);
}

void TMainFrm::ClearDebug() {
  if (debug_form_ != nullptr) debug_form_->ClearDebug();
}

bool TMainFrm::AskText(const ShortText& caption, const ShortText& prompt, ShortText* answer) {
  QString text;
  InputBoxResult result = InputBox(this, ToQString(caption), ToQString(prompt), &text);
  *answer = FromQString(text);
  return result != InputBoxResult::kStop;
}

void TMainFrm::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void TMainFrm::ScheduleShowEnd() {
  if (show_end_pending_) return;
  show_end_pending_ = true;
  QTimer::singleShot(0, this, [this] {
    show_end_pending_ = false;
    ListBox1->scrollToBottom();
    ListBox1->selectionModel()->clear();
  });
}

}  // namespace skelvane
