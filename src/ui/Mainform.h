// The main window: the menu of commands, the progress log of the conversion, and the prompts
// through which the conversion asks the user. It owns the conversion state for its whole life.
#pragma once

#include <QMainWindow>
#include <QStringList>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/Conversion.h"
#include "conversion/ConversionState.h"
#include "conversion/DatabaseTable.h"
#include "conversion/Questions.h"
#include "conversion/UserServices.h"
#include "ui/ConversionWorker.h"

class QAction;
class QCloseEvent;
class QDragEnterEvent;
class QDropEvent;
class QEvent;
class QFileDialog;
class QListView;
class QMenu;
class QMenuBar;

namespace skelvane {

class ElidedLabel;
class LineListModel;
class PlacementDock;
class RunStatus;
struct SheetRow;
class TDebugForm;
class WarningsDock;

// The window's services answer the calls of the window's own commands (the "Input File : " line
// of a choice); a conversion runs beside the window on a worker thread (ConversionWorker), whose
// calls come back here as RunFront.
class TMainFrm : public QMainWindow, public UserServices, public RunFront {
  Q_OBJECT

 public:
  // The log holds this many lines before it drops its older half: a window left open over
  // thousands of conversions still shows the last ones, in some tens of megabytes.
  static constexpr int kLogCapacity = 1'000'000;

  // arguments are the command-line arguments after the program's name (Qt's own taken out).
  // The settings file and the databases lie in home, or beside the executable when home is
  // empty. capacity is the number of lines the log holds.
  explicit TMainFrm(std::vector<std::string> arguments, std::string home = {},
                    int capacity = kLogCapacity, QWidget* parent = nullptr);
  ~TMainFrm() override;

  // The debug window that DebugLog, ClearDebug and the Info commands use; not owned. Until one
  // is attached the debug lines go nowhere.
  void AttachDebugForm(TDebugForm* debug_form) { debug_form_ = debug_form; }

  void Log(std::string_view text) override;
  void DebugLog(std::string_view text) override;
  void ClearDebug() override;
  // Shows the path and the system's reason in the status bar and the log, never in a box per
  // line.
  void FileProblem(std::string_view path, std::string_view reason) override;
  // A note of the run ("waiting for HOME, locked by another run") in the log, as "note: TEXT",
  // and in the status bar until the next note.
  void Note(std::string_view text) override;
  // The input box, with the question's context and what the answer will be kept as.
  [[nodiscard]] AskResult Ask(const Question& question, ShortText* answer) override;
  // The same, with where the question stands among those of its kind ("2 of 9").
  [[nodiscard]] AskResult AskInBox(const Question& question, Place place, ShortText* answer);
  // A library answer taken is offered as completion of the later library questions.
  void Answered(const Question& question, const ShortText& stored) override;
  // "Keep the N answers given so far?", with Keep the default.
  bool KeepAnswers(std::int32_t answers) override;

  // The window's events and commands.
  void FormCreate();
  void FormActivate();
  void FormDestroy();
  void MIOpenClick();
  void MIConvertClick();
  void MIExitClick();
  void MiPartsDbClick();
  void MiLogClick();
  void ListBox1Click();

  // Commands added beside those the window has always had.
  // File/Stop (and Escape): stops the run that goes on, within a few lines or at its question.
  void MIStopClick();
  void MIOpenScriptFolderClick();
  void CopySelectedLog();
  void CopyAllLog();
  void SelectAllLog();
  // Info/Libraries and Info/Pin Definitions: the databases of the home as tables to edit.
  void MiLibrariesClick();
  // The rules for families of packages (SKELVANE.rules), the second table of the libraries.
  void MiLibraryRulesClick();
  void MiPinDefinitionsClick();
  void MISettingsClick();
  // Opens the editor of a database and returns when it is closed; false, with a note in the
  // status bar, while a conversion runs.
  bool OpenDatabaseEditor(DatabaseKind kind);
  void MIManualClick();
  void MIAboutClick();
  // The resolution sheet of the chosen report: File/Check opens it, File/Load Sheet opens it
  // with the answers of a sheet file, File/Save Sheet writes it to a file.
  void MICheckClick();
  void MILoadSheetClick();
  void MISaveSheetClick();
  // File/Check and File/Load Sheet, with the answers of answers_file when it is not empty.
  // Returns false when the report could not be checked.
  bool OpenSheet(const QString& answers_file = {});

  // Shows a note in the status bar, such as where the settings came from, until the next note;
  // a failure in red. A note longer than the bar has room for is elided, and whole in its tool
  // tip.
  void ShowNote(const QString& note, bool failure = false);
  QString StatusNote() const;
  bool NoteIsFailure() const { return note_failure_; }

  // Chooses file as the report, as File/Open does: logs "Input File : " + file and enables
  // Convert when it is a regular file. Returns false, and changes nothing, when it is not.
  bool ChooseReport(const QString& file);

  // How long a run goes before the status bar shows that it is busy. A run on a small board
  // ends before then and shows no bar at all.
  void SetProgressDelay(int milliseconds);
  // True from Convert until the run's end has been shown.
  bool Running() const;

  const ConversionState& State() const { return state_; }
  const LineListModel& LogLines() const { return *log_; }
  WarningsDock& Warnings() const { return *warnings_; }
  PlacementDock& Placement() const { return *placement_; }

  // RunFront: the calls of the run, on the window's thread.
  void RunLines(const std::vector<RunLine>& lines) override;
  AskResult AskOnWindow(const Question& question, Place place, ShortText* answer) override;
  void AnsweredOnWindow(const Question& question, const ShortText& stored) override;
  bool KeepAnswersOnWindow(std::int32_t answers) override;
  void RunFinished(RunResult result) override;

 protected:
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildFileMenu();
  void BuildEditMenu();
  void BuildViewMenu();
  void BuildInfoMenu();
  void BuildHelpMenu();
  void BuildStatusBar();
  // Fills File/Recent reports from the window's settings.
  void UpdateRecentMenu();
  void ChooseRecentReport(const QString& file);
  // After a report was chosen (or the choice cleared): the title, the recent reports.
  void ReportChosen();
  void UpdateTitle();
  void SaveWindowState();
  // Sets the Open dialog's filter, default extension and initial name from the settings, and
  // offers the places of the files chosen before.
  void PrepareOpenDialog();
  // Shows the end of the log with nothing selected, once the event loop has its turn: the
  // view then lays out its lines once for a whole burst of Log calls, not once per line.
  void ScheduleShowEnd();
  // Checks the chosen report into *check and *rows; on failure shows why and returns false.
  bool CheckReport(ConversionState* check, std::vector<SheetRow>* rows);
  // Enables the commands that a chosen report and a run that goes on (or not) allow.
  void EnableCommands();
  // What the status bar and the log say at the end of a run.
  void ShowRunEnd(RunResult result);
  // Shows the board of run in the Placement dock; when that opens the dock, the window widens
  // for it where the screen has room, so that the log keeps its width.
  void ShowPlacement(const ConversionState& run);

  std::vector<std::string> arguments_;
  std::string home_;
  ConversionState state_;
  PlacementDock* placement_ = nullptr;
  TDebugForm* debug_form_ = nullptr;
  LineListModel* log_;
  bool show_end_pending_ = false;
  bool argument_chosen_ = false;  // the command-line report is chosen once, at the first activation
  bool report_chosen_ = false;    // a report was chosen once: the commands on it stay enabled
  QStringList chosen_files_;  // every file chosen with Open, in order
  Qt::KeyboardModifiers click_modifiers_;  // of the last press on the log
  std::unique_ptr<RunStatus> run_status_;
  ConversionWorker* worker_;
  bool close_after_run_ = false;  // the window was closed during a run: it closes at its end
  QStringList libraries_;     // offered as library answers: the map's, then those of this run
  // The files a run could not read or write, with the system's reasons ("PATH: REASON").
  QStringList problems_;
  bool failure_shown_ = false;  // the box about answers not saved was shown once
  bool note_failure_ = false;
  WarningsDock* warnings_;
  ElidedLabel* note_;

  // The controls, with the design's names as their object names.
  QMenuBar* MainMenu1;
  QMenu* MMFile;
  QAction* MIOpen;
  QAction* MIConvert;
  QAction* MIStop;
  QAction* file_separator_;  // MINone1
  QAction* MIExit;
  QMenu* MMInfo;
  QAction* MiPartsDb;
  QAction* MiLog;
  QListView* log_list_;        // ListBox1
  QFileDialog* open_dialog_;   // OpenDialog1

  QMenu* recent_menu_;
  QAction* open_script_folder_;
  QAction* check_;
  QAction* load_sheet_;
  QAction* save_sheet_;
  QAction* copy_;
  QAction* copy_all_;
  QAction* select_all_;
  QMenu* help_menu_;
  QAction* libraries_action_;
  QAction* rules_action_;
  QAction* pin_definitions_action_;
};

}  // namespace skelvane
