// The main window: its menu, the command-line argument, the log, the Open dialog and the prompts
// of a conversion.
#include <string>
#include <vector>

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QStatusBar>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "ui/Debugfrm.h"
#include "ui/LineListModel.h"
#include "ui/Mainform.h"
#include "ui/UiTestSupport.h"
#include "ui/WarningsDock.h"

using skelvane::TDebugForm;
using skelvane::TMainFrm;
using namespace skelvane::testing;

namespace {

// The report of the prompt tests: one package and one pin name that no database knows yet.
std::string PromptReport(const ConversionHome& home) {
  // U1's only pin line has an empty pin number, so a run needs two answers: a library for package
  // DIP8, then a number for pin VCC.
  return home.Report("TIMER.NET", {"<<< COMPONENT LIST >>>", ComponentLine("NE555", "U1", "DIP8"),
                                   "", "<<< WIRE LIST >>>", "[00001] VCC",
                                   PinLine("U1", "", "VCC")});
}

// Both strings are compared whole with what the driver steps collect, so a change to a prompt's
// wording, case or spacing fails the prompt test.
const QString kLibraryPrompt = "Enter Library|Component : DIP8";
const QString kPinPrompt = "Enter PIN number|Pin 'VCC' U1 (NE555 DIP8)";

}  // namespace

// Qt Test runs the private slots in order of declaration; a slot whose name ends in _data only
// supplies the rows for the slot of the same name. Each test makes its own ConversionHome before
// the form and passes its path in, so reports, settings and databases written by one test are not
// met by the next.
class TestMainform : public QObject {
  Q_OBJECT

 private slots:
  // The menus and items the window has always had keep their names, captions and order; the
  // additions stand beside them.
  void MenuHasItsCommandsInOrder() {
    // Comes before the form is built, as the states compared below are those of a window just
    // constructed.
    ClearWindowSettings();
    ConversionHome home;
    TMainFrm form({}, home.dir.Path());
    QCOMPARE(form.windowTitle(), QString("Skelvane"));
    // One expected action. The position in the table matters as much as the content, as rows are
    // matched to actions by index.
    struct Item {
      const char* name;
      const char* caption;
      bool enabled;
    };
    struct Menu {
      const char* name;
      const char* caption;
      std::vector<Item> items;
    };
    // The enabled flags are those of a form built without a report: Convert is off here, and the
    // tests below see it turn on once a report is chosen. A new menu or item needs a row at its
    // exact place.
    const std::vector<Menu> expected = {
        {"MMFile",
         "&File",
         {{"MIOpen", "&Open", true},
          {"MIRecent", "&Recent Reports", false},
          {"MIConvert", "&Convert", false},
          {"MIStop", "Sto&p", false},
          {"MICheck", "C&heck...", false},
          {"MILoadSheet", "&Load Sheet...", false},
          {"MISaveSheet", "Save Shee&t...", false},
          {"MIOpenScriptFolder", "Open &Script Folder", false},
          {"MISettings", "S&ettings...", true},
          {"MINone1", "", true},
          {"MIExit", "E&xit", true}}},
        {"MMEdit",
         "&Edit",
         {{"MICopy", "&Copy", true},
          {"MICopyAll", "Copy &All", true},
          {"MISelectAll", "Select A&ll", true}}},
        {"MMView", "&View", {{"MIWarnings", "&Warnings", true}}},
        {"MMInfo",
         "&Info",
         {{"MiPartsDb", "&PartsDb", true},
          {"MiLog", "&Log", true},
          {"MiLibraries", "Li&braries...", true},
          {"MiLibraryRules", "Library &Rules...", true},
          {"MiPinDefinitions", "Pin &Definitions...", true},
          {"MiPlacement", "Place&ment", true}}},
        {"MMHelp", "&Help", {{"MIManual", "&Manual", true}, {"MIAbout", "&About Skelvane", true}}},
    };
    const QList<QAction*> menus = form.menuBar()->actions();
    // A failed QCOMPARE returns from the test, so the loop below cannot index past the end of a
    // shorter menu bar; the size check of the items does the same for each menu.
    QCOMPARE(menus.size(), static_cast<qsizetype>(expected.size()));
    for (std::size_t m = 0; m < expected.size(); ++m) {
      const QAction* menu = menus[static_cast<qsizetype>(m)];
      QCOMPARE(menu->menu()->objectName(), QString(expected[m].name));
      QCOMPARE(menu->text(), QString(expected[m].caption));
      const QList<QAction*> items = menu->menu()->actions();
      QCOMPARE(items.size(), static_cast<qsizetype>(expected[m].items.size()));
      for (qsizetype i = 0; i < items.size(); ++i) {
        const Item& want = expected[m].items[static_cast<std::size_t>(i)];
        QCOMPARE(items[i]->objectName(), QString(want.name));
        QCOMPARE(items[i]->text(), QString(want.caption));
        QCOMPARE(items[i]->isEnabled(), want.enabled);
        // A separator is an action like the others and is counted in items.size(), so it needs its
        // own row, with an empty caption.
        QCOMPARE(items[i]->isSeparator(), QString(want.name) == "MINone1");
      }
    }
  }

  void CommandLineArgumentChoosesAnExistingReport_data() {
    QTest::addColumn<QStringList>("arguments");  // "@" stands for the existing report
    QTest::addColumn<bool>("chosen");
    QTest::newRow("existing report") << QStringList{"@"} << true;
    QTest::newRow("missing report") << QStringList{"@.missing"} << false;
    QTest::newRow("a directory") << QStringList{"@dir"} << false;
    QTest::newRow("two arguments") << QStringList{"@", "@"} << false;
  }
  void CommandLineArgumentChoosesAnExistingReport() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, chosen);
    ConversionHome home;
    std::string report = home.Report("BOARD.NET", {"<<< COMPONENT LIST >>>"});
    // Makes BOARD.NETdir beside the report, for the "a directory" row: a path that exists but is
    // no file.
    QDir().mkdir(QString::fromStdString(report + "dir"));
    std::vector<std::string> args;
    // Drops the first character and appends the rest to the report's path: "@" gives BOARD.NET
    // itself, "@.missing" gives BOARD.NET.missing and "@dir" gives BOARD.NETdir.
    for (const QString& a : arguments) args.push_back(report + a.mid(1).toStdString());
    TMainFrm form(args, home.dir.Path());
    form.show();
    // Waits for the window to be active, not merely exposed; the tests further down call
    // FormActivate themselves instead of relying on this.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(form.findChild<QAction*>("MIConvert")->isEnabled(), chosen);
    QCOMPARE(form.State().InputFileName, chosen ? report : std::string());
    QCOMPARE(form.windowTitle(), chosen ? QString("BOARD.NET - Skelvane") : QString("Skelvane"));
    // A rejected argument leaves the log empty: no message tells that it was passed over.
    QCOMPARE(Lines(form.LogLines()), chosen ? std::vector<std::string>{"Input File : " + report}
                                            : std::vector<std::string>{});
  }

  void ClickOnTheLogLeavesNothingSelected() {
    ConversionHome home;
    TMainFrm form({}, home.dir.Path());
    for (const char* line : {"one", "two", "three"}) form.Log(line);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* list = form.findChild<QListView*>("ListBox1");
    // Row 1 is "two". visualRect answers in coordinates of the viewport, so the clicks must go to
    // list->viewport() and not to the list; the wait above gives the rows a real layout first.
    const QPoint second = list->visualRect(list->model()->index(1, 0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second);
    QVERIFY(list->selectionModel()->selectedIndexes().isEmpty());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second);
    QVERIFY(list->selectionModel()->selectedIndexes().isEmpty());
  }

  void FullLogLosesItsOlderHalfAndShowsTheNewestLine() {
    ConversionHome home;
    TMainFrm form({}, home.dir.Path(), /*capacity=*/100);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    for (int i = 1; i <= 101; ++i) form.Log("line " + std::to_string(i));
    std::vector<std::string> expected;
    for (int i = 51; i <= 101; ++i) expected.push_back("line " + std::to_string(i));
    QCOMPARE(Lines(form.LogLines()), expected);
    auto* list = form.findChild<QListView*>("ListBox1");
    QScrollBar* bar = list->verticalScrollBar();
    // Retried, as the view may scroll only when events are processed. The test for a maximum above
    // 0 is needed because a list without overflow has value and maximum both 0 and would pass
    // without scrolling.
    QTRY_VERIFY(bar->maximum() > 0 && bar->value() == bar->maximum());
    QVERIFY(list->selectionModel()->selectedIndexes().isEmpty());
  }

  void OpenDialogTakesItsSettingsAndRemembersTheChoice() {
    ConversionHome home;
    // The filter is a list of caption and pattern pairs divided by "|". The second caption already
    // holds "(*)" and still gets its pattern appended, hence "All files (*) (*)" below.
    WriteFile(home.dir.File("SKELVANE.INI"),
              CrLf({"[Settings]", "InputFilter=Reports|*.NET;*.NTL|All files (*)|*",
                    "DefaultInputExt=NETLIST"}));
    std::string report = home.Report("BOARD.NET", {"<<< COMPONENT LIST >>>"});
    TMainFrm form({}, home.dir.Path());
    QStringList history;
    // Must exist before MIOpenClick, which returns only when its dialog is closed. Each step
    // serves one dialog, in order: the first chooses the report, the second cancels.
    ModalDriver driver({
        [&](QWidget* w) {
          auto* dialog = qobject_cast<QFileDialog*>(w);
          QVERIFY(dialog != nullptr);
          QCOMPARE(dialog->windowTitle(), QString("Open Source File"));
          QCOMPARE(dialog->nameFilters(),
                   (QStringList{"Reports (*.NET *.NTL)", "All files (*) (*)"}));
          // The default suffix is cut to three letters, NETLIST to NET, while the name field keeps
          // the whole extension.
          QCOMPARE(dialog->defaultSuffix(), QString("NET"));
          auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
          QVERIFY(name != nullptr);
          QCOMPARE(name->text(), QString("*.NETLIST"));
          // The field starts with the pattern "*.NETLIST"; without clearing it the typed path
          // would be added to that text.
          name->clear();
          QTest::keyClicks(name, QString::fromStdString(report));
          QTest::keyClick(name, Qt::Key_Return);
        },
        [&](QWidget* w) {
          auto* dialog = qobject_cast<QFileDialog*>(w);
          QVERIFY(dialog != nullptr);
          history = dialog->history();
          // The settings lost their filter: every file is shown, not the last filter's.
          QCOMPARE(dialog->nameFilters(), QStringList{"*"});
          QCOMPARE(dialog->findChild<QLineEdit*>("fileNameEdit")->text(), QString("*.NET"));
          dialog->reject();
        },
    });
    form.MIOpenClick();
    QCOMPARE(form.State().InputFileName, report);
    QVERIFY(form.findChild<QAction*>("MIConvert")->isEnabled());
    // Rewritten while the form lives: the second dialog shows the new settings, so they are read
    // at each opening and not just at construction.
    WriteFile(home.dir.File("SKELVANE.INI"), CrLf({"[Settings]"}));
    form.MIOpenClick();  // cancelled: nothing changes
    QVERIFY(driver.Finished());
    QCOMPARE(driver.Unexpected(), 0);
    // The directory's path ends in a separator, which the entries of the dialog's history lack;
    // chopped(1) removes it.
    QVERIFY2(history.contains(QString::fromStdString(home.dir.Path()).chopped(1)),
             qPrintable(history.join(", ")));
    QCOMPARE(form.State().InputFileName, report);
    QCOMPARE(Lines(form.LogLines()), std::vector<std::string>{"Input File : " + report});
  }

  void PromptsAreAskedAgainOnCancelAndRemembered() {
    ConversionHome home;
    std::string report = PromptReport(home);
    TMainFrm form({report}, home.dir.Path());
    // Declared after form and therefore destroyed before it.
    TDebugForm debug(&form);
    form.AttachDebugForm(&debug);
    form.FormActivate();
    QStringList prompts;
    {
      // Five steps for two questions: a cancel repeats the library prompt, " dil " is trimmed and
      // stored as DIL, another cancel repeats the pin prompt, "x" is refused and asked again, and
      // "8" is taken. The block ends this driver before second_run starts.
      ModalDriver driver({Cancel(&prompts), Answer(&prompts, " dil "), Cancel(&prompts),
                          Answer(&prompts, "x"), Answer(&prompts, "8")});
      QVERIFY(RunToTheEnd(form));
      QCOMPARE(driver.Unexpected(), 0);
    }
    QCOMPARE(prompts, (QStringList{kLibraryPrompt, kLibraryPrompt, kPinPrompt, kPinPrompt,
                                   kPinPrompt}));
    QCOMPARE(form.LogLines().Line(form.LogLines().Count() - 1), std::string_view("Done."));
    QCOMPARE(ReadFile(home.dir.File("SKELVANE.ldf")), CrLf({Padded("DIP8", 20) + "DIL"}));
    QCOMPARE(ReadFile(home.dir.File("SKELVANE.pdf")),
             CrLf({Padded("NE555~DIP8", 40) + Padded("VCC", 16) + "8"}));
    // The answered number stands in the script where the report had none.
    QVERIFY(ReadFile(home.dir.File("TIMER.SCR")).find("\r\n   'U1' '8'\r\n") != std::string::npos);

    prompts.clear();
    // A driver without steps: any dialog counts as unexpected, so this run passes only if both
    // answers are known by now.
    ModalDriver second_run({});
    QVERIFY(RunToTheEnd(form));
    QCOMPARE(second_run.Unexpected(), 0);
    QCOMPARE(form.LogLines().Line(form.LogLines().Count() - 1), std::string_view("Done."));
  }

  // The check's warnings stand in the Warnings list with their count in the status bar, and the
  // selected one shows its report line; a clean run hides the list.
  void WarningsListShowsTheReportLine() {
    ConversionHome home;
    std::string report = home.Report(
        "BOARD.NET", {"<<< COMPONENT LIST >>>", ComponentLine("NE555", "U1", "DIP8"), "",
                      "<<< WIRE LIST >>>", "[00001] VCC", PinLine("U1", "8", "VCC"),
                      PinLine("U9", "1", "VCC")});
    // With the library known and the pin numbers given in the report, the run has nothing to ask.
    WriteFile(home.dir.File("SKELVANE.ldf"), CrLf({Padded("DIP8", 20) + "LIN"}));
    TMainFrm form({report}, home.dir.Path());
    form.show();
    form.FormActivate();
    QVERIFY(RunToTheEnd(form));
    QCOMPARE(form.LogLines().Line(form.LogLines().Count() - 1), std::string_view("Done."));
    QListWidget* list = form.Warnings().List();
    QVERIFY(form.Warnings().isVisible());
    QCOMPARE(list->count(), 1);
    QCOMPARE(
        list->item(0)->text(),
        QString("line 7: U9 is wired (pin U9.1 in net VCC), but the component list has no U9"));
    QVERIFY2(form.StatusNote().endsWith("; 1 warning"),
             qPrintable(form.StatusNote()));
    list->setCurrentRow(0);
    QCOMPARE(form.Warnings().ReportLine()->text(),
             "Report line 7: " + QString::fromStdString(PinLine("U9", "1", "VCC")) +
                 "\nNets: VCC\nReferences: U9");
    QVERIFY(list->wordWrap());  // a long warning is shown whole

    // Writes over the same file, so the form runs the changed report without choosing it again;
    // U9's pin line has become a second pin of U1.
    home.Report("BOARD.NET", {"<<< COMPONENT LIST >>>", ComponentLine("NE555", "U1", "DIP8"), "",
                              "<<< WIRE LIST >>>", "[00001] VCC", PinLine("U1", "8", "VCC"),
                              PinLine("U1", "4", "VCC")});
    QVERIFY(RunToTheEnd(form));
    QCOMPARE(list->count(), 0);
    QVERIFY(!form.Warnings().isVisible());
  }

  // Stop asks whether to keep the answers given (Keep the default); Keep commits the databases
  // with them and no script, Discard commits nothing.
  void StopAsksWhetherToKeepTheAnswers_data() {
    QTest::addColumn<int>("answered");  // prompts answered before Stop
    QTest::addColumn<QString>("button");  // of the keep box; none when nothing was answered
    QTest::newRow("at the library") << 0 << QString();
    QTest::newRow("at the pin, discarded") << 1 << QString("&Discard");
    QTest::newRow("at the pin, kept") << 1 << QString("&Keep");
  }
  void StopAsksWhetherToKeepTheAnswers() {
    QFETCH(int, answered);
    QFETCH(QString, button);
    ConversionHome home;
    std::string report = PromptReport(home);
    TMainFrm form({report}, home.dir.Path());
    form.FormActivate();
    QStringList prompts;
    QString question;
    bool default_keep = false;
    // The row decides the dialogs: with no answers only Stop at the library prompt, with one
    // answer the library, Stop at the pin prompt, then the keep box.
    std::vector<ModalDriver::Step> steps;
    if (answered > 0) steps.push_back(Answer(&prompts, "DIL"));
    steps.push_back(Stop(&prompts));
    if (!button.isEmpty()) {
      steps.push_back([&](QWidget* box) {
        auto* message = qobject_cast<QMessageBox*>(box);
        QVERIFY(message != nullptr);
        // Read before Press closes the box. The QVERIFY above leaves only this lambda when it
        // fails, so default_keep stays false and is checked again after the run.
        default_keep = message->defaultButton() != nullptr &&
                       message->defaultButton()->text() == "&Keep";
        Press(button, &question)(box);
      });
    }
    ModalDriver driver(steps);
    QVERIFY(RunToTheEnd(form));
    QCOMPARE(driver.Unexpected(), 0);
    // Finished shows that each planned dialog came, Unexpected that no other did; in the first row
    // this proves that no keep box appears.
    QVERIFY(driver.Finished());
    // The prompt at which Stop was pressed is recorded too, hence one more than the answers.
    QCOMPARE(prompts.size(), answered + 1);
    if (!button.isEmpty()) {
      QVERIFY2(question.startsWith("Keep the 1 answer given so far?"), qPrintable(question));
      QVERIFY(default_keep);
    }
    QCOMPARE(form.LogLines().Line(form.LogLines().Count() - 1),
             std::string_view("Conversion stopped."));
    QCOMPARE(ReadFile(home.dir.File("TIMER.SCR")), std::string("<missing>"));
    // Only the kept row writes the library database, with the one answer DIL.
    QCOMPARE(ReadFile(home.dir.File("SKELVANE.ldf")),
             button == "&Keep" ? CrLf({Padded("DIP8", 20) + "DIL"}) : std::string("<missing>"));
    // Missing in each row: no pin had been answered when the run was stopped.
    QCOMPARE(ReadFile(home.dir.File("SKELVANE.pdf")), std::string("<missing>"));
    QCOMPARE(form.findChild<QLabel*>("RunState")->text(), QString("Stopped"));
  }
};

// Returns 0 when all tests passed. The tests build widgets, so a QApplication must exist before
// the call.
int RunMainformTest(int argc, char** argv) {
  TestMainform test;
  return QTest::qExec(&test, argc, argv);
}

#include "MainformTest.moc"
