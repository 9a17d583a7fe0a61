// The main window's part of a conversion: Convert and Stop, the run's lines, its questions and
// the keep-the-answers question, what the window says at the end of a run, and the sheet
// commands, which run a check of the chosen report.
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/Conversion.h"
#include "conversion/HomeFiles.h"
#include "conversion/ResolutionSheet.h"
#include "ui/Debugfrm.h"
#include "ui/InputBox.h"
#include "ui/LineListModel.h"
#include "ui/Mainform.h"
#include "ui/PlacementDock.h"
#include "ui/PlacementView.h"
#include "ui/RunStatus.h"
#include "ui/SheetDialog.h"
#include "ui/TextBridge.h"
#include "ui/WarningsDock.h"

namespace skelvane {

namespace {

// Puts the texts on one line for a note, in their given order: "a" and "b" become "a; b", and an
// empty list becomes an empty string.
QString Joined(const std::vector<std::string>& texts) {
  QStringList joined;
  for (const std::string& text : texts) joined << ToQString(text);
  return joined.join(QStringLiteral("; "));
}

}  // namespace

bool TMainFrm::Running() const { return worker_->Running(); }

// Does nothing while a run goes on or before a report was chosen. What the window needs from
// state_, the known libraries and the report's name, is read before worker_->Start, because from
// then on the run works on that same state_. The window reads its results again in ShowRunEnd.
void TMainFrm::MIConvertClick() {
  if (Running() || !report_chosen_) return;
  libraries_.clear();
  for (const std::string& library : KnownLibraries(state_)) libraries_ << ToQString(library);
  // The end of the run quotes the newest entry of this list, so one left from an earlier run would
  // be given as the reason for this one.
  problems_.clear();
  warnings_->ShowWarnings({}, state_.InputFileName);
  ShowNote(QString());
  run_status_->Start();
  worker_->Start(&state_, debug_form_ != nullptr, home_);
  EnableCommands();
}

// Only asks the worker to stop and returns at once. The end arrives later through RunFinished,
// where ShowRunEnd replaces the "Stopping..." note.
void TMainFrm::MIStopClick() {
  if (!Running()) return;
  worker_->Stop();
  ShowNote(tr("Stopping..."));
}

// Handles a batch of the run's lines in the order they came, gathering neighbouring debug lines
// into one call. Debug a, debug b, log c, debug d becomes DebugLines(a, b), Log(c), DebugLines(d).
void TMainFrm::RunLines(const std::vector<RunLine>& lines) {
  std::vector<std::string_view> debug;  // consecutive debug lines, handed over at once
  auto flush_debug = [this, &debug] {
    // Without a debug window the gathered lines are dropped, but the list is still emptied.
    if (!debug.empty() && debug_form_ != nullptr) debug_form_->DebugLines(debug);
    debug.clear();
  };
  for (const RunLine& line : lines) {
    // Hands over the waiting debug lines before any other kind is handled. Otherwise lines written
    // before a kClearDebug would reach the debug window after it was cleared, and so survive it.
    if (line.kind != RunLine::Kind::kDebug) flush_debug();
    switch (line.kind) {
      case RunLine::Kind::kLog:
        Log(line.text);
        break;
      case RunLine::Kind::kDebug:
        debug.push_back(line.text);
        break;
      case RunLine::Kind::kClearDebug:
        ClearDebug();
        break;
      case RunLine::Kind::kFileProblem:
        FileProblem(line.text, line.reason);
        break;
      case RunLine::Kind::kNote:
        Note(line.text);
        break;
    }
  }
  // A batch may end in debug lines, which no later line would flush. They are views of text that
  // belongs to the batch, so they cannot wait for the next call.
  flush_debug();
}

// The box blocks until the user answers, so the run status is set to waiting for just that time.
AskResult TMainFrm::AskOnWindow(const Question& question, Place place, ShortText* answer) {
  run_status_->SetWaiting(true);
  const AskResult result = AskInBox(question, place, answer);
  run_status_->SetWaiting(false);
  return result;
}

void TMainFrm::AnsweredOnWindow(const Question& question, const ShortText& stored) {
  Answered(question, stored);
}

bool TMainFrm::KeepAnswersOnWindow(std::int32_t answers) {
  run_status_->SetWaiting(true);
  const bool keep = KeepAnswers(answers);
  run_status_->SetWaiting(false);
  return keep;
}

// Closing comes last, so that a window closed during the run has shown and logged its end first.
void TMainFrm::RunFinished(RunResult result) {
  run_status_->Finish(result);
  ShowRunEnd(result);
  EnableCommands();
  if (close_after_run_) close();
}

// The warnings and the board are shown whatever the result, since a stopped or failed run may have
// left some in state_. After that each result sets its own note, which also takes the place of
// "Stopping...".
void TMainFrm::ShowRunEnd(RunResult result) {
  open_script_folder_->setEnabled(result == RunResult::kDone);
  warnings_->ShowWarnings(state_.Warnings, state_.InputFileName);
  ShowPlacement(state_);
  // The list of warnings takes a third of the window at most: the log stays readable.
  if (warnings_->isVisible() && !warnings_->isFloating()) {
    resizeDocks({warnings_}, {std::max(height() / 3, 4 * log_->LineHeight())}, Qt::Vertical);
  }
  const QString not_saved = Joined(state_.NotSaved);
  switch (result) {
    case RunResult::kDone: {
      const QFileInfo script(QStringFromFileName(state_.OutputFileName));
      const QString where = QDir::toNativeSeparators(script.absoluteFilePath());
      // The script exists in this case, so the result is still kDone. The note is a failure all
      // the same, and the break below skips the ordinary success note.
      if (state_.DatabasesNotSaved) {
        const QString note =
            tr("Script written, but the answers were not saved: %1").arg(not_saved);
        ShowNote(note, /*failure=*/true);
        Log(FromQString(tr("The answers were not saved: %1").arg(not_saved)));
        if (!failure_shown_) {
          failure_shown_ = true;
          QMessageBox::warning(this, tr("Answers not saved"),
                               tr("The script was written to %1, but the answers given were not "
                                  "saved, so the next conversion asks them again.\n\n%2")
                                   .arg(where, not_saved));
        }
        break;
      }
      // The note grows by the parts that apply, as in "Script written to P; airwire length 120; 2
      // warnings". An unplaced board or a run without warnings leaves its part out.
      QString note = tr("Script written to %1").arg(where);
      if (state_.Board.placed) {
        note += "; " + tr("airwire length %1").arg(state_.Board.airwire_length);
      }
      const qsizetype warnings = static_cast<qsizetype>(state_.Warnings.size());
      if (warnings > 0) {
        note += "; " + (warnings == 1 ? tr("1 warning") : tr("%1 warnings").arg(warnings));
      }
      ShowNote(note);
      break;
    }
    case RunResult::kStopped:
      // The cases are tried in order of what matters to the user: answers lost, answers kept, a
      // file problem, nothing written. A stop that kept answers is therefore told as such even
      // when a file problem occurred too.
      if (state_.KeepStopped && state_.DatabasesNotSaved) {
        ShowNote(tr("Stopped, and the answers were not saved: %1").arg(not_saved), true);
        Log(FromQString(tr("The answers were not saved: %1").arg(not_saved)));
      } else if (state_.KeepStopped) {
        // The text for one answer has no %1, so arg is applied to the other text only.
        ShowNote(state_.AnswersTaken == 1
                     ? tr("Stopped: the 1 answer given is kept; no script was written.")
                     : tr("Stopped: the %1 answers given are kept; no script was written.")
                           .arg(state_.AnswersTaken));
      } else if (!problems_.isEmpty()) {
        ShowNote(tr("Conversion stopped: %1").arg(problems_.constLast()), true);
      } else {
        ShowNote(tr("Stopped: nothing was written."));
      }
      break;
    case RunResult::kFailed: {
      // Takes the last line of the log as the reason, so nothing may be logged between the run's
      // own last line and this point. The count is tested first because an empty log has no last
      // line.
      QString why = log_->Count() > 0 ? ToQString(log_->Line(log_->Count() - 1)) : QString();
      if (!problems_.isEmpty()) why += QStringLiteral(": ") + problems_.constLast();
      ShowNote(tr("Conversion failed: %1").arg(why), true);
      break;
    }
  }
}

void TMainFrm::Log(std::string_view text) {
  if (!log_->Append(text)) {
    // A refused line is appended again once the older half is gone. With 1,000,000 lines held,
    // 500,000 stay and the new one follows them, so the costly removal comes once in many lines
    // rather than at each one.
    log_->RemoveFirst(log_->Count() / 2);
    (void)log_->Append(text);
  }
  ScheduleShowEnd();
}

void TMainFrm::DebugLog(std::string_view text) {
  if (debug_form_ != nullptr) debug_form_->DebugLog(text);
}

// The path and the reason stand in the log, below the line that names the file, and in the
// status bar until the next note.
void TMainFrm::FileProblem(std::string_view path, std::string_view reason) {
  const QString problem = ToQString(path) + QStringLiteral(": ") + ToQString(reason);
  // Kept beside the log because the next note overwrites the status bar, while ShowRunEnd still
  // needs the problem for its own note.
  problems_ << problem;
  Log(FromQString(problem));
  ShowNote(problem, /*failure=*/true);
}

// Worded as batch mode words its notes, so that the log tells them from the run's own lines.
void TMainFrm::Note(std::string_view text) {
  Log("note: " + std::string(text));
  ShowNote(ToQString(text));
}

void TMainFrm::ClearDebug() {
  if (debug_form_ != nullptr) debug_form_->ClearDebug();
}

// The input box shows the context of its question and, when it asks again, why; a library
// answer is completed from the libraries known, and the box says what an answer is kept as.
AskResult TMainFrm::Ask(const Question& question, ShortText* answer) {
  return AskInBox(question, Place{}, answer);
}

// Prepares the help by the kind of question, then opens the input box; a confirm question returns
// early with a box of its own. The answer is written even when the user stops, so callers must
// look at the result before using it.
AskResult TMainFrm::AskInBox(const Question& question, Place place, ShortText* answer) {
  constexpr std::size_t kNoteWidth = 80;
  InputBoxHelp help;
  help.note = ToQString(ContextNote(question.context, kNoteWidth));
  switch (question.kind()) {
    case QuestionKind::kLibrary:
      // The libraries the catalogue lists the package under come first.
      for (const std::string& choice : question.context.choices) {
        help.completions << ToQString(choice);
      }
      // Adds the known libraries behind the catalogue's, skipping those already listed: choices A,
      // B and libraries B, C are offered as A, B, C.
      for (const QString& library : libraries_) {
        if (!help.completions.contains(library)) help.completions << library;
      }
      help.family_pattern = ToQString(question.context.family_pattern);
      break;
    case QuestionKind::kPin:
      // A library question tells its place in its context; a pin question's is found by the run.
      if (place.count > 0) {
        // Place 2 of 9 gives "2 of 9: " before the context's note, or just "2 of 9" when there is
        // no note.
        const QString at = tr("%1 of %2").arg(place.number).arg(place.count);
        help.note = help.note.isEmpty() ? at : at + QStringLiteral(": ") + help.note;
      }
      break;
    // Enter and Escape both give No here, and this kind never returns kStopped.
    case QuestionKind::kConfirm: {
      // A library the catalogue lacks: Yes keeps it, No asks for the library again.
      QMessageBox::StandardButton button =
          QMessageBox::question(this, ToQString(question.caption), ToQString(question.prompt),
                                QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
      *answer = button == QMessageBox::Yes ? "Yes" : "No";
      return AskResult::kAnswered;
    }
  }
  if (question.AskedAgain()) {
    // Both texts go into one arg call, which fills the places in a single pass. With two chained
    // calls, a typed "%2" would itself be replaced by the reason.
    help.refusal = question.text.empty()
                       ? tr("Not taken: %1.").arg(ToQString(question.refusal))
                       : tr("\"%1\" not taken: %2.")
                             .arg(ToQString(question.text), ToQString(question.refusal));
  }
  // Holds the question by reference, which is sound only because the box is done with it before
  // this method returns.
  help.stored = [&question](const QString& typed) {
    return ToQString(StoredNote(question.context, FromQString(typed), question.long_names));
  };
  QString text;
  QString apply_to;
  // The pointer is set only for a question that takes this second answer. It points at a local
  // string, which is copied back to the question after the box closes.
  if (question.apply_to != nullptr) help.apply_to = &apply_to;
  InputBoxResult result =
      InputBox(this, ToQString(question.caption), ToQString(question.prompt), &text, help);
  *answer = FromQString(text);
  if (question.apply_to != nullptr) *question.apply_to = FromQString(apply_to);
  // Only kStop ends the run; any other way out of the box counts as an answer, with the text as it
  // stood.
  return result == InputBoxResult::kStop ? AskResult::kStopped : AskResult::kAnswered;
}

void TMainFrm::Answered(const Question& question, const ShortText& stored) {
  switch (question.kind()) {
    case QuestionKind::kLibrary:
      // New libraries go to the end, each once, so later questions of the run offer them after
      // those already known. The next Convert builds the list afresh.
      if (!libraries_.contains(ToQString(stored))) libraries_ << ToQString(stored);
      break;
    case QuestionKind::kPin:
    case QuestionKind::kConfirm:
      break;
  }
}

// Minutes of typing are worth more than a click: Keep is the default, and Escape keeps too.
bool TMainFrm::KeepAnswers(std::int32_t answers) {
  QMessageBox box(QMessageBox::Question, tr("Conversion stopped"),
                  answers == 1 ? tr("Keep the 1 answer given so far?")
                               : tr("Keep the %1 answers given so far?").arg(answers),
                  QMessageBox::NoButton, this);
  box.setObjectName("KeepAnswersBox");
  box.setInformativeText(
      tr("Keep saves them, so that the next conversion does not ask them "
         "again. No script is written either way."));
  QPushButton* keep = box.addButton(tr("&Keep"), QMessageBox::AcceptRole);
  QPushButton* discard = box.addButton(tr("&Discard"), QMessageBox::DestructiveRole);
  box.setDefaultButton(keep);
  box.setEscapeButton(keep);
  box.exec();
  // Compares with Discard rather than Keep, so that any ending other than a click on Discard keeps
  // the answers.
  return box.clickedButton() != discard;
}

void TMainFrm::ShowPlacement(const ConversionState& run) {
  // ShowRun stands first in the condition because it must be called in every case: a maximized,
  // full-screen or floating layout skips only the resizing below, not the new board.
  if (!placement_->ShowRun(run) || isMaximized() || isFullScreen() || placement_->isFloating()) {
    return;
  }
  const int wanted = placement_->View()->sizeHint().width();
  const QScreen* shown_on = screen();
  // With the screen's right edge at 1919, x 700 and width 1000, the room is 219. If the view wants
  // 700, the window grows by 219 to 1219 and the dock gets 609, half of it. A window reaching past
  // the edge has negative room, which the clamp turns into no growth.
  const int room = shown_on != nullptr ? shown_on->availableGeometry().right() - x() - width() : 0;
  const int grow = std::clamp(room, 0, wanted);
  resize(width() + grow, height());
  // Where the screen has too little room, the dock takes up to half of the window.
  resizeDocks({placement_}, {std::min(wanted, std::max(grow, width() / 2))}, Qt::Horizontal);
}

// Works on a state of its own, taking only the report's name and the output override from state_,
// so a check leaves the last run's results alone. After a true return the caller must end the
// state with DoneConversionState.
bool TMainFrm::CheckReport(ConversionState* check, std::vector<SheetRow>* rows) {
  InitConversionState(*check, home_);
  check->InputFileName = state_.InputFileName;
  check->OutputOverride = state_.OutputOverride;
  check->MeasureBoard = true;
  std::string failure;
  if (CheckConversion(*check, rows, &failure)) {
    ShowPlacement(*check);  // the board before anything is written
    return true;
  }
  ShowNote(ToQString(failure), /*failure=*/true);
  return false;
}

// Returns true once the report was checked, even if the user then cancels the dialog; only an
// accepted dialog changes the note. The checked state must last through exec, since the dialog was
// built on it, and is ended afterwards.
bool TMainFrm::OpenSheet(const QString& answers_file) {
  if (Running()) return false;
  ConversionState check;
  std::vector<SheetRow> rows;
  if (!CheckReport(&check, &rows)) return false;
  QStringList libraries;
  for (const std::string& library : KnownLibraries(check)) libraries << ToQString(library);
  SheetDialog dialog(check, std::move(rows), libraries, this);
  if (!answers_file.isEmpty()) dialog.LoadSheetFrom(answers_file);
  if (dialog.exec() == QDialog::Accepted) ShowNote(dialog.SavedNote());
  DoneConversionState(check);
  return true;
}

void TMainFrm::MICheckClick() { OpenSheet(); }

void TMainFrm::MILoadSheetClick() {
  const QString file = QFileDialog::getOpenFileName(
      this, tr("Load Sheet"), QString(), tr("Resolution sheets (*.tsv *.txt);;All files (*)"),
      nullptr, QFileDialog::DontUseNativeDialog);
  // An empty name means the file dialog was cancelled. OpenSheet itself refuses while a run goes
  // on.
  if (!file.isEmpty()) OpenSheet(file);
}

void TMainFrm::MISaveSheetClick() {
  if (Running()) return;
  ConversionState check;
  std::vector<SheetRow> rows;
  // The check comes before the file dialog, so that no name is asked for when there is no sheet to
  // write.
  if (!CheckReport(&check, &rows)) return;
  // The state can end here because writing the sheet needs only the rows.
  DoneConversionState(check);
  const QString file = QFileDialog::getSaveFileName(
      this, tr("Save Sheet"), QString(), tr("Resolution sheets (*.tsv *.txt);;All files (*)"),
      nullptr, QFileDialog::DontUseNativeDialog);
  if (file.isEmpty()) return;
  if (!WriteSheetFile(FileNameFromQString(file), rows)) {
    ShowNote(tr("Could not write %1.").arg(QDir::toNativeSeparators(file)), true);
  }
}

}  // namespace skelvane
