// The resolution sheet in the window (counts, filter, answers typed or taken from the
// suggestions, Save into the databases, Cancel, the sheet file) and the input box's context.
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStringListModel>
#include <QTableView>
#include <QTest>
#include <string>
#include <vector>

#include "conversion/HomeFiles.h"
#include "conversion/ResolutionSheet.h"
#include "ui/LineListModel.h"
#include "ui/Mainform.h"
#include "ui/SheetDialog.h"
#include "ui/SheetModel.h"
#include "support/FileSystem.h"
#include "ui/UiTestSupport.h"

using skelvane::SheetDialog;
using skelvane::SheetModel;
using skelvane::SheetRow;
using skelvane::TMainFrm;
using namespace skelvane::testing;

namespace {

// Two packages the map lacks (sot23 with a suggestion, SO8 without) and a named pin to ask.
class SheetHome : public ConversionHome {
 public:
  // The sheet asks SO8 first, then SOT23, then the pin OUT of U1, and the tests address these as
  // rows 0, 1 and 2. The wire list gives U1's pin a name but no number, which makes it a question,
  // while Q1's pin has the number 2.
  SheetHome() {
    // The map knows only SOT-23, with a hyphen. The report's sot23 therefore still has to be
    // asked, but gets TRANS as its suggestion.
    WriteFile(dir.File("SKELVANE.ldf"), CrLf({Padded("SOT-23", 20) + "TRANS"}));
    report = Report("BOARD.NET", {"<<< COMPONENT LIST >>>", ComponentLine("LM358", "U1", "SO8"),
                                  ComponentLine("BC547", "Q1", "sot23"),
                                  ComponentLine("LM358", "U2", "SO8"), "", "<<< WIRE LIST >>>",
                                  "[00001] A", PinLine("U1", "", "OUT"), PinLine("Q1", "2", "B")});
  }

  // Both files are read from disk on each call, so a text taken before a step can be compared with
  // one taken after it.
  std::string LibraryMap() const { return ReadFile(dir.File("SKELVANE.ldf")); }
  std::string PinDefinitions() const { return ReadFile(dir.File("SKELVANE.pdf")); }

  std::string report;
};

QTableView* ViewOf(SheetDialog* dialog) { return dialog->findChild<QTableView*>("SheetView"); }

QString Counts(SheetDialog* dialog) { return dialog->findChild<QLabel*>("SheetCounts")->text(); }

QPushButton* SaveButton(SheetDialog* dialog) {
  return dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save);
}

// Sets the answer of the row shown at view row `row`, as an edit in the view does.
void SetAnswer(SheetDialog* dialog, int row, const QString& answer) {
  // The row goes through the view's own model, so it counts the rows as filtered and sorted at
  // that moment. A failing QVERIFY here leaves only this helper, and the calling test goes on.
  QAbstractItemModel* model = ViewOf(dialog)->model();
  QVERIFY(model->setData(model->index(row, SheetModel::kAnswer), answer));
}

// Reads the dialog's model and not the view's, so the order is that of the questions whatever the
// filter or sorting.
std::vector<std::string> Answers(const SheetDialog& dialog) {
  std::vector<std::string> answers;
  for (const SheetRow& row : dialog.Model().Rows()) answers.push_back(row.answer);
  return answers;
}

// Needs a log with at least one line.
QString LastLine(const TMainFrm& form) {
  return Q(std::string(form.LogLines().Line(form.LogLines().Count() - 1)));
}

}  // namespace

// Each test builds its own SheetHome and a form or dialog on it. The handlers for the modal
// windows are given to a ModalDriver before the call that opens them, because that call returns
// only after the window has closed. The checks on the files, the log and the driver therefore
// follow the call.
class TestSheet : public QObject {
  Q_OBJECT

 private slots:
  // QTest runs this before each test function and each data row, so window settings left by one do
  // not reach the next.
  void init() { ClearWindowSettings(); }

  void CheckCountsFiltersEditsTakesSuggestionsAndSaves() {
    SheetHome home;
    TMainFrm form({}, home.dir.Path());
    QVERIFY(form.ChooseReport(Q(home.report)));
    const std::string pins_before = home.PinDefinitions();

    // A failing QVERIFY inside the handler returns from the handler only. The flag lets the test
    // itself check that the sheet was really reached.
    bool seen = false;
    {
      ModalDriver driver({[&](QWidget* w) {
        auto* dialog = qobject_cast<SheetDialog*>(w);
        QVERIFY(dialog != nullptr);
        seen = true;
        QTableView* view = ViewOf(dialog);
        QCOMPARE(Counts(dialog), QString("2 packages and 1 pin to answer"));
        QCOMPARE(view->model()->rowCount(), 3);

        auto* filter = dialog->findChild<QLineEdit*>("SheetFilter");
        QTest::keyClicks(filter, "so8");
        QCOMPARE(view->model()->rowCount(), 2);  // the library row and the pin row of SO8
        filter->clear();
        QTest::keyClicks(filter, "trans");
        QCOMPARE(view->model()->rowCount(), 1);  // by its suggestion
        filter->clear();
        QCOMPARE(view->model()->rowCount(), 3);

        // Descending order puts SOT23 above SO8, because 'T' sorts after '8'.
        view->sortByColumn(SheetModel::kPackage, Qt::DescendingOrder);
      QCOMPARE(view->model()->index(0, SheetModel::kPackage).data().toString(), QString("SOT23"));
      // The steps below rely on rows 0, 1 and 2 being SO8, SOT23 and the pin, so the sorting has
      // to be undone here.
      view->sortByColumn(-1, Qt::AscendingOrder);  // back to the order asked
      QCOMPARE(view->model()->index(0, SheetModel::kPackage).data().toString(), QString("SO8"));
      QCOMPARE(view->model()->index(2, SheetModel::kKind).data().toString(), QString("pin"));

      // The answer is typed in the view, with the known libraries offered.
        const QModelIndex first = view->model()->index(0, SheetModel::kAnswer);
        view->setCurrentIndex(first);
        // The editor exists only while the cell is being edited, as a child of the view, so it can
        // be looked up only after this call.
        view->edit(first);
        auto* editor = view->findChild<QLineEdit*>();
        QVERIFY(editor != nullptr);
        QVERIFY(editor->completer() != nullptr);
        auto* libraries = qobject_cast<QStringListModel*>(editor->completer()->model());
        QVERIFY(libraries != nullptr);
        // TRANS is the one library in the map that SheetHome writes.
        QCOMPARE(libraries->stringList(), QStringList{"TRANS"});
        QTest::keyClicks(editor, "mcu_nxp_lib");
        QTest::keyClick(editor, Qt::Key_Return);  // the view commits the edit from the event loop
        // The sheet keeps the answer as typed, in lower case and at full length. It is shortened
        // only on its way into the library map.
        QTRY_COMPARE(Answers(*dialog)[0], std::string("mcu_nxp_lib"));
        QCOMPARE(Counts(dialog), QString("1 package and 1 pin to answer"));

        // One suggestion, for the row chosen.
        view->selectRow(1);
        QTest::mouseClick(dialog->findChild<QPushButton*>("TakeSuggestion"), Qt::LeftButton);
        QCOMPARE(Answers(*dialog)[1], std::string("TRANS"));
        QCOMPARE(Counts(dialog), QString("0 packages and 1 pin to answer"));

        // A refused answer is marked, says why, and keeps Save from being pressed.
        SetAnswer(dialog, 2, "x");
        const QModelIndex pin = view->model()->index(2, SheetModel::kAnswer);
        QCOMPARE(pin.data(Qt::ToolTipRole).toString(), QString("not a whole number"));
        QVERIFY(pin.data(Qt::BackgroundRole).isValid());
        QVERIFY(!SaveButton(dialog)->isEnabled());
        // A refused answer still counts as open, so the pin stays in the count although its cell
        // is filled.
        QCOMPARE(Counts(dialog), QString("0 packages and 1 pin to answer"));
        SetAnswer(dialog, 2, "7");
        // The same index can be asked again, since a new answer neither moves nor replaces rows.
        // An invalid value means that the refusal is gone.
        QVERIFY(!pin.data(Qt::ToolTipRole).isValid());
        QVERIFY(SaveButton(dialog)->isEnabled());
        // Saving closes the sheet, which lets the click on the menu item below return.
        QTest::mouseClick(SaveButton(dialog), Qt::LeftButton);
      }});
      // Opens the sheet, and the handler above runs inside this call.
      form.MICheckClick();
      QVERIFY(driver.Finished());
      QCOMPARE(driver.Unexpected(), 0);
    }
    QVERIFY(seen);

    // The old line stays first and the two answers follow in the order asked. The eleven
    // characters of "mcu_nxp_lib" are kept as the eight of "MCU_NXP_".
    QCOMPARE(Q(home.LibraryMap()),
             Q(CrLf({Padded("SOT-23", 20) + "TRANS", Padded("SO8", 20) + "MCU_NXP_",
                     Padded("SOT23", 20) + "TRANS"})));
    // The pin's answer goes to the other file, so both have to be looked at.
    QVERIFY(home.PinDefinitions() != pins_before);
    // Saving the sheet does not convert: no script has been written yet.
    QVERIFY(!skelvane::FileExists(home.dir.File("BOARD.SCR")));

    // Convert asks nothing now.
    ModalDriver none({});
    QVERIFY(RunToTheEnd(form));
    QCOMPARE(none.Unexpected(), 0);
    QCOMPARE(LastLine(form), QString("Done."));
  }

  void CancelChangesNothing() {
    SheetHome home;
    TMainFrm form({}, home.dir.Path());
    QVERIFY(form.ChooseReport(Q(home.report)));
    // Index 0 is the library map and index 1 the pin definitions; both must come out unchanged
    // below.
    const std::vector<std::string> before = {home.LibraryMap(), home.PinDefinitions()};

    {
      // With answers typed, Escape asks first: Keep Editing leaves the sheet open, Discard goes.
      bool open_after_keep = false;
      QString question;
      ModalDriver driver({[&](QWidget* w) {
                            auto* dialog = qobject_cast<SheetDialog*>(w);
                            QVERIFY(dialog != nullptr);
                            // Only the SOT23 row has a suggestion. With the two answers set next,
                            // that makes the three answers which the question on closing counts.
                            QTest::mouseClick(dialog->findChild<QPushButton*>("TakeAllSuggestions"),
                                              Qt::LeftButton);
                            SetAnswer(dialog, 0, "OPAMP");
                            SetAnswer(dialog, 2, "7");
                            QCOMPARE(Counts(dialog), QString("0 packages and 0 pins to answer"));
                            // The question opens while this handler is still running, which is why
                            // the driver is told that windows nest. The first Escape is met by
                            // Keep Editing and the second by Discard, in the order the handlers
                            // are listed.
                            QTest::keyClick(dialog, Qt::Key_Escape);
                            open_after_keep = dialog->isVisible();
                            QTest::keyClick(dialog, Qt::Key_Escape);
                          },
                          Press("&Keep Editing", &question), Press("&Discard")},
                         /*nested=*/true);
      form.MICheckClick();
      QVERIFY(driver.Finished());
      QCOMPARE(driver.Unexpected(), 0);
      QVERIFY(open_after_keep);
      QCOMPARE(question, QString("Discard the 3 answers typed in the sheet?"));
    }
    QCOMPARE(home.LibraryMap(), before[0]);
    QCOMPARE(home.PinDefinitions(), before[1]);

    // The questions are still asked.
    QStringList prompts;
    // The run is stopped at its first prompt, so the list below holds one entry. That it is SO8
    // shows that the answers thrown away were not kept.
    ModalDriver asked({Stop(&prompts)});
    QVERIFY(RunToTheEnd(form));
    QCOMPARE(prompts, QStringList{"Enter Library|Component : SO8"});
  }

  // Save stores the answered rows and leaves the rest open, saying how many; Alt+S is Save. A
  // save that fails says what was not saved and why, and keeps the sheet open with its answers.
  void HalfASheetIsSavedAndAFailedSaveSaysWhy_data() {
    QTest::addColumn<bool>("writable");
    QTest::newRow("saved") << true;
    QTest::newRow("the library map cannot be written") << false;
  }
  void HalfASheetIsSavedAndAFailedSaveSaysWhy() {
    QFETCH(bool, writable);
    SheetHome home;
    if (!writable) {
      // A directory put in the place of the map makes writing it fail. The file has to go first,
      // as mkdir fails on a name already taken.
      std::remove(home.dir.File("SKELVANE.ldf").c_str());
      QVERIFY(QDir().mkdir(Q(home.dir.File("SKELVANE.ldf"))));
    }
    TMainFrm form({}, home.dir.Path());
    QVERIFY(form.ChooseReport(Q(home.report)));
    QString message;
    bool open_after_save = false;
    {
      ModalDriver driver(
          {[&](QWidget* w) {
            auto* dialog = qobject_cast<SheetDialog*>(w);
            QVERIFY(dialog != nullptr);
            SetAnswer(dialog, 0, "OPAMP");  // SO8; the other package and the pin stay open
            // The shortcut works only in the active window, so the key must wait for the
            // activation.
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            QTest::keyClick(dialog->focusWidget(), Qt::Key_S, Qt::AltModifier);
            auto* shown = dialog->findChild<QLabel*>("SheetMessage");
            // Waits for either outcome: a saved sheet closes, a failed one stays open and shows a
            // message. Waiting for one of them alone would time out in the other data row.
            QTRY_VERIFY(!dialog->isVisible() || !shown->text().isEmpty());  // the button's click
            open_after_save = dialog->isVisible();
            message = shown->text();
            if (open_after_save) {
              QCOMPARE(Answers(*dialog)[0], std::string("OPAMP"));
              // After a failed save nothing else would close the sheet, and OpenSheet below would
              // not return. Going through done() skips the question about discarding answers, for
              // which this driver has no handler.
              dialog->done(QDialog::Rejected);
            }
          }},
          /*nested=*/true);
      // True for both data rows, so it tells that the sheet was opened and not that it was saved.
      QVERIFY(form.OpenSheet());
      QCOMPARE(driver.Unexpected(), 0);
    }
    if (writable) {
      QVERIFY(!open_after_save);
      // Three questions less the one answered leaves two: the package SOT23 and the pin.
      QCOMPARE(form.StatusNote(),
               QString("The answers of the sheet are saved; 2 questions are left open."));
      QCOMPARE(Q(home.LibraryMap()),
               Q(CrLf({Padded("SOT-23", 20) + "TRANS", Padded("SO8", 20) + "OPAMP"})));
      // No pin was answered, so its file was not created, and "<missing>" is what the helper
      // returns for an absent file.
      QCOMPARE(home.PinDefinitions(), std::string("<missing>"));
      // A later run asks only what was left open.
      QStringList prompts;
      // One answer for each question left open; a prompt for SO8 would take the first of them and
      // change the list compared below.
      ModalDriver asked({Answer(&prompts, "TRANS"), Answer(&prompts, "7")});
      QVERIFY(RunToTheEnd(form));
      QCOMPARE(prompts, (QStringList{"Enter Library|Component : SOT23",
                                     "Enter PIN number|Pin 'OUT' U1 (LM358 SO8)"}));
    } else {
      QVERIFY(open_after_save);
      // The message must name the file that failed, and below it is checked for the reason as
      // well.
      QVERIFY2(
          message.startsWith("The answers were not saved: " + Q(home.dir.File("SKELVANE.ldf"))),
          qPrintable(message));
      QVERIFY2(message.contains("directory"), qPrintable(message));
    }
  }

  // On a real report: the answer column stays on screen beside a long list of references,
  // which is elided and read whole in the details; a pin row shows the report's pin field and
  // the parts' values; an answer is completed from the answers typed in other rows.
  void SheetOfABigReportKeepsTheAnswerInView() {
    SheetHome home;
    skelvane::ConversionState state;
    skelvane::InitConversionState(state, home.dir.Path());
    // The rows are made by hand, so no report has to be read to get a package used by 300 parts.
    std::vector<SheetRow> rows(3);
    rows[0].package = "CONN-HEADER-2X20-PITCH-2.54MM";
    for (int i = 1; i <= 300; ++i) {
      rows[0].references.push_back("J" + std::to_string(i));
      // Each part carries the same reference as the list above it, since the value is looked up by
      // that name.
      rows[0].question.parts.push_back({"J" + std::to_string(i), "HEADER 2X20"});
    }
    rows[1].package = "SO8";
    rows[2] = SheetRow();
    rows[2].kind = skelvane::QuestionKind::kPin;
    rows[2].package = "GT-USB-7082B";
    rows[2].type = "GT-USB-7082B";
    rows[2].pin = "VBUS";
    rows[2].references = {"J5"};
    rows[2].question = skelvane::PinQuestion(skelvane::ReportLayout::kWide, "GT-USB-7082B",
                                             "GT-USB-7082B", "VBUS", "J5", "A4,B4,A");
    // The question is built without the parts' values, so they are set afterwards and must be
    // there before the dialog takes the rows.
    for (skelvane::QuestionPart& part : rows[2].question.parts) part.value = "USB-C";
    SheetDialog dialog(state, rows, {"CONN"});
    // The check on the columns depends on this width. It also needs a window that is laid out,
    // hence the wait until it is exposed.
    dialog.resize(760, 420);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTableView* view = ViewOf(&dialog);
    // The position is relative to the visible part of the table. It must not be negative, and at
    // least 40 pixels of the column must fit before the right edge.
    const int answer_at = view->columnViewportPosition(SheetModel::kAnswer);
    QVERIFY2(answer_at >= 0 && answer_at + 40 <= view->viewport()->width(),
             qPrintable(QString::number(answer_at)));
    QAbstractItemModel* model = view->model();
    QCOMPARE(model->index(2, SheetModel::kPin).data().toString(), QString("VBUS [A4,B4,A]"));
    QCOMPARE(model->index(2, SheetModel::kReferences).data().toString(), QString("J5 (USB-C)"));
    // The cell may be elided on screen, but its tool tip must reach the last of the 300
    // references.
    const QString all = model->index(0, SheetModel::kReferences).data(Qt::ToolTipRole).toString();
    QVERIFY(all.endsWith("J300 (HEADER 2X20)"));
    view->setCurrentIndex(model->index(0, SheetModel::kPackage));
    auto* details = dialog.findChild<QLabel*>("SheetDetails");
    // The details and the tool tip must show the same whole list, here with the count in front of
    // it.
    QVERIFY2(
        details->text().contains("300 parts: J1 (HEADER 2X20)") && details->text().contains(all),
        qPrintable(details->text().left(200)));
    view->setCurrentIndex(model->index(2, SheetModel::kPackage));
    QVERIFY(details->text().contains("The report's pin field: A4,B4,A"));

    // Enter is for the answer being typed: Save is no default button, and saves nothing empty.
    QTest::keyClick(view, Qt::Key_Return);
    QVERIFY(dialog.isVisible());
    QVERIFY(dialog.findChild<QLabel*>("SheetMessage")->text().isEmpty());
    // Calls the save directly with no answer in any row; the sheet must stay open and say why.
    dialog.SaveClick();
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.findChild<QLabel*>("SheetMessage")->text(),
             QString("Nothing to save: no answer is typed yet."));
    // The keyboard stays in the answer column.
    view->setCurrentIndex(model->index(1, SheetModel::kPackage));
    // The package cell was asked for, but the dialog moves the current cell to the answer column
    // of the same row.
    QCOMPARE(view->currentIndex().column(), static_cast<int>(SheetModel::kAnswer));

    SetAnswer(&dialog, 0, "conn_hdr");
    // The row of another package is offered the known library and then the answer typed in row 0,
    // spelled as typed. A pin row is offered nothing, since it takes a number.
    QCOMPARE(dialog.CompletionsFor(1), (QStringList{"CONN", "conn_hdr"}));
    QCOMPARE(dialog.CompletionsFor(2), QStringList());
    // An answer is typed, so reject() would ask about discarding it; done() does not.
    dialog.done(QDialog::Rejected);
  }

  void SheetFilesRoundTripAndASavedSheetCanBeLoaded() {
    SheetHome home;
    skelvane::ConversionState state;
    skelvane::InitConversionState(state, home.dir.Path());
    // The check reads the report named here, so it has to be set before CheckConversion fills the
    // rows.
    state.InputFileName = home.report;
    std::vector<SheetRow> rows;
    QVERIFY(skelvane::CheckConversion(state, &rows));
    const std::string file = home.dir.File("board.tsv");
    {
      SheetDialog dialog(state, rows, {});
      SetAnswer(&dialog, 0, "OPAMP");
      // A refused answer is put in on purpose: the sheet file must carry it too, and the check on
      // loading below depends on it.
      SetAnswer(&dialog, 2, "x");
      QVERIFY(dialog.SaveSheetTo(Q(file)));
      std::vector<SheetRow> written = dialog.Model().Rows();
      // The file must be exactly the text that WriteSheet gives for the dialog's rows, with
      // nothing added.
      QCOMPARE(Q(ReadFile(file)), Q(skelvane::WriteSheet(written)));
    }
    SheetDialog loaded(state, rows, {});
    QVERIFY(loaded.LoadSheetFrom(Q(file)));
    QCOMPARE(Answers(loaded), (std::vector<std::string>{"OPAMP", "", "x"}));
    // The "x" from the file is refused just like a typed one, so loading a sheet is no way round
    // the check.
    QVERIFY(!SaveButton(&loaded)->isEnabled());
    // SO8 is answered. SOT23 is empty and the pin's answer is refused, so both of those stay open.
    QCOMPARE(Counts(&loaded), QString("1 package and 1 pin to answer"));

    WriteFile(home.dir.File("bad.tsv"), "kind\tpackage\n");
    QVERIFY(!loaded.LoadSheetFrom(Q(home.dir.File("bad.tsv"))));
    QVERIFY(loaded.findChild<QLabel*>("SheetMessage")->text().contains("bad.tsv:1: the header"));
    QCOMPARE(Answers(loaded), (std::vector<std::string>{"OPAMP", "", "x"}));

    // Answers to questions not asked here are counted, in the singular and the plural.
    std::vector<SheetRow> strangers;
    // The list grows by one row per round: the first file holds NOTHERE0 alone, the second
    // NOTHERE0 and NOTHERE1. This gives the counts 1 and 2 of the two messages.
    for (const QString& said : {QString("1 answer of the sheet answers nothing asked here."),
                                QString("2 answers of the sheet answer nothing asked here.")}) {
      SheetRow stranger;
      stranger.package = "NOTHERE" + std::to_string(strangers.size());
      stranger.answer = "X";
      strangers.push_back(stranger);
      QVERIFY(skelvane::WriteSheetFile(home.dir.File("other.tsv"), strangers));
      // Loading succeeds although no answer fits a question; the mismatch is only reported.
      QVERIFY(loaded.LoadSheetFrom(Q(home.dir.File("other.tsv"))));
      QCOMPARE(loaded.findChild<QLabel*>("SheetMessage")->text(), said);
    }

    // File/Load Sheet opens the sheet with the file's answers in it.
    TMainFrm form({}, home.dir.Path());
    QVERIFY(form.ChooseReport(Q(home.report)));
    ModalDriver driver({[&](QWidget* w) {
                          auto* dialog = qobject_cast<SheetDialog*>(w);
                          QVERIFY(dialog != nullptr);
                          QCOMPARE(Answers(*dialog), (std::vector<std::string>{"OPAMP", "", "x"}));
                          // The answers from the file count as unsaved, so closing asks first, and
                          // the Discard handler answers while this one is still running.
                          dialog->reject();
                        },
                        Press("&Discard")},
                       /*nested=*/true);
    QVERIFY(form.OpenSheet(Q(file)));
    QCOMPARE(driver.Unexpected(), 0);
  }

  // Enter on a completion takes the answer in one press, and what is typed ahead after it does
  // not land in the next prompt; an empty OK says why the prompt asks again; the context wraps
  // and is shown whole.
  void InputBoxTakesACompletionInOnePressAndSaysWhyItAsksAgain() {
    SheetHome home;
    TMainFrm form({}, home.dir.Path());
    QVERIFY(form.ChooseReport(Q(home.report)));
    QStringList prompts;
    QString refusal;
    bool context_whole = false;
    ModalDriver driver(
        {[&](QWidget* box) {
           auto* edit = box->findChild<QLineEdit*>();
           QTest::keyClicks(edit, "tr");
           QAbstractItemView* popup = edit->completer()->popup();
           QTRY_VERIFY(popup->isVisible());
           // Without this key nothing in the list is highlighted, and Return would take the typed
           // "tr" instead of TRANS.
           QTest::keyClick(popup, Qt::Key_Down);
           QTest::keyClick(popup, Qt::Key_Return);
           QTRY_VERIFY(!box->isVisible());  // one Enter: the completion and the answer
           // Sent once the first box has closed, to whatever widget has the focus by then. The
           // next handler checks that none of it arrived in its field.
           if (QWidget* focus = QApplication::focusWidget()) QTest::keyClicks(focus, "typed ahead");
         },
         [&](QWidget* box) {
           prompts << PromptOf(box);
           QVERIFY(box->findChild<QLineEdit*>()->text().isEmpty());
           QVERIFY(!box->findChild<QLabel*>("RefusalNote")->isVisible());
           // An empty answer is refused, so the same question comes back. That is why SOT23 stands
           // twice in the prompts below, while the first box, for SO8, is not recorded.
           QTest::keyClick(box->findChild<QLineEdit*>(), Qt::Key_Return);  // empty
         },
         [&](QWidget* box) {
           auto* why = box->findChild<QLabel*>("RefusalNote");
           // Text in a hidden note must not count, so it is read as empty and would fail the
           // comparison below.
           refusal = why->isVisible() ? why->text() : QString();
           auto* note = box->findChild<QLabel*>("ContextNote");
           // The label must be at least as high as its wrapped text needs at its present width,
           // otherwise lines would be cut off.
           context_whole = note->height() >= note->heightForWidth(note->width());
           // Answer() returns a handler; here it is called at once on this box, so that the prompt
           // is recorded and answered after the notes have been read.
           Answer(&prompts, "trans")(box);
         },
         Answer(&prompts, "7")});
    QVERIFY(RunToTheEnd(form));
    QVERIFY(driver.Finished());
    QCOMPARE(driver.Unexpected(), 0);
    QCOMPARE(prompts,
             (QStringList{"Enter Library|Component : SOT23", "Enter Library|Component : SOT23",
                          "Enter PIN number|Pin 'OUT' U1 (LM358 SO8)"}));
    QCOMPARE(refusal, QString("Not taken: no library given."));
    QVERIFY(context_whole);
    QCOMPARE(LastLine(form), QString("Done."));
    // SO8 got TRANS from the completion, and the typed "trans" is stored in capitals.
    QCOMPARE(Q(home.LibraryMap()),
             Q(CrLf({Padded("SOT-23", 20) + "TRANS", Padded("SO8", 20) + "TRANS",
                     Padded("SOT23", 20) + "TRANS"})));
  }

  void InputBoxTakesWhatWasTypedOnEnterWithTheListOpen() {
    SheetHome home;
    TMainFrm form({}, home.dir.Path());
    QVERIFY(form.ChooseReport(Q(home.report)));
    QStringList prompts;
    ModalDriver driver({[&](QWidget* box) {
                          auto* edit = box->findChild<QLineEdit*>();
                          QTest::keyClicks(edit, "tr");
                          QAbstractItemView* popup = edit->completer()->popup();
                          QTRY_VERIFY(popup->isVisible());
                          // Return goes to the list, yet the typed text must be what counts, and
                          // one press must close the box.
                          QTest::keyClick(popup, Qt::Key_Return);  // nothing chosen in the list
                          QTRY_VERIFY(!box->isVisible());
                        },
                        Answer(&prompts, "trans"), Answer(&prompts, "7")});
    QVERIFY(RunToTheEnd(form));
    QVERIFY(driver.Finished());
    QCOMPARE(driver.Unexpected(), 0);
    // SO8 is stored as "TR", the typed text in capitals, and not as the TRANS that the open list
    // offered.
    QCOMPARE(Q(home.LibraryMap()), Q(CrLf({Padded("SOT-23", 20) + "TRANS", Padded("SO8", 20) + "TR",
                                           Padded("SOT23", 20) + "TRANS"})));
  }

  void InputBoxShowsTheContextCompletesAndSaysWhatIsKept() {
    SheetHome home;
    TMainFrm form({}, home.dir.Path());
    QVERIFY(form.ChooseReport(Q(home.report)));
    QStringList notes;
    QStringList prompts;
    // Makes one handler for each library prompt. The inner lambda copies typed and kept, because
    // these parameters are gone by the time the box opens; notes and prompts are locals of the
    // test and can be held by reference.
    auto library = [&](const QString& typed, const QString& kept) {
      return [&, typed, kept](QWidget* box) {
        auto* note = box->findChild<QLabel*>("ContextNote");
        notes << (note->isVisible() ? note->text() : QString("<hidden>"));
        auto* edit = box->findChild<QLineEdit*>();
        QVERIFY(edit->completer() != nullptr);
        auto* libraries = qobject_cast<QStringListModel*>(edit->completer()->model());
        QVERIFY(libraries != nullptr);
        QVERIFY(libraries->stringList().contains("TRANS"));
        auto* stored = box->findChild<QLabel*>("StoredNote");
        QTest::keyClicks(edit, typed);
        // The note appears only when the name is cut: "mcu_nxp_lib" is announced as MCU_NXP_,
        // while "trans", which changes only to capitals, shows nothing.
        QCOMPARE(stored->isVisible() ? stored->text() : QString(), kept);
        *&prompts << PromptOf(box);
        // This closes the box, so the notes and the prompt have to be read before it.
        QTest::keyClick(edit, Qt::Key_Return);
      };
    };
    ModalDriver driver(
        {library("mcu_nxp_lib", "kept as MCU_NXP_"), library("trans", ""), [&](QWidget* box) {
           auto* note = box->findChild<QLabel*>("ContextNote");
           notes << (note->isVisible() ? note->text() : QString("<hidden>"));
           auto* edit = box->findChild<QLineEdit*>();
           // A pin number has no list to complete from and is not shortened, so the box has
           // neither a completer nor a stored note.
           QVERIFY(edit->completer() == nullptr);
           QVERIFY(!box->findChild<QLabel*>("StoredNote")->isVisible());
           prompts << PromptOf(box);
           QTest::keyClicks(edit, "7");
           QTest::keyClick(edit, Qt::Key_Return);
         }});
    QVERIFY(RunToTheEnd(form));
    QVERIFY(driver.Finished());
    QCOMPARE(driver.Unexpected(), 0);
    QCOMPARE(prompts,
             (QStringList{"Enter Library|Component : SO8", "Enter Library|Component : SOT23",
                          "Enter PIN number|Pin 'OUT' U1 (LM358 SO8)"}));
    // Libraries and pins are numbered apart: the two packages are 1 and 2 of 2, and the pin starts
    // again at 1 of 1. Only SOT23 has a suggestion to show, with the known package it resembles.
    QCOMPARE(notes,
             (QStringList{"1 of 2, used by 2 parts: U1 (LM358), U2 (LM358)",
                          "2 of 2: Q1 (BC547); suggested TRANS (like package SOT-23)",
                          "1 of 1"}));
    QCOMPARE(LastLine(form), QString("Done."));
    QCOMPARE(Q(home.LibraryMap()),
             Q(CrLf({Padded("SOT-23", 20) + "TRANS", Padded("SO8", 20) + "MCU_NXP_",
                     Padded("SOT23", 20) + "TRANS"})));
  }
};

// The result is the number of failed tests, so 0 means that all of them passed.
int RunSheetTest(int argc, char** argv) {
  TestSheet test;
  return QTest::qExec(&test, argc, argv);
}

#include "SheetTest.moc"
