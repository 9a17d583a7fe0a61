// The database editors: a table of the library map or the pin definitions, its filter, sort and
// count, edits, new and deleted rows with undo, the bytes that Save writes, the problem lines
// and their repair, a file that cannot be read, and the editors refused while a run goes on.
#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QBrush>
#include <QDialogButtonBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>
#include <filesystem>
#include <string>
#include <vector>

#include "conversion/DatabaseLint.h"
#include "conversion/DatabaseTable.h"
#include "ui/DatabaseEditor.h"
#include "ui/DatabaseModel.h"
#include "ui/Mainform.h"
#include "ui/UiTestSupport.h"

#ifndef _WIN32
#include <unistd.h>
#endif

using skelvane::DatabaseEditor;
using skelvane::DatabaseKind;
using skelvane::DatabaseTable;
using skelvane::TMainFrm;
using namespace skelvane::testing;

namespace {

// The library has no padding after it, so the lines expected after a Save can be compared byte for
// byte: "DIP14" is filled up to 20 characters and "TTL" follows directly.
std::string MapLine(std::string_view form, std::string_view library) {
  return Padded(form, 20) + std::string(library);
}

// The key is the device and the package joined by "~", in 40 characters; the pin takes the next
// 16, so the number starts after 56.
std::string PinLine40(std::string_view key, std::string_view pin, std::string_view number) {
  return Padded(key, 40) + Padded(pin, 16) + std::string(number);
}

// The result is dropped on purpose: after a failed load the table itself carries the failure, and
// the tests of unreadable files check how the editor shows it.
DatabaseTable Load(DatabaseKind kind, const std::string& file) {
  DatabaseTable table;
  (void)skelvane::LoadDatabaseTable(kind, file, false, &table);
  return table;
}

// The dialog keeps its widgets private, so the tests reach them by object name. A name changed in
// the dialog makes findChild return null here.
QTableView* ViewOf(QWidget* editor) { return editor->findChild<QTableView*>("DatabaseView"); }
QString Counts(QWidget* editor) { return editor->findChild<QLabel*>("DatabaseCounts")->text(); }
QString Message(QWidget* editor) {
  return editor->findChild<QLabel*>("DatabaseMessage")->text();
}
// Found by its standard role, not its caption, so the wording or the language of the button does
// not matter.
QPushButton* SaveButton(QWidget* editor) {
  return editor->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save);
}
QAction* ActionOf(QWidget* editor, const char* name) {
  return editor->findChild<QAction*>(name);
}

// The column shown at view column `column` of row `row`, as displayed.
QString Cell(QWidget* editor, int row, int column) {
  // The view's model is the sorted and filtered one, so row counts the rows as shown, which need
  // not be the lines of the file.
  return ViewOf(editor)->model()->index(row, column).data().toString();
}

// Sets the current cell as well as the selection, because a new row goes in after the current one.
void SelectRow(QWidget* editor, int row) {
  QTableView* view = ViewOf(editor);
  view->setCurrentIndex(view->model()->index(row, 0));
  view->selectRow(row);
}

// Keys and focus need an active window. A failed QVERIFY leaves only this helper: the failure is
// recorded, but the calling test goes on.
void ShowActive(QWidget* editor) {
  editor->show();
  QVERIFY(QTest::qWaitForWindowActive(editor));
}

}  // namespace

// QTest runs each private slot as a test of its own, apart from init. Each test makes its own
// directory, so none depends on files that another left.
class TestDatabaseEditor : public QObject {
  Q_OBJECT

 private slots:
  // QTest calls this before each test, so window settings stored by one test do not reach the
  // next.
  void init() { ClearWindowSettings(); }

  // A Save refused because a run changed the file offers to apply the edits again to the file
  // as the run left it, which keeps both.
  void SaveRefusedOffersToApplyTheEditsAgain() {
    TempDir dir;
    const std::string file = dir.File("SKELVANE.ldf");
    WriteFile(file, CrLf({MapLine("DIP14", "TTL")}));
    DatabaseEditor editor(Load(DatabaseKind::kLibraryMap, file));
    ShowActive(&editor);
    QAbstractItemModel* shown = ViewOf(&editor)->model();
    QVERIFY(shown->setData(shown->index(0, 1), "cmos"));
    // Written behind the editor's back after the edit: the file now has a line that the open table
    // lacks, while the table has a library that the file lacks.
    WriteFile(file, CrLf({MapLine("DIP14", "TTL"), MapLine("SO8", "LIN")}));  // a run's commit
    QString question;
    // Set up before SaveClick, because the question is modal: SaveClick returns only after it has
    // been answered.
    ModalDriver driver({Press("&Reload and apply my edits again", &question)});
    QVERIFY(editor.SaveClick());
    QVERIFY(driver.Finished());
    QCOMPARE(driver.Unexpected(), 0);
    QVERIFY2(question.contains("changed since it was opened"), qPrintable(question));
    QCOMPARE(Message(&editor), QString("Saved, with what the file gained meanwhile."));
    // Both sides survive: the edit turns TTL into CMOS on the first line, and the line gained
    // meanwhile follows it.
    QCOMPARE(Q(ReadFile(file)), Q(CrLf({MapLine("DIP14", "CMOS"), MapLine("SO8", "LIN")})));
    // The table shows the merged lines too, not just the file: it had one package before.
    QCOMPARE(Counts(&editor), QString("2 packages"));
  }

  void EditAddDeleteUndoAndSaveKeepUnchangedLines() {
    TempDir dir;
    const std::string file = dir.File("SKELVANE.ldf");
    const std::string odd = "  dip14               ttl  ";  // read as DIP14 -> TTL
    // The last line ends in a bare line feed, unlike the others. It is deleted further down, so
    // the file expected after Save has only CR LF ends.
    WriteFile(file, CrLf({odd, MapLine("SO8", "LIN"), MapLine("0805", "RESC")}) +
                        MapLine("SOT23", "TRANS") + "\n");
    DatabaseEditor editor(Load(DatabaseKind::kLibraryMap, file));
    ShowActive(&editor);
    QTableView* view = ViewOf(&editor);
    QAbstractItemModel* shown = view->model();
    QCOMPARE(Counts(&editor), QString("4 packages"));
    QCOMPARE(Cell(&editor, 0, 0), QString("DIP14"));
    QCOMPARE(shown->headerData(0, Qt::Horizontal).toString(), QString("Package"));
    QCOMPARE(shown->headerData(2, Qt::Horizontal).toString(), QString("Problem"));
    QVERIFY(Message(&editor).isEmpty());

    auto* filter = editor.findChild<QLineEdit*>("DatabaseFilter");
    // Matches without regard to case: "so" finds SO8 and SOT23, and neither DIP14 with TTL nor
    // 0805 with RESC.
    QTest::keyClicks(filter, "so");
    QCOMPARE(shown->rowCount(), 2);
    QCOMPARE(Counts(&editor), QString("2 of 4 packages"));
    filter->clear();
    view->sortByColumn(0, Qt::DescendingOrder);
    QCOMPARE(Cell(&editor, 0, 0), QString("SOT23"));
    view->sortByColumn(-1, Qt::AscendingOrder);  // the file's order again
    QCOMPARE(Cell(&editor, 0, 0), QString("DIP14"));

    // An edit in the view, stored as a run stores a library: upper case, cut to 8.
    QVERIFY(shown->setData(shown->index(1, 1), "linear_parts"));
    QCOMPARE(Cell(&editor, 1, 1), QString("LINEAR_P"));

    // A row added after the current one, its package typed at once.
    SelectRow(&editor, 2);
    // The current row is 2 (0805), so the new row becomes row 3 and SOT23 moves from 3 to 4.
    QTest::keyClick(view, Qt::Key_Insert, Qt::ControlModifier);
    QCOMPARE(shown->rowCount(), 5);
    // Adding a row opens an editor in its package cell. The cast gives null if the focus is
    // anywhere else, so this also checks that typing can start at once.
    auto* cell_editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(cell_editor != nullptr);
    QTest::keyClicks(cell_editor, "qfp44");
    QTest::keyClick(cell_editor, Qt::Key_Return);
    QTRY_COMPARE(Cell(&editor, 3, 0), QString("QFP44"));  // the view commits after the key
    QCOMPARE(Counts(&editor), QString("5 packages, 1 problem line"));  // no library yet
    QVERIFY(shown->setData(shown->index(3, 1), "cpu"));
    QCOMPARE(Counts(&editor), QString("5 packages"));

    // Delete, undo and redo from the keyboard.
    SelectRow(&editor, 4);
    // Row 4 is SOT23, the last line, moved there by the added row.
    QTest::keyClick(view, Qt::Key_Delete);
    QCOMPARE(shown->rowCount(), 4);
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(shown->rowCount(), 5);
    QCOMPARE(Cell(&editor, 4, 0), QString("SOT23"));
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(shown->rowCount(), 4);
    // Undo takes back the commands one by one: the deletion, the library of the new row, then
    // its package; redo brings them back in order.
    for (int i = 0; i < 3; ++i) editor.UndoStack().undo();
    // Three steps back from the deletion leave the added row in place but empty: five rows, with
    // no package in row 3.
    QCOMPARE(shown->rowCount(), 5);
    QCOMPARE(Cell(&editor, 3, 0), QString(""));
    editor.UndoStack().redo();
    editor.UndoStack().redo();
    QCOMPARE(Cell(&editor, 3, 1), QString("CPU"));
    editor.UndoStack().redo();
    QCOMPARE(shown->rowCount(), 4);
    // The buttons keep their captions, so the window keeps its width; the tip says what.
    auto* undo_button = editor.findChild<QToolButton*>("DatabaseUndoButton");
    QCOMPARE(undo_button->text(), QString("Undo"));
    QCOMPARE(undo_button->toolTip(), QString("Undo Delete Row"));

    QTest::mouseClick(SaveButton(&editor), Qt::LeftButton);
    QCOMPARE(Message(&editor), QString("Saved."));
    // The oddly spaced first line comes back exactly as it was read, because it was not edited.
    // Only the changed and the added line are written in the padded form.
    QCOMPARE(Q(ReadFile(file)), Q(CrLf({odd, MapLine("SO8", "LINEAR_P"), MapLine("0805", "RESC"),
                                        MapLine("QFP44", "CPU")})));
    // A Save empties the undo stack, so undo cannot go back past what the file holds.
    QVERIFY(!editor.UndoStack().canUndo());

    // Closing with a change not saved asks; Discard leaves the file as saved.
    QVERIFY(shown->setData(shown->index(0, 1), "cmos"));
    QString asked;
    {
      ModalDriver driver({[&](QWidget* box) {
        auto* question = qobject_cast<QMessageBox*>(box);
        // A failed check here leaves only the lambda, with the box still open, so the cast is
        // checked before the box is used.
        QVERIFY(question != nullptr);
        asked = question->text();
        question->button(QMessageBox::Discard)->click();
      }});
      editor.reject();
      QTRY_VERIFY(driver.Finished());
      QCOMPARE(driver.Unexpected(), 0);
    }
    QCOMPARE(asked, QString("Save the changes?"));
    QVERIFY(!editor.isVisible());
    // The edit was made in the table only; discarding it must not touch the file.
    QCOMPARE(Q(ReadFile(file)).count("CMOS"), 0);
  }

  void ProblemLinesAreMarkedAndRepaired() {
    TempDir dir;
    const std::string file = dir.File("SKELVANE.pdf");
    const std::vector<std::string> lines = {
        PinLine40("74LS74~DIP14", "CLK", "3"),
        "74LS74~DIP14                            Q",  // too short: ignored
        PinLine40("74LS74~DIP14", "CLR", "     "),    // blank number columns
        PinLine40("74ls74~dip14", "clk", "4"),        // hidden by the first
        PinLine40("LM358~SO8", "OUT", "1"),
    };
    WriteFile(file, CrLf(lines));
    DatabaseEditor editor(Load(DatabaseKind::kPinDefinitions, file));
    ShowActive(&editor);
    QAbstractItemModel* shown = ViewOf(&editor)->model();
    QCOMPARE(Counts(&editor), QString("5 pin definitions, 3 problem lines"));
    QCOMPARE(shown->headerData(3, Qt::Horizontal).toString(), QString("Number"));
    // The same check, run directly on the lines, supplies the expected reasons, so the test fails
    // if the table and the check disagree.
    const std::vector<skelvane::LintFinding> findings =
        skelvane::LintPinDefinitions(file, lines, false);
    QCOMPARE(findings.size(), std::size_t{3});
    for (const skelvane::LintFinding& finding : findings) {
      const int row = finding.line - 1;
      QCOMPARE(Cell(&editor, row, 4), Q(finding.reason));
      QCOMPARE(shown->index(row, 0).data(Qt::ToolTipRole).toString(),
               QString("Line %1: %2").arg(finding.line).arg(Q(finding.reason)));
      // The colour is looked up in a field column and the icon in the problem column: the whole
      // row is tinted, but only the reason carries the icon.
      QVERIFY(shown->index(row, 1).data(Qt::BackgroundRole).canConvert<QBrush>());
      QVERIFY(!shown->index(row, 4).data(Qt::DecorationRole).isNull());
    }
    QCOMPARE(Cell(&editor, 3, 4),
             QString("pin CLK of 74LS74~DIP14 already defined on line 1: hidden"));
    QVERIFY(shown->index(0, 0).data(Qt::ToolTipRole).isNull());
    QVERIFY(shown->index(0, 0).data(Qt::BackgroundRole).isNull());
    QCOMPARE(Cell(&editor, 1, 2), QString("Q"));  // an ignored line shows what it has

    QAction* repair = ActionOf(&editor, "DatabaseRepair");
    QVERIFY(repair->isEnabled());
    repair->trigger();
    // All three problem lines go, which leaves two of five.
    QCOMPARE(shown->rowCount(), 2);
    QCOMPARE(Counts(&editor), QString("2 pin definitions"));
    QVERIFY(!repair->isEnabled());
    // One undo brings back all the lines, since the repair is a single command.
    editor.UndoStack().undo();
    QCOMPARE(shown->rowCount(), 5);
    QCOMPARE(Counts(&editor), QString("5 pin definitions, 3 problem lines"));
    editor.UndoStack().redo();
    QVERIFY(editor.SaveClick());
    QCOMPARE(Q(ReadFile(file)), Q(CrLf({lines[0], lines[4]})));
  }

  void UnreadableFileOpensReadOnly() {
    TempDir dir;
    const std::string blocked = dir.File("SKELVANE.ldf");
    std::filesystem::create_directory(blocked);  // exists, but is no file to read
    DatabaseEditor editor(Load(DatabaseKind::kLibraryMap, blocked));
    ShowActive(&editor);
    QVERIFY(Message(&editor).contains("cannot be read"));
    QVERIFY(Message(&editor).contains("read-only"));
    QVERIFY(!SaveButton(&editor)->isEnabled());
    QVERIFY(!ActionOf(&editor, "DatabaseAddRow")->isEnabled());
    // Called directly, past the disabled button: SaveClick must refuse a read-only table by
    // itself.
    QVERIFY(!editor.SaveClick());
    QVERIFY(std::filesystem::is_directory(blocked));
  }

  void MenuOpensTheEditorsButNotWhileARunGoes() {
    ConversionHome home;
    TMainFrm form({}, home.dir.Path());
    auto* info = form.findChild<QMenu*>("MMInfo");
    QStringList names;
    for (QAction* action : info->actions()) {
      if (!action->isSeparator()) names << action->objectName();
    }
    // Compares the order of the entries as well as their names; separators are left out.
    QCOMPARE(names, (QStringList{"MiPartsDb", "MiLog", "MiLibraries", "MiLibraryRules",
                                 "MiPinDefinitions", "MiPlacement"}));
    for (const char* name : {"MiLibraries", "MiLibraryRules", "MiPinDefinitions"}) {
      QVERIFY(form.findChild<QAction*>(name)->text().contains('&'));  // a key in the menu
    }

    // A missing database opens empty, and Save creates it.
    QString title, note;
    {
      // The editor is modal, so trigger returns only once it is closed. The work is done in this
      // handler, and the texts are copied out to be checked afterwards.
      ModalDriver driver({[&](QWidget* w) {
        auto* editor = qobject_cast<DatabaseEditor*>(w);
        QVERIFY(editor != nullptr);
        title = editor->windowTitle();
        note = Message(editor);
        QCOMPARE(ViewOf(editor)->model()->rowCount(), 0);
        editor->AddRowClick();
        QAbstractItemModel* shown = ViewOf(editor)->model();
        // Typed in lower case and with a leading zero; the file must hold "LM358~SO8", "OUT" and
        // "1", with device and package joined into one key.
        const QStringList typed = {"lm358", "so8", "out", "01"};
        for (int column = 0; column < 4; ++column) {
          QVERIFY(shown->setData(shown->index(0, column), typed[column]));
        }
        QVERIFY(editor->SaveClick());
        // Closing right after a Save leaves nothing to ask about, so one handler is enough for the
        // driver.
        editor->reject();
      }});
      form.findChild<QAction*>("MiPinDefinitions")->trigger();
      QVERIFY(driver.Finished());
      QCOMPARE(driver.Unexpected(), 0);
    }
    QVERIFY(title.startsWith("Pin Definitions - "));
    QVERIFY(note.contains("does not exist yet"));
    QCOMPARE(Q(ReadFile(home.dir.File("SKELVANE.pdf"))),
             Q(CrLf({PinLine40("LM358~SO8", "OUT", "1")})));

    // At a prompt of a run, neither editor opens: the status bar says why.
    const std::string report =
        home.Report("BOARD.NET", {"<<< COMPONENT LIST >>>", ComponentLine("10K", "R1", "0805"),
                                  "", "<<< WIRE LIST >>>", "[00001] A", PinLine("R1", "1", "A")});
    QVERIFY(form.ChooseReport(Q(report)));
    // Starts as true, so the check below fails if the run never comes to a prompt.
    bool opened = true;
    QString refused;
    {
      QStringList prompts;
      ModalDriver driver({[&](QWidget* box) {
        // Opened is false only if both calls refuse; the second is tried only after the first has
        // refused.
        opened = form.OpenDatabaseEditor(DatabaseKind::kLibraryMap) ||
                 form.OpenDatabaseEditor(DatabaseKind::kPinDefinitions);
        refused = form.StatusNote();
        // The prompt still has to be answered, or the run would wait in it and never reach its
        // end.
        Stop(&prompts)(box);
      }});
      QVERIFY(RunToTheEnd(form));
      QCOMPARE(driver.Unexpected(), 0);
    }
    QVERIFY(!opened);
    QCOMPARE(refused, QString("The databases cannot be edited while a conversion runs."));
  }

  void FileWithoutReadPermissionOpensReadOnly() {
#ifndef _WIN32
    // Permissions do not hold root back, so the file would open normally and the test would prove
    // nothing.
    if (geteuid() == 0) QSKIP("root reads every file");
#endif
    ConversionHome home;
    const std::string file = home.dir.File("SKELVANE.ldf");
    WriteFile(file, CrLf({MapLine("DIP14", "TTL")}));
    std::filesystem::permissions(file, std::filesystem::perms::none);
    TMainFrm form({}, home.dir.Path());
    QString note;
    // Starts as true, so the check below cannot pass without the handler having looked at the
    // button.
    bool save_enabled = true;
    {
      ModalDriver driver({[&](QWidget* w) {
        note = Message(w);
        save_enabled = SaveButton(w)->isEnabled();
        qobject_cast<QDialog*>(w)->reject();
      }});
      form.MiLibrariesClick();
      QVERIFY(driver.Finished());
    }
    QVERIFY(note.contains("Permission denied"));
    QVERIFY(!save_enabled);
    // The permissions must come back before the file can be read for the comparison, which shows
    // that its contents were left alone.
    std::filesystem::permissions(file, std::filesystem::perms::owner_all);
    QCOMPARE(Q(ReadFile(file)), Q(CrLf({MapLine("DIP14", "TTL")})));
  }
};

// Returns 0 when all tests pass. The widgets need a QApplication, which must exist before this is
// called.
int RunDatabaseEditorTest(int argc, char** argv) {
  TestDatabaseEditor test;
  return QTest::qExec(&test, argc, argv);
}

#include "DatabaseEditorTest.moc"
