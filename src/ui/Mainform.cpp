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

#include "conversion/DatabaseTable.h"
#include "conversion/ResolutionSheet.h"
#include "settings/IniReader.h"
#include "ui/DatabaseEditor.h"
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

  ListBox1 = new QListView(this);
  ListBox1->setObjectName("ListBox1");
  ListBox1->setFrameShape(QFrame::NoFrame);
  log_->ShowIn(ListBox1);
  connect(ListBox1, &QListView::clicked, this, &TMainFrm::ListBox1Click);
  connect(ListBox1, &QListView::doubleClicked, this, &TMainFrm::ListBox1Click);
  setCentralWidget(ListBox1);
  warnings_ = new WarningsDock(this);
  addDockWidget(Qt::BottomDockWidgetArea, warnings_);
  placement_ = new PlacementDock(this);
  addDockWidget(Qt::RightDockWidgetArea, placement_);
  placement_->hide();
  placement_->FollowWarnings(warnings_, &state_.Warnings);

  OpenDialog1 = new QFileDialog(this, tr("Open Source File"));
  OpenDialog1->setObjectName("OpenDialog1");
  OpenDialog1->setFileMode(QFileDialog::ExistingFile);
  OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
  // Qt's own dialog on every desktop: a native one would drop the places chosen before. It has
  // no "open read-only" box to hide, and it lists read-only reports like any other.
  OpenDialog1->setOption(QFileDialog::DontUseNativeDialog);

  MainMenu1 = menuBar();
  MainMenu1->setObjectName("MainMenu1");
  BuildFileMenu();
  BuildEditMenu();
  BuildInfoMenu();
  BuildHelpMenu();
  BuildStatusBar();

  // A plain click still leaves no line selected; a click with Shift or Ctrl selects, so that
  // the lines can be copied (see ListBox1Click).
  ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  ListBox1->viewport()->installEventFilter(this);
  ListBox1->setContextMenuPolicy(Qt::ActionsContextMenu);
  ListBox1->addActions({copy_, copy_all_, select_all_});
  ListBox1->setAccessibleName(tr("Progress log"));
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
  MINone1 = MMFile->addSeparator();
  MINone1->setObjectName("MINone1");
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

void TMainFrm::BuildStatusBar() {
  statusBar()->setObjectName("StatusBar");
  run_status_ = std::make_unique<RunStatus>(statusBar());
}

void TMainFrm::FormCreate() {
  InitConversionState(state_, home_);
  state_.MeasureBoard = true;  // for the Placement view and the airwire length
}

void TMainFrm::FormDestroy() { DoneConversionState(state_); }

// Runs on every activation, so the argument wins over a file chosen with Open as soon as the
// window is activated again.
void TMainFrm::FormActivate() {
  if (arguments_.size() != 1) return;
  if (SelectInputFile(state_, *this, arguments_.front())) EnableReportCommands();
  ReportChosen();
}

void TMainFrm::MIOpenClick() {
  PrepareOpenDialog();
  if (OpenDialog1->exec() != QDialog::Accepted || OpenDialog1->selectedFiles().isEmpty()) return;
  const QString chosen = OpenDialog1->selectedFiles().constFirst();
  chosen_files_ << chosen;
  SaveLastOpenFolder(QFileInfo(chosen).absolutePath());
  if (SelectInputFile(state_, *this, FileNameFromQString(chosen))) EnableReportCommands();
  ReportChosen();
}

bool TMainFrm::ChooseReport(const QString& file) {
  if (!QFileInfo(file).isFile()) return false;
  if (!SelectInputFile(state_, *this, FileNameFromQString(file))) return false;
  chosen_files_ << file;  // the Open dialog offers its place, as for a report chosen there
  EnableReportCommands();
  ReportChosen();
  return true;
}

// Like Convert, the commands on the report stay enabled once a report was chosen.
void TMainFrm::EnableReportCommands() {
  MIConvert->setEnabled(true);
  check_->setEnabled(true);
  load_sheet_->setEnabled(true);
  save_sheet_->setEnabled(true);
}

void TMainFrm::ReportChosen() {
  if (!state_.InputFileName.empty()) {
    AddRecentReport(QFileInfo(QStringFromFileName(state_.InputFileName)).absoluteFilePath());
  }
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
  recent_menu_->setEnabled(!files.isEmpty());
}

void TMainFrm::ChooseRecentReport(const QString& file) {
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
  OpenDialog1->setOption(QFileDialog::HideNameFilterDetails, !filters.isEmpty());
  OpenDialog1->setNameFilters(filters.isEmpty() ? QStringList{QStringLiteral("*")} : filters);
  OpenDialog1->setDefaultSuffix(ToQString(ext.view().substr(0, 3)));
  const QString folder = LastOpenFolder();
  if (!folder.isEmpty() && QFileInfo(folder).isDir()) OpenDialog1->setDirectory(folder);
  OpenDialog1->selectFile(ToQString(("*." + ext).view().substr(0, 79)));
  OpenDialog1->setHistory(PlacesOf(chosen_files_));
}

void TMainFrm::MIConvertClick() {
  open_script_folder_->setEnabled(false);
  run_status_->Start();
  libraries_.clear();
  for (const std::string& library : KnownLibraries(state_)) libraries_ << ToQString(library);
  const RunResult result = RunConversion(state_, *this);
  run_status_->Finish(result);
  open_script_folder_->setEnabled(result == RunResult::kDone);
  warnings_->ShowWarnings(state_.Warnings, state_.InputFileName);
  placement_->ShowRun(state_);
  const qsizetype warnings = static_cast<qsizetype>(state_.Warnings.size());
  if (result == RunResult::kDone) {
    const QFileInfo script(QStringFromFileName(state_.OutputFileName));
    QString note = tr("Script written to %1").arg(QDir::toNativeSeparators(script.absoluteFilePath()));
    if (state_.Board.placed) note += "; " + tr("airwire length %1").arg(state_.Board.airwire_length);
    if (warnings > 0) {
      note += "; " + (warnings == 1 ? tr("1 warning") : tr("%1 warnings").arg(warnings));
    }
    ShowNote(note);
  }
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

void TMainFrm::MIOpenScriptFolderClick() {
  const QFileInfo script(QStringFromFileName(state_.OutputFileName));
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(script.absolutePath()))) {
    ShowNote(
        tr("Could not open the folder %1.").arg(QDir::toNativeSeparators(script.absolutePath())));
  }
}

// A note longer than the window has room for is read in full from the bar's tool tip.
void TMainFrm::ShowNote(const QString& note) {
  statusBar()->showMessage(note);
  statusBar()->setToolTip(note);
}

void TMainFrm::MIExitClick() { close(); }

void TMainFrm::MiPartsDbClick() {
  if (debug_form_ != nullptr) debug_form_->ShowParts(state_.PartsDb);
}

void TMainFrm::MiLogClick() {
  if (debug_form_ != nullptr) debug_form_->ShowLog();
}

void TMainFrm::MiLibrariesClick() { OpenDatabaseEditor(DatabaseKind::kLibraryMap); }

void TMainFrm::MiPinDefinitionsClick() { OpenDatabaseEditor(DatabaseKind::kPinDefinitions); }

// A run rewrites the databases at its end: an editor open meanwhile would save over its answers,
// or its own edits be lost.
bool TMainFrm::OpenDatabaseEditor(DatabaseKind kind) {
  if (run_status_->Running()) {
    ShowNote(tr("The databases cannot be edited while a conversion runs."));
    return false;
  }
  DatabaseTable table;
  (void)OpenDatabaseTable(state_, kind, &table);  // a file that cannot be read opens read-only
  DatabaseEditor editor(std::move(table), this);
  editor.exec();
  return true;
}

// A plain click leaves no line selected, so that the log never shows a stray highlighted line.
// Only a click with Shift or Ctrl, which no one makes by accident, keeps its selection, so that
// lines can be copied with the keyboard and the menus.
void TMainFrm::ListBox1Click() {
  if (click_modifiers_ & (Qt::ShiftModifier | Qt::ControlModifier)) return;
  ListBox1->selectionModel()->clear();
}

void TMainFrm::CopySelectedLog() {
  QModelIndexList rows = ListBox1->selectionModel()->selectedRows();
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

void TMainFrm::SelectAllLog() { ListBox1->selectAll(); }

void TMainFrm::MIManualClick() { ShowManual(this); }

void TMainFrm::MIAboutClick() { ShowAbout(this, QStringFromFileName(state_.ExeDir)); }

void TMainFrm::Log(std::string_view text) {
  if (!log_->Append(text)) {
    log_->RemoveFirst(log_->Count() / 2);
    (void)log_->Append(text);
  }
  ScheduleShowEnd();
  run_status_->Tick();
}

// The debug lines come by the million on a big board: only every 256th looks at the clock.
void TMainFrm::DebugLog(std::string_view text) {
  if (debug_form_ != nullptr) debug_form_->DebugLog(text);
  if ((++tick_count_ & 0xFF) == 0) run_status_->Tick();
}

void TMainFrm::FileProblem(std::string_view path, std::string_view reason) {
  ShowNote(ToQString(path) + QStringLiteral(": ") + ToQString(reason));
}

void TMainFrm::ClearDebug() {
  if (debug_form_ != nullptr) debug_form_->ClearDebug();
}

// The input box shows the context of its question and, when it asks again, why; a library
// answer is completed from the libraries known, and the box says what an answer is kept as.
AskResult TMainFrm::Ask(const Question& question, ShortText* answer) {
  constexpr std::size_t kNoteWidth = 80;
  InputBoxHelp help;
  help.note = ToQString(ContextNote(question.context, kNoteWidth));
  switch (question.kind()) {
    case QuestionKind::kLibrary:
      help.completions = libraries_;
      break;
    case QuestionKind::kPin:
      break;
    case QuestionKind::kConfirm: {
      // A library the catalogue lacks: Yes keeps it, No asks for the library again.
      QMessageBox::StandardButton button =
          QMessageBox::question(this, ToQString(question.caption), ToQString(question.prompt),
                                QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
      *answer = button == QMessageBox::Yes ? "Yes" : "No";
      return AskResult::kAnswered;
    }
  }
  if (question.AskedAgain()) help.refusal = ToQString(question.refusal);
  help.stored = [&question](const QString& typed) {
    return ToQString(StoredNote(question.context, FromQString(typed), question.long_names));
  };
  QString text;
  InputBoxResult result =
      InputBox(this, ToQString(question.caption), ToQString(question.prompt), &text, help);
  *answer = FromQString(text);
  return result == InputBoxResult::kStop ? AskResult::kStopped : AskResult::kAnswered;
}

void TMainFrm::Answered(const Question& question, const ShortText& stored) {
  switch (question.kind()) {
    case QuestionKind::kLibrary:
      if (!libraries_.contains(ToQString(stored))) libraries_ << ToQString(stored);
      break;
    case QuestionKind::kPin:
    case QuestionKind::kConfirm:
      break;
  }
}

bool TMainFrm::CheckReport(ConversionState* check, std::vector<SheetRow>* rows) {
  InitConversionState(*check, home_);
  check->InputFileName = state_.InputFileName;
  check->OutputOverride = state_.OutputOverride;
  check->MeasureBoard = true;
  std::string failure;
  if (CheckConversion(*check, rows, &failure)) {
    placement_->ShowRun(*check);  // the board before anything is written
    return true;
  }
  ShowNote(ToQString(failure));
  return false;
}

bool TMainFrm::OpenSheet(const QString& answers_file) {
  ConversionState check;
  std::vector<SheetRow> rows;
  if (!CheckReport(&check, &rows)) return false;
  QStringList libraries;
  for (const std::string& library : KnownLibraries(check)) libraries << ToQString(library);
  SheetDialog dialog(check, std::move(rows), libraries, this);
  if (!answers_file.isEmpty()) dialog.LoadSheetFrom(answers_file);
  if (dialog.exec() == QDialog::Accepted) ShowNote(tr("The answers of the sheet are saved."));
  DoneConversionState(check);
  return true;
}

void TMainFrm::MICheckClick() { OpenSheet(); }

void TMainFrm::MILoadSheetClick() {
  const QString file = QFileDialog::getOpenFileName(
      this, tr("Load Sheet"), QString(), tr("Resolution sheets (*.tsv *.txt);;All files (*)"),
      nullptr, QFileDialog::DontUseNativeDialog);
  if (!file.isEmpty()) OpenSheet(file);
}

void TMainFrm::MISaveSheetClick() {
  ConversionState check;
  std::vector<SheetRow> rows;
  if (!CheckReport(&check, &rows)) return;
  DoneConversionState(check);
  const QString file = QFileDialog::getSaveFileName(
      this, tr("Save Sheet"), QString(), tr("Resolution sheets (*.tsv *.txt);;All files (*)"),
      nullptr, QFileDialog::DontUseNativeDialog);
  if (file.isEmpty()) return;
  if (!WriteSheetFile(FileNameFromQString(file), rows)) {
    ShowNote(tr("Could not write %1.").arg(QDir::toNativeSeparators(file)));
  }
}

void TMainFrm::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void TMainFrm::closeEvent(QCloseEvent* event) {
  SaveWindowState();
  QMainWindow::closeEvent(event);
}

void TMainFrm::SaveWindowState() { SaveWindowGeometry(kMainWindowName, saveGeometry()); }

void TMainFrm::dragEnterEvent(QDragEnterEvent* event) {
  // A run keeps its report to the end: nothing is taken while one goes on.
  if (run_status_->Running()) return;
  const QString file = DroppedFile(event->mimeData());
  if (!file.isEmpty() && QFileInfo(file).isFile()) event->acceptProposedAction();
}

// A dropped report is chosen as File/Open chooses one; anything that is not a file is refused.
void TMainFrm::dropEvent(QDropEvent* event) {
  const QString file = DroppedFile(event->mimeData());
  if (run_status_->Running() || file.isEmpty()) return;
  if (ChooseReport(file)) {
    event->acceptProposedAction();
  } else {
    ShowNote(tr("Not a report: %1").arg(QDir::toNativeSeparators(file)));
  }
}

// Notes the keys held at a press on the log, for ListBox1Click, and keeps a plain drag over the
// log from selecting lines: only Shift or Ctrl selects with the mouse.
bool TMainFrm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ListBox1->viewport()) {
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
            if (!(click_modifiers_ & kSelecting)) ListBox1->selectionModel()->clear();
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
    ListBox1->scrollToBottom();
    ListBox1->selectionModel()->clear();
  });
}

}  // namespace skelvane
