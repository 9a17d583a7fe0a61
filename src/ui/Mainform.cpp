#include "ui/Mainform.h"

#include <QMessageBox>
#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QApplication>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <memory>
#include <utility>

#include "conversion/Conversion.h"
#include "conversion/DatabaseTable.h"
#include "conversion/HomeFiles.h"
#include "conversion/ResolutionSheet.h"
#include "settings/IniReader.h"
#include "ui/DatabaseEditor.h"
#include "ui/ElidedLabel.h"
#include "ui/Debugfrm.h"
#include "ui/WarningsDock.h"
#include "ui/HelpCommands.h"
#include "ui/InputBox.h"
#include "ui/LineListModel.h"
#include "ui/PlacementDock.h"
#include "ui/SettingsDialog.h"
#include "ui/RunStatus.h"
#include "ui/SheetDialog.h"
#include "ui/TextBridge.h"
#include "ui/WindowSettings.h"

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

// The platform's keys for a standard command, or fallback where the platform has none (Quit on
// Windows, for one).
QList<QKeySequence> KeysFor(QKeySequence::StandardKey key, const QKeySequence& fallback) {
  QList<QKeySequence> keys = QKeySequence::keyBindings(key);
  if (keys.isEmpty()) keys << fallback;
  return keys;
}

// The one local file that a drag carries, or the empty text when it carries anything else.
QString DroppedFile(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls() || data->urls().size() != 1) return {};
  const QUrl url = data->urls().constFirst();
  return url.isLocalFile() ? url.toLocalFile() : QString();
}

constexpr const char kMainWindowName[] = "MainWindow";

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

  worker_ = new ConversionWorker(this, this);
  log_list_ = new QListView(this);
  log_list_->setObjectName("ListBox1");
  log_list_->setFrameShape(QFrame::NoFrame);
  log_->ShowIn(log_list_);
  connect(log_list_, &QListView::clicked, this, &TMainFrm::ListBox1Click);
  connect(log_list_, &QListView::doubleClicked, this, &TMainFrm::ListBox1Click);
  setCentralWidget(log_list_);
  warnings_ = new WarningsDock(this);
  addDockWidget(Qt::BottomDockWidgetArea, warnings_);
  placement_ = new PlacementDock(this);
  addDockWidget(Qt::RightDockWidgetArea, placement_);
  placement_->hide();
  placement_->FollowWarnings(warnings_, &state_.Warnings);

  open_dialog_ = new QFileDialog(this, tr("Open Source File"));
  open_dialog_->setObjectName("OpenDialog1");
  open_dialog_->setFileMode(QFileDialog::ExistingFile);
  open_dialog_->setAcceptMode(QFileDialog::AcceptOpen);
  // Qt's own dialog on every desktop: a native one would drop the places chosen before. It has
  // no "open read-only" box to hide, and it lists read-only reports like any other.
  open_dialog_->setOption(QFileDialog::DontUseNativeDialog);

  MainMenu1 = menuBar();
  MainMenu1->setObjectName("MainMenu1");
  BuildFileMenu();
  BuildEditMenu();
  BuildViewMenu();
  BuildInfoMenu();
  BuildHelpMenu();
  BuildStatusBar();

  // A plain click still leaves no line selected; a click with Shift or Ctrl selects, so that
  // the lines can be copied (see ListBox1Click).
  log_list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  log_list_->viewport()->installEventFilter(this);
  log_list_->setContextMenuPolicy(Qt::ActionsContextMenu);
  log_list_->addActions({copy_, copy_all_, select_all_});
  log_list_->setAccessibleName(tr("Progress log"));
  setAcceptDrops(true);

  // Wide enough for the whole menu bar and a short note beside the run's state, high enough for
  // a few lines of the log.
  setMinimumSize(
      std::max({MainMenu1->sizeHint().width(), statusBar()->sizeHint().width(),
                run_status_->StateWidth() + 40 * fontMetrics().averageCharWidth()}),
      MainMenu1->sizeHint().height() + statusBar()->sizeHint().height() + 4 * log_->LineHeight());
  const QByteArray geometry = WindowGeometry(kMainWindowName);
  if (!geometry.isEmpty()) restoreGeometry(geometry);

  FormCreate();
}

TMainFrm::~TMainFrm() {
  worker_->Abort();  // the run uses the state until its end
  SaveWindowState();
  FormDestroy();
}

void TMainFrm::BuildFileMenu() {
  MMFile = MainMenu1->addMenu(tr("&File"));
  MMFile->setObjectName("MMFile");
  MIOpen = MMFile->addAction(tr("&Open"), this, &TMainFrm::MIOpenClick);
  MIOpen->setObjectName("MIOpen");
  MIOpen->setShortcuts(KeysFor(QKeySequence::Open, QKeySequence(Qt::CTRL | Qt::Key_O)));
  recent_menu_ = MMFile->addMenu(tr("&Recent Reports"));
  recent_menu_->setObjectName("MMRecent");
  recent_menu_->menuAction()->setObjectName("MIRecent");
  connect(recent_menu_, &QMenu::aboutToShow, this, &TMainFrm::UpdateRecentMenu);
  MIConvert = MMFile->addAction(tr("&Convert"), this, &TMainFrm::MIConvertClick);
  MIConvert->setObjectName("MIConvert");
  MIConvert->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_R), QKeySequence(Qt::Key_F5)});
  MIConvert->setEnabled(false);
  MIStop = MMFile->addAction(tr("Sto&p"), this, &TMainFrm::MIStopClick);
  MIStop->setObjectName("MIStop");
  MIStop->setShortcut(QKeySequence(Qt::Key_Escape));
  MIStop->setEnabled(false);
  check_ = MMFile->addAction(tr("C&heck..."), this, &TMainFrm::MICheckClick);
  check_->setObjectName("MICheck");
  check_->setEnabled(false);
  load_sheet_ = MMFile->addAction(tr("&Load Sheet..."), this, &TMainFrm::MILoadSheetClick);
  load_sheet_->setObjectName("MILoadSheet");
  load_sheet_->setEnabled(false);
  save_sheet_ = MMFile->addAction(tr("Save Shee&t..."), this, &TMainFrm::MISaveSheetClick);
  save_sheet_->setObjectName("MISaveSheet");
  save_sheet_->setEnabled(false);
  open_script_folder_ =
      MMFile->addAction(tr("Open &Script Folder"), this, &TMainFrm::MIOpenScriptFolderClick);
  open_script_folder_->setObjectName("MIOpenScriptFolder");
  open_script_folder_->setEnabled(false);
  QAction* settings = MMFile->addAction(tr("S&ettings..."), this, &TMainFrm::MISettingsClick);
  settings->setObjectName("MISettings");
  file_separator_ = MMFile->addSeparator();
  file_separator_->setObjectName("MINone1");
  MIExit = MMFile->addAction(tr("E&xit"), this, &TMainFrm::MIExitClick);
  MIExit->setObjectName("MIExit");
  MIExit->setShortcuts(KeysFor(QKeySequence::Quit, QKeySequence(Qt::CTRL | Qt::Key_Q)));
  UpdateRecentMenu();
}

void TMainFrm::BuildEditMenu() {
  QMenu* edit = MainMenu1->addMenu(tr("&Edit"));
  edit->setObjectName("MMEdit");
  copy_ = edit->addAction(tr("&Copy"), this, &TMainFrm::CopySelectedLog);
  copy_->setObjectName("MICopy");
  copy_->setShortcuts(KeysFor(QKeySequence::Copy, QKeySequence(Qt::CTRL | Qt::Key_C)));
  copy_all_ = edit->addAction(tr("Copy &All"), this, &TMainFrm::CopyAllLog);
  copy_all_->setObjectName("MICopyAll");
  select_all_ = edit->addAction(tr("Select A&ll"), this, &TMainFrm::SelectAllLog);
  select_all_->setObjectName("MISelectAll");
  select_all_->setShortcuts(KeysFor(QKeySequence::SelectAll, QKeySequence(Qt::CTRL | Qt::Key_A)));
}

// The Info menu: the views of the last run first (PartsDb, Log), then the views of what the
// program has learned.
void TMainFrm::BuildInfoMenu() {
  MMInfo = MainMenu1->addMenu(tr("&Info"));
  MMInfo->setObjectName("MMInfo");
  MiPartsDb = MMInfo->addAction(tr("&PartsDb"), this, &TMainFrm::MiPartsDbClick);
  MiPartsDb->setObjectName("MiPartsDb");
  MiLog = MMInfo->addAction(tr("&Log"), this, &TMainFrm::MiLogClick);
  MiLog->setObjectName("MiLog");
  libraries_action_ = MMInfo->addAction(tr("Li&braries..."), this, &TMainFrm::MiLibrariesClick);
  libraries_action_->setObjectName("MiLibraries");
  rules_action_ =
      MMInfo->addAction(tr("Library &Rules..."), this, &TMainFrm::MiLibraryRulesClick);
  rules_action_->setObjectName("MiLibraryRules");
  pin_definitions_action_ =
      MMInfo->addAction(tr("Pin &Definitions..."), this, &TMainFrm::MiPinDefinitionsClick);
  pin_definitions_action_->setObjectName("MiPinDefinitions");
  MMInfo->addAction(placement_->toggleViewAction());
}

void TMainFrm::BuildHelpMenu() {
  help_menu_ = MainMenu1->addMenu(tr("&Help"));
  help_menu_->setObjectName("MMHelp");
  QAction* manual = help_menu_->addAction(tr("&Manual"), this, &TMainFrm::MIManualClick);
  manual->setObjectName("MIManual");
  manual->setShortcuts(KeysFor(QKeySequence::HelpContents, QKeySequence(Qt::Key_F1)));
  QAction* about = help_menu_->addAction(tr("&About Skelvane"), this, &TMainFrm::MIAboutClick);
  about->setObjectName("MIAbout");
  about->setMenuRole(QAction::AboutRole);
}

// View: the docks beside the log, shown again once closed.
void TMainFrm::BuildViewMenu() {
  QMenu* view = MainMenu1->addMenu(tr("&View"));
  view->setObjectName("MMView");
  QAction* warnings = warnings_->toggleViewAction();
  warnings->setObjectName("MIWarnings");
  warnings->setText(tr("&Warnings"));
  view->addAction(warnings);
}

void TMainFrm::BuildStatusBar() {
  statusBar()->setObjectName("StatusBar");
  note_ = new ElidedLabel(statusBar());
  note_->setObjectName("StatusNote");
  statusBar()->addWidget(note_, 1);
  run_status_ = std::make_unique<RunStatus>(statusBar());
}

void TMainFrm::FormCreate() {
  InitConversionState(state_, home_);
  state_.MeasureBoard = true;  // for the Placement view and the airwire length
}

void TMainFrm::FormDestroy() { DoneConversionState(state_); }

// The command-line report is chosen once, at the first activation: a report chosen later with
// Open, Recent Reports or a drop stays chosen.
void TMainFrm::FormActivate() {
  if (argument_chosen_) return;
  argument_chosen_ = true;
  if (arguments_.size() != 1) return;
  if (SelectInputFile(state_, *this, arguments_.front())) report_chosen_ = true;
  EnableCommands();
  ReportChosen();
}

void TMainFrm::MIOpenClick() {
  if (Running()) return;
  PrepareOpenDialog();
  const int result = open_dialog_->exec();
  // The dialog's completion popup goes with it, so that it takes no later key.
  if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  if (result != QDialog::Accepted || open_dialog_->selectedFiles().isEmpty()) return;
  const QString chosen = open_dialog_->selectedFiles().constFirst();
  chosen_files_ << chosen;
  SaveLastOpenFolder(QFileInfo(chosen).absolutePath());
  if (SelectInputFile(state_, *this, FileNameFromQString(chosen))) report_chosen_ = true;
  EnableCommands();
  ReportChosen();
}

bool TMainFrm::ChooseReport(const QString& file) {
  if (Running() || !QFileInfo(file).isFile()) return false;
  if (!SelectInputFile(state_, *this, FileNameFromQString(file))) return false;
  chosen_files_ << file;  // the Open dialog offers its place, as for a report chosen there
  report_chosen_ = true;
  EnableCommands();
  ReportChosen();
  return true;
}

// The commands on the report stay enabled once a report was chosen, as Convert does; while a
// run goes on, every command that would touch its state or its files waits disabled, and Stop
// is the one enabled.
void TMainFrm::EnableCommands() {
  const bool running = Running();
  for (QAction* action : {MIConvert, check_, load_sheet_, save_sheet_}) {
    action->setEnabled(report_chosen_ && !running);
  }
  MIStop->setEnabled(running);
  for (QAction* action : {MIOpen, MiPartsDb, MiLog, libraries_action_, pin_definitions_action_}) {
    action->setEnabled(!running);
  }
  recent_menu_->setEnabled(!running && !RecentReports().isEmpty());
  if (running) open_script_folder_->setEnabled(false);
}

void TMainFrm::ReportChosen() {
  if (!state_.InputFileName.empty()) {
    AddRecentReport(QFileInfo(QStringFromFileName(state_.InputFileName)).absoluteFilePath());
  }
  UpdateRecentMenu();
  UpdateTitle();
}

void TMainFrm::UpdateTitle() {
  const QString name = QFileInfo(QStringFromFileName(state_.InputFileName)).fileName();
  setWindowTitle(name.isEmpty() ? tr("Skelvane") : name + tr(" - Skelvane"));
}

void TMainFrm::UpdateRecentMenu() {
  recent_menu_->clear();
  const QStringList files = RecentReports();
  for (int i = 0; i < files.size(); ++i) {
    // &1 to &8: each report can be chosen from the keyboard.
    QString name = QDir::toNativeSeparators(files[i]);
    name.replace(QLatin1Char('&'), QStringLiteral("&&"));  // an '&' of the name is no key
    const QString caption = QStringLiteral("&%1 %2").arg(i + 1).arg(name);
    const QString file = files[i];
    recent_menu_->addAction(caption, this, [this, file] { ChooseRecentReport(file); });
  }
  recent_menu_->setEnabled(!files.isEmpty() && !Running());
}

void TMainFrm::ChooseRecentReport(const QString& file) {
  if (Running()) return;
  if (!ChooseReport(file)) {
    RemoveRecentReport(file);
    ShowNote(tr("The report %1 is no longer there.").arg(QDir::toNativeSeparators(file)));
  }
  UpdateRecentMenu();
}

void TMainFrm::PrepareOpenDialog() {
  const std::string settings = SettingsFileName(state_);
  ShortText ext = ReadIniString(settings, kSettingsSection, "DefaultInputExt");
  if (ext.empty()) ext = "NET";
  QStringList filters =
      NameFilters(ToQString(ReadIniString(settings, kSettingsSection, "InputFilter")));
  // No filter shows every file; an empty list would leave the dialog's last filter in force.
  open_dialog_->setOption(QFileDialog::HideNameFilterDetails, !filters.isEmpty());
  open_dialog_->setNameFilters(filters.isEmpty() ? QStringList{QStringLiteral("*")} : filters);
  open_dialog_->setDefaultSuffix(ToQString(ext.view().substr(0, 3)));
  const QString folder = LastOpenFolder();
  if (!folder.isEmpty() && QFileInfo(folder).isDir()) open_dialog_->setDirectory(folder);
  open_dialog_->selectFile(ToQString(("*." + ext).view().substr(0, 79)));
  open_dialog_->setHistory(PlacesOf(chosen_files_));
}

void TMainFrm::MISettingsClick() {
  SettingsDialog dialog(SettingsFileName(state_), placement_->View(), this);
  if (dialog.exec() == QDialog::Accepted) {
    ShowNote(tr("The settings are saved; the next run uses them."));
  } else {
    placement_->Restore();
  }
}

void TMainFrm::SetProgressDelay(int milliseconds) { run_status_->SetDelay(milliseconds); }

void TMainFrm::ShowNote(const QString& note, bool failure) {
  note_failure_ = failure;
  note_->setStyleSheet(failure ? QStringLiteral("color: #b00000;") : QString());
  note_->SetFullText(note);
}

QString TMainFrm::StatusNote() const { return note_->FullText(); }

void TMainFrm::MIOpenScriptFolderClick() {
  const QFileInfo script(QStringFromFileName(state_.OutputFileName));
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(script.absolutePath()))) {
    ShowNote(
        tr("Could not open the folder %1.").arg(QDir::toNativeSeparators(script.absolutePath())));
  }
}

void TMainFrm::MIExitClick() { close(); }

void TMainFrm::MiPartsDbClick() {
  if (debug_form_ != nullptr && !Running()) debug_form_->ShowParts(state_.PartsDb);
}

void TMainFrm::MiLogClick() {
  if (debug_form_ != nullptr && !Running()) debug_form_->ShowLog();
}

void TMainFrm::MiLibrariesClick() { OpenDatabaseEditor(DatabaseKind::kLibraryMap); }

void TMainFrm::MiLibraryRulesClick() { OpenDatabaseEditor(DatabaseKind::kFamilyRules); }

void TMainFrm::MiPinDefinitionsClick() { OpenDatabaseEditor(DatabaseKind::kPinDefinitions); }

// A run rewrites the databases at its end: an editor open meanwhile would save over its answers,
// or its own edits be lost.
bool TMainFrm::OpenDatabaseEditor(DatabaseKind kind) {
  if (Running()) {
    ShowNote(tr("The databases cannot be edited while a conversion runs."));
    return false;
  }
  DatabaseTable table;
  (void)OpenDatabaseTable(state_, kind, &table);  // a file that cannot be read opens read-only
  DatabaseEditor editor(std::move(table), this);
  QStringList libraries;
  for (const std::string& library : KnownLibraries(state_)) libraries << ToQString(library);
  editor.SetLibraries(libraries);
  // The rules for families are the second table of the libraries.
  if (kind == DatabaseKind::kLibraryMap) {
    editor.SetSecondTable(tr("&Rules for Families..."), [this, &editor, libraries] {
      DatabaseTable rules;
      (void)OpenDatabaseTable(state_, DatabaseKind::kFamilyRules, &rules);
      DatabaseEditor second(std::move(rules), &editor);
      second.SetLibraries(libraries);
      second.exec();
    });
  }
  editor.exec();
  return true;
}

void TMainFrm::MIManualClick() { ShowManual(this); }

void TMainFrm::MIAboutClick() { ShowAbout(this, QStringFromFileName(state_.ExeDir)); }

void TMainFrm::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

// A window closed during a run stops the run first (which may ask whether to keep its
// answers), and closes at its end.
void TMainFrm::closeEvent(QCloseEvent* event) {
  if (Running()) {
    close_after_run_ = true;
    worker_->Stop();
    event->ignore();
    return;
  }
  SaveWindowState();
  QMainWindow::closeEvent(event);
}

void TMainFrm::SaveWindowState() { SaveWindowGeometry(kMainWindowName, saveGeometry()); }

void TMainFrm::dragEnterEvent(QDragEnterEvent* event) {
  // A run keeps its report to the end: nothing is taken while one goes on.
  if (Running()) return;
  const QString file = DroppedFile(event->mimeData());
  if (!file.isEmpty() && QFileInfo(file).isFile()) event->acceptProposedAction();
}

// A dropped report is chosen as File/Open chooses one; anything that is not a file is refused.
void TMainFrm::dropEvent(QDropEvent* event) {
  const QString file = DroppedFile(event->mimeData());
  if (Running() || file.isEmpty()) return;
  if (ChooseReport(file)) {
    event->acceptProposedAction();
  } else {
    ShowNote(tr("Not a report: %1").arg(QDir::toNativeSeparators(file)));
  }
}

}  // namespace skelvane
