// The debug window: its frame and layout, the debug log, and the parts view of the main window's
// Info menu.
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <string>
#include <utility>
#include <vector>

#include "ui/Debugfrm.h"
#include "ui/TextBridge.h"
#include "ui/LineListModel.h"
#include "ui/Mainform.h"
#include "ui/UiTestSupport.h"

using skelvane::LineListModel;
using skelvane::TDebugForm;
using skelvane::TMainFrm;
using namespace skelvane::testing;

namespace {

// Written out by hand, not built as TensRuler builds it, so a mistake there shows up. A digit
// stands at each tenth column: column 10 holds 1, column 90 holds 9, and column 100 holds 0
// because 10 % 10 is 0.
const std::string kTensRuler =
    "         1         2         3         4         5         6         7         8         9"
    "         0";
const std::string kUnitsRuler =
    "1234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234"
    "567890";

// A step that notes what the debug window shows, whether it opened maximised, and closes it.
ModalDriver::Step Look(std::vector<std::string>* shown, bool* maximised = nullptr) {
  // The step keeps the two pointers and runs later, while the window is open, so what they point
  // to must outlive the driver that holds it.
  return [shown, maximised](QWidget* w) {
    auto* form = qobject_cast<TDebugForm*>(w);
    QVERIFY(form != nullptr);
    // Read from the list and not from form->Lines(), which stays the debug log even while
    // ShowParts has the list showing its own lines.
    QAbstractItemModel* model = form->findChild<QListView*>("ListBox1")->model();
    shown->clear();
    for (int i = 0; i < model->rowCount(); ++i) {
      shown->push_back(skelvane::FromQString(model->index(i, 0).data().toString()));
    }
    if (maximised != nullptr) *maximised = form->isMaximized();
    // The click ends the modal loop; until then the call that opened the window does not return to
    // the test.
    QTest::mouseClick(form->findChild<QPushButton*>("BtnClose"), Qt::LeftButton);
  };
}

// The main window with its debug window attached, as the program starts them.
struct Windows {
  explicit Windows(const ConversionHome& home, std::vector<std::string> arguments = {})
      : main(std::move(arguments), home.dir.Path()), debug(&main) {
    main.AttachDebugForm(&debug);
  }
  // The order of these two members matters. main is built first, so that debug can take it as its
  // parent, and debug is destroyed first, which takes it off main's children before main deletes
  // those it still has.
  TMainFrm main;
  TDebugForm debug;
};

}  // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the slot it is named after.
class TestDebugfrm : public QObject {
  Q_OBJECT

 private slots:
  void WindowHasACaptionAndNoCaptionButtons() {
    TDebugForm form;
    QCOMPARE(form.windowTitle(), QString("Debug"));
    const Qt::WindowFlags buttons = Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                                    Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint;
    // The mask joins every button hint, so a single one left on in the window flags makes the
    // result non-zero.
    QVERIFY((form.windowFlags() & buttons) == Qt::WindowFlags());
    QCOMPARE(form.findChild<QPushButton*>("BtnClose")->text(), QString("&Close"));
  }

  void ResizeKeepsTheButtonBelowAWholeNumberOfLines_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("initial size") << QSize(298, 300);
    QTest::newRow("wide") << QSize(640, 480);
    QTest::newRow("tall and narrow") << QSize(200, 700);
  }
  void ResizeKeepsTheButtonBelowAWholeNumberOfLines() {
    QFETCH(QSize, size);
    TDebugForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The constructor asks for a maximised window, so it has to be made normal before a size of
    // its own can hold.
    form.showNormal();
    form.resize(size);
    QTRY_COMPARE(form.size(), size);
    auto* list = form.findChild<QListView*>("ListBox1");
    auto* button = form.findChild<QPushButton*>("BtnClose");
    // The button keeps its place at the left and its margin of 8 below. At a height of 300 its top
    // is 300 - 33 - 8 = 259. The size 89 by 33 holds as long as the caption's size hint is no
    // larger.
    QCOMPARE(button->geometry(), QRect(8, size.height() - 33 - 8, 89, 33));
    QCOMPARE(list->pos(), QPoint(8, 8));
    QCOMPARE(list->width(), size.width() - 16);
    // As many whole lines as fit above the button with a gap of two margins.
    const int room = button->y() - 3 * 8;
    const int frame = 2 * list->frameWidth();
    const int line = form.Lines().LineHeight();
    // The frame is taken off first because it is no part of the lines; what is left must divide
    // evenly by the line height.
    QCOMPARE((list->height() - frame) % line, 0);
    // The two bounds together mean that no further line would fit. With a button top of 259 the
    // room is 235; a frame of 2 and lines of 17 would give a height of 223, between 218 and 235.
    QVERIFY2(list->height() <= room && list->height() > room - line,
             qPrintable(QString("height %1, room %2").arg(list->height()).arg(room)));
  }

  void DebugLogDropsLinesWhenFull() {
    TDebugForm form(nullptr, /*capacity=*/3);
    for (const char* line : {"a", "b", "c", "d"}) form.DebugLog(line);
    // The newest line is the one lost: the start of the trail is kept and "d" finds no room.
    QCOMPARE(Lines(form.Lines()), (std::vector<std::string>{"a", "b", "c"}));
    form.ClearDebug();
    form.DebugLog("e");
    // Clearing also gives the capacity back, or "e" would be dropped as "d" was.
    QCOMPARE(Lines(form.Lines()), std::vector<std::string>{"e"});
  }

  void PartsViewBeforeAnyRunShowsTheRulersOnly() {
    ConversionHome home;
    Windows windows(home);
    std::vector<std::string> shown;
    bool maximised = false;
    // The driver has to be in place before the click below, which returns only after the window
    // has been closed.
    ModalDriver driver({Look(&shown, &maximised)});
    windows.main.MiPartsDbClick();
    QVERIFY(driver.Finished());
    QVERIFY(maximised);
    QCOMPARE(shown, (std::vector<std::string>{"PartsDb : 0 Records", kTensRuler, kUnitsRuler}));
  }

  // The parts view has a list of its own: Info/Log after it still shows the last run's trail.
  void LogThenPartsViewThenTheLogAgain() {
    ConversionHome home;
    // Both packages of the report are in the map, so the run has no library to ask for.
    WriteFile(home.dir.File("SKELVANE.ldf"),
              CrLf({Padded("0805", 20) + "RESC", Padded("DIP8", 20) + "DIL"}));
    std::string report = home.Report(
        "BOARD.NET", {"<<< COMPONENT LIST >>>", ComponentLine("NE555", "U1", "DIP8"),
                      ComponentLine("10K", "R1", "0805"), "", "<<< WIRE LIST >>>", "[00001] VCC",
                      PinLine("U1", "8", "VCC"), PinLine("R1", "1", "A")});
    Windows windows(home, {report});
    windows.main.FormActivate();
    {
      // A driver without steps expects no dialog, so a prompt during the run is counted as
      // unexpected.
      ModalDriver no_prompts({});
      QVERIFY(RunToTheEnd(windows.main));
      QCOMPARE(no_prompts.Unexpected(), 0);
    }

    std::vector<std::string> log, parts, log_after;
    // One step for each window, used in the order in which the three clicks below open them.
    ModalDriver driver({Look(&log), Look(&parts), Look(&log_after)});
    windows.main.MiLogClick();
    windows.main.MiPartsDbClick();
    windows.main.MiLogClick();
    QVERIFY(driver.Finished());
    QCOMPARE(log, (std::vector<std::string>{R"(GetPin : "U1|8|VCC"  ->  8)",
                                            R"(GetPin : "R1|1|A"  ->  1)"}));
    // The fields are 10, 10, 30 and 20 wide, so they start at ruler columns 1, 11, 21 and 51. The
    // library DIL comes from the map's line for DIP8.
    const std::string u1 =
        Padded("DIL", 10) + Padded("U1", 10) + Padded("NE555", 30) + Padded("DIP8", 20);
    const std::string r1 =
        Padded("RESC", 10) + Padded("R1", 10) + Padded("10K", 30) + Padded("0805", 20);
    QCOMPARE(parts,
             (std::vector<std::string>{"PartsDb : 2 Records", kTensRuler, kUnitsRuler, u1, r1}));
    QCOMPARE(log_after, log);
  }

  // A run stopped at a library prompt leaves the records after it without a library; the view
  // shows their library columns blank, so every field stands under its ruler column.
  void PartsViewAfterAStopKeepsTheColumns() {
    ConversionHome home;
    // Only DIP8 is known, so U1 gets its library and the run first has to ask at R1.
    WriteFile(home.dir.File("SKELVANE.ldf"), CrLf({Padded("DIP8", 20) + "DIL"}));
    std::string report = home.Report(
        "BOARD.NET", {"<<< COMPONENT LIST >>>", ComponentLine("NE555", "U1", "DIP8"),
                      ComponentLine("10K", "R1", "0805"), ComponentLine("10K", "R2", "0805"), "",
                      "<<< WIRE LIST >>>", "[00001] VCC", PinLine("U1", "8", "VCC")});
    Windows windows(home, {report});
    windows.main.FormActivate();
    {
      QStringList prompts;
      ModalDriver driver({Stop(&prompts)});
      QVERIFY(RunToTheEnd(windows.main));
      QCOMPARE(driver.Unexpected(), 0);
      // R2 has the same unknown package, yet there is one prompt: the stop at R1 ends the run
      // before R2 is reached.
      QCOMPARE(prompts, QStringList{"Enter Library|Component : 0805"});
    }
    std::vector<std::string> parts;
    ModalDriver driver({Look(&parts)});
    windows.main.MiPartsDbClick();
    QVERIFY(driver.Finished());
    const std::string blank_library(10, ' ');
    // All three records are counted, as the stop removes none. Without the ten blanks R1 would
    // begin at ruler column 1 instead of 11.
    QCOMPARE(parts,
             (std::vector<std::string>{
                 "PartsDb : 3 Records", kTensRuler, kUnitsRuler,
                 Padded("DIL", 10) + Padded("U1", 10) + Padded("NE555", 30) + Padded("DIP8", 20),
                 blank_library + Padded("R1", 10) + Padded("10K", 30) + Padded("0805", 20),
                 blank_library + Padded("R2", 10) + Padded("10K", 30) + Padded("0805", 20)}));
  }
};

// Lets a main function elsewhere run this class; the result is 0 when every test passed.
int RunDebugfrmTest(int argc, char** argv) {
  TestDebugfrm test;
  return QTest::qExec(&test, argc, argv);
}

#include "DebugfrmTest.moc"
