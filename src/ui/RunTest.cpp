// The conversion beside the window: a run on the worker thread that is stopped, the commands
// that wait while it goes on, the report chosen once, a run whose answers were not saved, and
// the run's notes.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QStatusBar>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/AtomicFiles.h"
#include "ui/Debugfrm.h"
#include "ui/LineListModel.h"
#include "ui/Mainform.h"
#include "ui/UiTestSupport.h"
#include "ui/WarningsDock.h"

using skelvane::TDebugForm;
using skelvane::TMainFrm;
using namespace skelvane::testing;

namespace {

int CountOf(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

// A board whose package the home knows, so that a run asks nothing: parts resistors with
// numbered pins, big enough that a run takes a while.
std::string QuietBoard(const ConversionHome& home, int parts, std::string_view name = "BIG.NET") {
  WriteFile(home.dir.File("SKELVANE.ldf"), CrLf({Padded("0805", 20) + "RESC"}));
  std::vector<std::string> lines = {"<<< COMPONENT LIST >>>"};
  for (int i = 1; i <= parts; ++i)
    lines.push_back(ComponentLine("10K", "R" + std::to_string(i), "0805"));
  lines.insert(lines.end(), {"", "<<< WIRE LIST >>>"});
  for (int i = 1; i <= parts; ++i) {
    lines.push_back("[" + std::to_string(i) + "] N" + std::to_string(i));
    lines.push_back(PinLine("R" + std::to_string(i), "1", "A"));
    lines.push_back(PinLine("R" + std::to_string(i % parts + 1), "2", "B"));
  }
  return home.Report(name, lines);
}

}  // namespace

class TestRun : public QObject {
  Q_OBJECT

 private slots:
  void init() { ClearWindowSettings(); }

  // Stop (Escape) ends a run that asks nothing, on the worker thread, and nothing is committed;
  // while it goes on, Convert and the commands on its state are disabled and F5 queues nothing.
  void StopEndsARunThatAsksNothingAndCommitsNothing() {
    ConversionHome home;
    const std::string report = QuietBoard(home, 50'000);
    const std::string map = ReadFile(home.dir.File("SKELVANE.ldf"));
    WriteFile(home.dir.File("BIG.SCR"), "the script before\r\n");
    TMainFrm form({}, home.dir.Path());
    TDebugForm debug(&form);
    form.AttachDebugForm(&debug);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QVERIFY(form.ChooseReport(Q(report)));

    form.MIConvertClick();
    QVERIFY(form.Running());
    for (const char* name :
         {"MIConvert", "MIOpen", "MICheck", "MiPartsDb", "MiLog", "MiLibraries"}) {
      QVERIFY2(!form.findChild<QAction*>(name)->isEnabled(), name);
    }
    QVERIFY(form.findChild<QAction*>("MIStop")->isEnabled());
    QTest::keyClick(&form, Qt::Key_F5);  // disabled: not queued for later
    QTest::keyClick(&form, Qt::Key_Escape);
    QVERIFY(WaitForRun(form));

    const std::vector<std::string> log = Lines(form.LogLines());
    QCOMPARE(log.back(), std::string("Conversion stopped."));
    // One run at most (the stop may come before it has named its script), never a second.
    QVERIFY(CountOf(log, "Output File Name : " + home.dir.File("BIG.SCR")) <= 1);
    QCOMPARE(form.findChild<QLabel*>("RunState")->text(), QString("Stopped"));
    QCOMPARE(ReadFile(home.dir.File("BIG.SCR")), std::string("the script before\r\n"));
    QCOMPARE(ReadFile(home.dir.File("SKELVANE.ldf")), map);
    QCOMPARE(ReadFile(home.dir.File("SKELVANE.pdf")), std::string("<missing>"));
    QVERIFY(form.findChild<QAction*>("MIConvert")->isEnabled());
    QVERIFY(!form.findChild<QAction*>("MIStop")->isEnabled());

    // Run to its end, the same board converts, with every debug line in the debug window.
    QVERIFY(RunToTheEnd(form));
    QCOMPARE(Lines(form.LogLines()).back(), std::string("Done."));
    QCOMPARE(debug.Lines().Count(), 2 * 50'000);
  }

  // A question waits on the worker thread; Stop from the menu while it is open takes effect
  // after the answer, and the answer given is offered to keep.
  void StopDuringAQuestionAsksToKeepItsAnswer() {
    ConversionHome home;
    const std::string report = home.Report(
        "TIMER.NET", {"<<< COMPONENT LIST >>>", ComponentLine("NE555", "U1", "DIP8"), "",
                      "<<< WIRE LIST >>>", "[00001] VCC", PinLine("U1", "", "VCC")});
    TMainFrm form({report}, home.dir.Path());
    form.FormActivate();
    QStringList prompts;
    QString question;
    ModalDriver driver({[&](QWidget* box) {
                          form.MIStopClick();  // as File/Stop would, were the box not modal
                          Answer(&prompts, "DIL")(box);
                        },
                        Press("&Keep", &question)});
    QVERIFY(RunToTheEnd(form));
    QCOMPARE(driver.Unexpected(), 0);
    QCOMPARE(prompts, QStringList{"Enter Library|Component : DIP8"});
    QVERIFY2(question.startsWith("Keep the 1 answer given so far?"), qPrintable(question));
    QCOMPARE(ReadFile(home.dir.File("SKELVANE.ldf")), CrLf({Padded("DIP8", 20) + "DIL"}));
    QCOMPARE(ReadFile(home.dir.File("TIMER.SCR")), std::string("<missing>"));
    QCOMPARE(form.StatusNote(),
             QString("Stopped: the 1 answer given is kept; no script was written."));
  }

  // Started with a report, then File/Open another: the other one stays chosen through every
  // activation, the title and Convert follow it, and the Open dialog leaves no popup behind.
  void ReportChosenWithOpenStaysChosen() {
    ConversionHome home;
    const std::string first = QuietBoard(home, 2, "FIRST.NET");
    const std::string second = QuietBoard(home, 3, "SECOND.NET");
    TMainFrm form({first}, home.dir.Path());
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    ModalDriver driver({[&](QWidget* w) {
      auto* dialog = qobject_cast<QFileDialog*>(w);
      QVERIFY(dialog != nullptr);
      auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
      name->clear();
      QTest::keyClicks(name, Q(second));
      QTest::keyClick(name, Qt::Key_Return);
    }});
    form.MIOpenClick();
    QVERIFY(driver.Finished());
    QCOMPARE(driver.Unexpected(), 0);
    QVERIFY(QApplication::activePopupWidget() == nullptr);
    for (int i = 0; i < 2; ++i) {  // the window is activated again, as after every dialog
      QWidget other;
      other.show();
      other.activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(&other));
      other.close();
      form.activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(&form));
    }
    QCOMPARE(form.State().InputFileName, second);
    QCOMPARE(form.windowTitle(), QString("SECOND.NET - Skelvane"));
    QVERIFY(RunToTheEnd(form));
    const std::vector<std::string> log = Lines(form.LogLines());
    QCOMPARE(CountOf(log, "Input File : " + first), 1);
    QCOMPARE(CountOf(log, "Input File : " + second), 1);
    QCOMPARE(log.back(), std::string("Done."));
    QVERIFY(ReadFile(home.dir.File("SECOND.SCR")) != "<missing>");
    QCOMPARE(ReadFile(home.dir.File("FIRST.SCR")), std::string("<missing>"));
  }

  // The status note stays until the next one (a menu's tip does not clear it) and a long one is
  // elided with the whole in its tool tip; Recent Reports is usable from the first report; the
  // Warnings dock comes back from the View menu once closed.
  void NotesRecentReportsAndTheWarningsDockStayUsable() {
    ConversionHome home;
    const std::string report = QuietBoard(home, 2);
    TMainFrm form({}, home.dir.Path());
    form.resize(500, 300);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QString long_note = QString("a note that goes on ").repeated(20);
    form.ShowNote(long_note);
    form.statusBar()->showMessage(QString());  // what a menu item's status tip does
    form.statusBar()->clearMessage();
    auto* note = form.findChild<QLabel*>("StatusNote");
    QCOMPARE(form.StatusNote(), long_note);
    QVERIFY(note->isVisible());
    QVERIFY(note->text().size() < long_note.size());
    QCOMPARE(note->toolTip(), long_note);

    QVERIFY(form.ChooseReport(Q(report)));
    QVERIFY(form.findChild<QMenu*>("MMRecent")->isEnabled());

    form.Warnings().close();
    QAction* warnings = form.findChild<QAction*>("MIWarnings");
    QVERIFY(warnings != nullptr && !warnings->isChecked());
    warnings->trigger();
    QVERIFY(form.Warnings().isVisible());
  }

  // A run whose answers could not be saved ends in red with the reason, a log line, and a box
  // the first time only.
  void AnswersNotSavedLookLikeAFailure() {
    ConversionHome home;
    const std::string report = home.Report(
        "TIMER.NET", {"<<< COMPONENT LIST >>>", ComponentLine("NE555", "U1", "DIP8"), "",
                      "<<< WIRE LIST >>>", "[00001] VCC", PinLine("U1", "8", "VCC")});
    QVERIFY(QDir().mkdir(Q(home.dir.File("SKELVANE.ldf"))));
    TMainFrm form({report}, home.dir.Path());
    form.FormActivate();
    for (int run = 0; run < 2; ++run) {
      QStringList prompts;
      QString box;
      std::vector<ModalDriver::Step> steps = {Answer(&prompts, "DIL")};
      if (run == 0) steps.push_back(Press("OK", &box));
      ModalDriver driver(steps);
      QVERIFY(RunToTheEnd(form));
      QCOMPARE(driver.Unexpected(), 0);
      QVERIFY(driver.Finished());
      const QString why = Q(home.dir.File("SKELVANE.ldf")) + ": Is a directory";
      QCOMPARE(form.StatusNote(), "Script written, but the answers were not saved: " + why);
      QVERIFY(form.NoteIsFailure());
      QCOMPARE(Q(std::string(form.LogLines().Line(form.LogLines().Count() - 1))),
               "The answers were not saved: " + why);
      if (run == 0) QVERIFY2(box.contains(why), qPrintable(box));
    }
  }

  // The run's notes reach the log as batch mode words them, each in its turn: the hard links of
  // a database it replaces, and the wait for the lock of a home that another run holds, shown
  // while the run still waits.
  void NotesOfTheRunShowInTheLogWhileItWaits() {
    ConversionHome home;
    const std::string report = home.Report(
        "TIMER.NET", {"<<< COMPONENT LIST >>>", ComponentLine("NE555", "U1", "DIP8"), "",
                      "<<< WIRE LIST >>>", "[00001] VCC", PinLine("U1", "8", "VCC")});
    const std::string map = home.dir.File("SKELVANE.ldf");
    WriteFile(map, CrLf({Padded("0805", 20) + "RESC"}));
    std::error_code error;
    std::filesystem::create_hard_link(map, home.dir.File("MAP.ldf"), error);
    QVERIFY2(!error, error.message().c_str());
    TMainFrm form({report}, home.dir.Path());
    form.FormActivate();
    skelvane::HomeLock other_run;
    std::string reason;
    QVERIFY2(other_run.Lock(skelvane::LockFileName(form.State().ExeDir, "SKELVANE"), &reason),
             reason.c_str());
    QStringList prompts;
    ModalDriver driver({Answer(&prompts, "DIL")});
    const std::string waiting =
        "waiting for " + form.State().ExeDir + ", locked by another run";

    form.MIConvertClick();
    QDeadlineTimer deadline(20'000);
    while (CountOf(Lines(form.LogLines()), "note: " + waiting) == 0 && !deadline.hasExpired()) {
      QTest::qWait(10);
    }
    QVERIFY(form.Running());
    QCOMPARE(form.StatusNote(), Q(waiting));
    other_run.Unlock();
    QVERIFY(WaitForRun(form));
    QCOMPARE(driver.Unexpected(), 0);

    const std::vector<std::string> log = Lines(form.LogLines());
    const std::vector<std::string> expected = {
        "Input File : " + report,
        "Output File Name : " + home.dir.File("TIMER.SCR"),
        "Loading components ",
        "note: " + map + " has other names (hard links): they keep the old contents",
        "Sorting Components ",
        "Processing nodes ",
        "note: " + waiting,
        "Done."};
    QCOMPARE(log, expected);
  }
};

int RunRunTest(int argc, char** argv) {
  TestRun test;
  return QTest::qExec(&test, argc, argv);
}

#include "RunTest.moc"
