// The Placement view after a run and during File/Check, what it tells of a part, the highlights,
// the zoom; and the Settings dialog, which writes only what changed and moves the preview.
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <string>
#include <vector>

#include "ui/LineListModel.h"
#include "ui/Mainform.h"
#include "ui/PlacementDock.h"
#include "ui/PlacementView.h"
#include "ui/SettingsDialog.h"
#include "ui/UiTestSupport.h"
#include "ui/WarningsDock.h"

using skelvane::PlacementView;
using skelvane::SettingsDialog;
using skelvane::TMainFrm;
using namespace skelvane::testing;

namespace {

// A chip with two capacitors in a row of three, and a pin of a part the list lacks (a warning
// that names the net VCC).
std::string ChipReport(const ConversionHome& home) {
  WriteFile(home.dir.File("SKELVANE.ldf"),
            CrLf({Padded("DIP8", 20) + "LIN", Padded("0805", 20) + "PASSIVE"}));
  return home.Report("BOARD.NET",
                     {"<<< COMPONENT LIST >>>", ComponentLine("100N", "C1", "0805"),
                      ComponentLine("10U", "C2", "0805"), ComponentLine("NE555", "U1", "DIP8"), "",
                      "<<< WIRE LIST >>>", "[00001] VCC", PinLine("U1", "8", "VCC"),
                      PinLine("C1", "1", "1"), PinLine("U9", "1", "VCC"), "[00002] TRIG",
                      PinLine("U1", "2", "TRIG"), PinLine("C2", "1", "1")});
}

void WriteSettings(const ConversionHome& home, const std::vector<std::string>& lines) {
  std::vector<std::string> all = {"; the settings of the tests", "[Settings]",
                                  "DestPath=" + home.dir.Path()};
  all.insert(all.end(), lines.begin(), lines.end());
  all.insert(all.end(), {"", "[Footer1]", "L0=WRITE %N.brd;"});
  WriteFile(home.dir.File("SKELVANE.INI"), CrLf(all));
}

// The centre of the box of the part with this reference, in the view's coordinates.
QPoint CentreOf(const PlacementView& view, const QString& reference) {
  for (std::size_t i = 0; i < view.Picture().parts.size(); ++i) {
    if (view.Picture().parts[i].reference == reference) {
      return view.mapFromScene(view.PartBox(static_cast<int>(i)).center());
    }
  }
  return {};
}

// Forty resistors, each joined to the next and to the one fifteen further on, so that airwires
// run across the board in every direction.
std::string ResistorReport(const ConversionHome& home) {
  WriteFile(home.dir.File("SKELVANE.ldf"), CrLf({Padded("0805", 20) + "PASSIVE"}));
  std::vector<std::string> lines = {"<<< COMPONENT LIST >>>"};
  for (int i = 1; i <= 40; ++i)
    lines.push_back(ComponentLine("10K", "R" + std::to_string(i), "0805"));
  lines.insert(lines.end(), {"", "<<< WIRE LIST >>>"});
  for (int i = 1; i <= 40; ++i) {
    lines.push_back("[" + std::to_string(i) + "] N" + std::to_string(i));
    lines.push_back(PinLine("R" + std::to_string(i), "2", "2"));
    lines.push_back(PinLine("R" + std::to_string(i % 40 + 1), "1", "1"));
    lines.push_back(PinLine("R" + std::to_string((i + 14) % 40 + 1), "1", "1"));
  }
  return home.Report("BOARD.NET", lines);
}

int PartNamed(const PlacementView& view, const QString& reference) {
  return view.PartAt(view.mapToScene(CentreOf(view, reference)));
}

}  // namespace

class TestPlacementView : public QObject {
  Q_OBJECT

 private slots:
  void ShowsTheBoardOfARun() {
    ClearWindowSettings();
    ConversionHome home;
    WriteSettings(home, {"PosIncX=10", "PosIncY=-10", "PosMaxX=20", "Placement=Connected"});
    TMainFrm form({ChipReport(home)}, home.dir.Path());
    form.show();
    form.FormActivate();
    QVERIFY(RunToTheEnd(form));
    QCOMPARE(form.LogLines().Line(form.LogLines().Count() - 1), std::string_view("Done."));
    // The chip between its capacitors: two steps of 10.
    QVERIFY2(form.StatusNote().contains("; airwire length 20;"), qPrintable(form.StatusNote()));
    // The first board opens the dock by itself.
    PlacementView& view = *form.Placement().View();
    QVERIFY(view.isVisible());
    QCOMPARE(view.Picture().parts.size(), std::size_t{3});
    // Every box inside the view after a fit, the chip in the middle, the boxes apart.
    const QRect inside = view.viewport()->rect();
    for (const QString reference : {"C1", "C2", "U1"}) {
      QVERIFY2(inside.contains(CentreOf(view, reference)), qPrintable(reference));
    }
    QVERIFY(CentreOf(view, "C1").x() < CentreOf(view, "U1").x() ||
            CentreOf(view, "C2").x() < CentreOf(view, "U1").x());
    QCOMPARE(PartNamed(view, "U1") >= 0, true);
    QCOMPARE(view.PartText(PartNamed(view, "U1")),
             QString("U1 NE555\nPackage DIP8, library LIN\nNets: VCC, TRIG"));
    QCOMPARE(view.PartText(PartNamed(view, "C2")),
             QString("C2 10U\nPackage 0805, library PASSIVE\nNets: TRIG"));

    // A click on a part highlights it; the warning of the net VCC highlights that net.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, CentreOf(view, "C2"));
    QCOMPARE(view.HighlightedPart(), PartNamed(view, "C2"));
    form.Warnings().List()->setCurrentRow(0);
    QCOMPARE(view.HighlightedPart(), -1);
    QCOMPARE(view.Picture().net_names[view.HighlightedNet()], QString("VCC"));

    // The wheel and the keys zoom; 0 fits again.
    const double fitted = view.transform().m11();
    QTest::keyClick(view.viewport(), Qt::Key_Plus);
    QVERIFY(view.transform().m11() > fitted);
    QWheelEvent wheel(QPointF(10, 10), view.viewport()->mapToGlobal(QPointF(10, 10)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &wheel);
    QTest::keyClick(view.viewport(), Qt::Key_Minus);
    QVERIFY(view.transform().m11() < fitted);
    QTest::keyClick(view.viewport(), Qt::Key_0);
    QCOMPARE(view.transform().m11(), fitted);

    // Closed by the user, the dock stays closed after the next run, which it still shows.
    form.findChild<QAction*>("MiPlacement")->trigger();
    QVERIFY(!view.isVisible());
    QVERIFY(RunToTheEnd(form));
    QVERIFY(!view.isVisible());
    QCOMPARE(view.Picture().parts.size(), std::size_t{3});
  }

  void PanningDrawsWhatAFreshDrawingDraws() {
    ClearWindowSettings();
    ConversionHome home;
    WriteSettings(home, {"PosIncX=100", "PosIncY=-100", "PosMaxX=700"});
    TMainFrm form({ResistorReport(home)}, home.dir.Path());
    form.show();
    form.FormActivate();
    QVERIFY(RunToTheEnd(form));
    PlacementView& view = *form.Placement().View();
    QCOMPARE(view.Picture().parts.size(), std::size_t{40});
    // Near enough for the labels and larger than the view, and moved across and down in steps,
    // each drawn at once: only what comes into sight is drawn anew.
    QApplication::processEvents();  // the dock laid out at its size
    while (view.PartBox(0).height() * view.transform().m22() < 40 ||
           view.horizontalScrollBar()->maximum() < 50 || view.verticalScrollBar()->maximum() < 50) {
      view.Zoom(1.25);
    }
    for (int step = 0; step < 6; ++step) {
      view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->value() + 7);
      view.verticalScrollBar()->setValue(view.verticalScrollBar()->value() + 5);
      view.viewport()->repaint();
    }
    QVERIFY(view.horizontalScrollBar()->value() > 0 && view.verticalScrollBar()->value() > 0);
    const QImage panned = view.viewport()->grab().toImage();
    QGraphicsItem* board = view.scene()->items().front();
    board->setCacheMode(QGraphicsItem::NoCache);
    board->setCacheMode(QGraphicsItem::DeviceCoordinateCache);
    view.viewport()->repaint();
    const QImage fresh = view.viewport()->grab().toImage();
    // A line drawn from another origin may step a row elsewhere, a few dozen pixels in all; a
    // strip not drawn, or drawn in the wrong place, differs in thousands.
    QCOMPARE(panned.size(), fresh.size());
    int differing = 0;
    for (int y = 0; y < fresh.height(); ++y) {
      for (int x = 0; x < fresh.width(); ++x) differing += panned.pixel(x, y) != fresh.pixel(x, y);
    }
    QVERIFY2(
        differing < fresh.width() * fresh.height() / 200,
        qPrintable(
            QString("%1 of %2 pixels differ").arg(differing).arg(fresh.width() * fresh.height())));
  }

  void ShowsTheBoardDuringCheck() {
    ClearWindowSettings();
    ConversionHome home;
    WriteSettings(home, {"PosIncX=10", "PosIncY=-10", "PosMaxX=100"});
    std::string report = ChipReport(home);
    std::remove(home.dir.File("SKELVANE.ldf").c_str());  // so that the check has questions
    TMainFrm form({report}, home.dir.Path());
    form.show();
    form.FormActivate();
    ModalDriver driver({[](QWidget* sheet) { sheet->close(); }});
    form.MICheckClick();
    QCOMPARE(driver.Unexpected(), 0);
    QCOMPARE(form.Placement().View()->Picture().parts.size(), std::size_t{3});
    QCOMPARE(ReadFile(home.dir.File("BOARD.SCR")), std::string("<missing>"));
  }

  void SettingsDialogWritesWhatChangedAndMovesThePreview() {
    ClearWindowSettings();
    ConversionHome home;
    WriteSettings(home, {"PosIncX=10", "PosIncY=-10", "PosMaxX=100", "LongNames=yes"});
    const std::string before = ReadFile(home.dir.File("SKELVANE.INI"));
    TMainFrm form({ChipReport(home)}, home.dir.Path());
    form.show();
    form.FormActivate();
    QVERIFY(RunToTheEnd(form));
    PlacementView& view = *form.Placement().View();
    const QPointF u1 = view.PartBox(PartNamed(view, "U1")).center();

    // Cancel leaves the file and the preview as they were.
    {
      ModalDriver cancel({[&](QWidget* w) {
        auto* dialog = qobject_cast<SettingsDialog*>(w);
        QVERIFY(dialog != nullptr);
        QCOMPARE(dialog->Field("PosMaxX")->text(), QString("100"));
        QVERIFY(dialog->LongNamesBox()->isChecked());
        QCOMPARE(dialog->PlacementBox()->currentIndex(), 0);
        dialog->Field("PosMaxX")->setText("0");  // one part a row
        QCOMPARE(view.PartBox(PartNamed(view, "U1")).center().x(), 0.0);
        dialog->reject();
      }});
      form.findChild<QAction*>("MISettings")->trigger();
      QCOMPARE(cancel.Unexpected(), 0);
    }
    QCOMPARE(ReadFile(home.dir.File("SKELVANE.INI")), before);
    QCOMPARE(view.PartBox(PartNamed(view, "U1")).center(), u1);

    // OK writes the changed keys, adds the missing one, and keeps every other byte.
    ModalDriver save({[&](QWidget* w) {
      auto* dialog = qobject_cast<SettingsDialog*>(w);
      QVERIFY(dialog != nullptr);
      dialog->Field("PosIncX")->setText("25");
      dialog->PlacementBox()->setCurrentIndex(1);
      dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    }});
    form.findChild<QAction*>("MISettings")->trigger();
    QCOMPARE(save.Unexpected(), 0);
    QCOMPARE(ReadFile(home.dir.File("SKELVANE.INI")),
             CrLf({"; the settings of the tests", "[Settings]", "DestPath=" + home.dir.Path(),
                   "PosIncX=25", "PosIncY=-10", "PosMaxX=100", "LongNames=yes",
                   "Placement=Connected", "", "[Footer1]", "L0=WRITE %N.brd;"}));
  }
};

int RunPlacementViewTest(int argc, char** argv) {
  TestPlacementView test;
  return QTest::qExec(&test, argc, argv);
}

#include "PlacementViewTest.moc"
