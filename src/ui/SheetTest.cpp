// The resolution sheet in the window (counts, filter, answers typed or taken from the
// suggestions, Save into the databases, Cancel, the sheet file) and the input box's context.
#include <QAbstractItemModel>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStringListModel>
#include <QTableView>
#include <QTest>
#include <string>
#include <vector>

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

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Two packages the map lacks (sot23 with a suggestion, SO8 without) and a named pin to ask.
class SheetHome : public ConversionHome {
 public:
  SheetHome() {
    WriteFile(dir.File("SKELVANE.ldf"), CrLf({Padded("SOT-23", 20) + "TRANS"}));
    report = Report("BOARD.NET", {"<<< COMPONENT LIST >>>", ComponentLine("LM358", "U1", "SO8"),
                                  ComponentLine("BC547", "Q1", "sot23"),
                                  ComponentLine("LM358", "U2", "SO8"), "", "<<< WIRE LIST >>>",
                                  "[00001] A", PinLine("U1", "", "OUT"), PinLine("Q1", "2", "B")});
  }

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
  QAbstractItemModel* model = ViewOf(dialog)->model();
  QVERIFY(model->setData(model->index(row, SheetModel::kAnswer), answer));
}

std::vector<std::string> Answers(const SheetDialog& dialog) {
  std::vector<std::string> answers;
  for (const SheetRow& row : dialog.Model().Rows()) answers.push_back(row.answer);
  return answers;
}

QString LastLine(const TMainFrm& form) {
  return Q(std::string(form.LogLines().Line(form.LogLines().Count() - 1)));
}

}  // namespace

class TestSheet : public QObject {
  Q_OBJECT

 private slots:
  void init() { ClearWindowSettings(); }

  void CheckCountsFiltersEditsTakesSuggestionsAndSaves() {
    SheetHome home;
    TMainFrm form({}, home.dir.Path());
    QVERIFY(form.ChooseReport(Q(home.report)));
    const std::string pins_before = home.PinDefinitions();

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

        view->sortByColumn(SheetModel::kPackage, Qt::DescendingOrder);
      QCOMPARE(view->model()->index(0, SheetModel::kPackage).data().toString(), QString("SOT23"));
      view->sortByColumn(-1, Qt::AscendingOrder);  // back to the order asked
      QCOMPARE(view->model()->index(0, SheetModel::kPackage).data().toString(), QString("SO8"));
      QCOMPARE(view->model()->index(2, SheetModel::kKind).data().toString(), QString("pin"));

      // The answer is typed in the view, with the known libraries offered.
        const QModelIndex first = view->model()->index(0, SheetModel::kAnswer);
        view->setCurrentIndex(first);
        view->edit(first);
        auto* editor = view->findChild<QLineEdit*>();
        QVERIFY(editor != nullptr);
        QVERIFY(editor->completer() != nullptr);
        auto* libraries = qobject_cast<QStringListModel*>(editor->completer()->model());
        QVERIFY(libraries != nullptr);
        QCOMPARE(libraries->stringList(), QStringList{"TRANS"});
        QTest::keyClicks(editor, "mcu_nxp_lib");
        QTest::keyClick(editor, Qt::Key_Return);  // the view commits the edit from the event loop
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
        QCOMPARE(Counts(dialog), QString("0 packages and 1 pin to answer"));
        SetAnswer(dialog, 2, "7");
        QVERIFY(!pin.data(Qt::ToolTipRole).isValid());
        QVERIFY(SaveButton(dialog)->isEnabled());
        QTest::mouseClick(SaveButton(dialog), Qt::LeftButton);
      }});
      form.MICheckClick();
      QVERIFY(driver.Finished());
      QCOMPARE(driver.Unexpected(), 0);
    }
    QVERIFY(seen);

    QCOMPARE(Q(home.LibraryMap()),
             Q(CrLf({Padded("SOT-23", 20) + "TRANS", Padded("SO8", 20) + "MCU_NXP_",
                     Padded("SOT23", 20) + "TRANS"})));
    QVERIFY(home.PinDefinitions() != pins_before);
    QVERIFY(!skelvane::FileExists(home.dir.File("BOARD.SCR")));

    // Convert asks nothing now.
    ModalDriver none({});
    form.MIConvertClick();
    QCOMPARE(none.Unexpected(), 0);
    QCOMPARE(LastLine(form), QString("Done."));
  }

  void CancelChangesNothing() {
    SheetHome home;
    TMainFrm form({}, home.dir.Path());
    QVERIFY(form.ChooseReport(Q(home.report)));
    const std::vector<std::string> before = {home.LibraryMap(), home.PinDefinitions()};

    {
      ModalDriver driver({[&](QWidget* w) {
        auto* dialog = qobject_cast<SheetDialog*>(w);
        QVERIFY(dialog != nullptr);
        QTest::mouseClick(dialog->findChild<QPushButton*>("TakeAllSuggestions"), Qt::LeftButton);
        SetAnswer(dialog, 0, "OPAMP");
        SetAnswer(dialog, 2, "7");
        QCOMPARE(Counts(dialog), QString("0 packages and 0 pins to answer"));
        QTest::keyClick(dialog, Qt::Key_Escape);
      }});
      form.MICheckClick();
      QVERIFY(driver.Finished());
      QCOMPARE(driver.Unexpected(), 0);
    }
    QCOMPARE(home.LibraryMap(), before[0]);
    QCOMPARE(home.PinDefinitions(), before[1]);

    // The questions are still asked.
    QStringList prompts;
    ModalDriver asked({Stop(&prompts)});
    form.MIConvertClick();
    QCOMPARE(prompts, QStringList{"Enter Library|Component : SO8"});
  }

  void SheetFilesRoundTripAndASavedSheetCanBeLoaded() {
    SheetHome home;
    skelvane::ConversionState state;
    skelvane::InitConversionState(state, home.dir.Path());
    state.InputFileName = home.report;
    std::vector<SheetRow> rows;
    QVERIFY(skelvane::CheckConversion(state, &rows));
    const std::string file = home.dir.File("board.tsv");
    {
      SheetDialog dialog(state, rows, {});
      SetAnswer(&dialog, 0, "OPAMP");
      SetAnswer(&dialog, 2, "x");
      QVERIFY(dialog.SaveSheetTo(Q(file)));
      std::vector<SheetRow> written = dialog.Model().Rows();
      QCOMPARE(Q(ReadFile(file)), Q(skelvane::WriteSheet(written)));
    }
    SheetDialog loaded(state, rows, {});
    QVERIFY(loaded.LoadSheetFrom(Q(file)));
    QCOMPARE(Answers(loaded), (std::vector<std::string>{"OPAMP", "", "x"}));
    QVERIFY(!SaveButton(&loaded)->isEnabled());
    QCOMPARE(Counts(&loaded), QString("1 package and 1 pin to answer"));

    WriteFile(home.dir.File("bad.tsv"), "kind\tpackage\n");
    QVERIFY(!loaded.LoadSheetFrom(Q(home.dir.File("bad.tsv"))));
    QVERIFY(loaded.findChild<QLabel*>("SheetMessage")->text().contains("bad.tsv:1: the header"));
    QCOMPARE(Answers(loaded), (std::vector<std::string>{"OPAMP", "", "x"}));

    // File/Load Sheet opens the sheet with the file's answers in it.
    TMainFrm form({}, home.dir.Path());
    QVERIFY(form.ChooseReport(Q(home.report)));
    ModalDriver driver({[&](QWidget* w) {
      auto* dialog = qobject_cast<SheetDialog*>(w);
      QVERIFY(dialog != nullptr);
      QCOMPARE(Answers(*dialog), (std::vector<std::string>{"OPAMP", "", "x"}));
      dialog->reject();
    }});
    QVERIFY(form.OpenSheet(Q(file)));
    QCOMPARE(driver.Unexpected(), 0);
  }

  void InputBoxShowsTheContextCompletesAndSaysWhatIsKept() {
    SheetHome home;
    TMainFrm form({}, home.dir.Path());
    QVERIFY(form.ChooseReport(Q(home.report)));
    QStringList notes;
    QStringList prompts;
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
        QCOMPARE(stored->isVisible() ? stored->text() : QString(), kept);
        *&prompts << PromptOf(box);
        QTest::keyClick(edit, Qt::Key_Return);
      };
    };
    ModalDriver driver(
        {library("mcu_nxp_lib", "kept as MCU_NXP_"), library("trans", ""), [&](QWidget* box) {
           auto* note = box->findChild<QLabel*>("ContextNote");
           notes << (note->isVisible() ? note->text() : QString("<hidden>"));
           auto* edit = box->findChild<QLineEdit*>();
           QVERIFY(edit->completer() == nullptr);
           QVERIFY(!box->findChild<QLabel*>("StoredNote")->isVisible());
           prompts << PromptOf(box);
           QTest::keyClicks(edit, "7");
           QTest::keyClick(edit, Qt::Key_Return);
         }});
    form.MIConvertClick();
    QVERIFY(driver.Finished());
    QCOMPARE(driver.Unexpected(), 0);
    QCOMPARE(prompts,
             (QStringList{"Enter Library|Component : SO8", "Enter Library|Component : SOT23",
                          "Enter PIN number|Pin 'OUT' U1 (LM358 SO8)"}));
    QCOMPARE(notes,
             (QStringList{"1 of 2, used by 2 parts: U1 (LM358), U2 (LM358)",
                          "2 of 2: Q1 (BC547); suggested TRANS (like package SOT-23)",
                          "<hidden>"}));
    QCOMPARE(LastLine(form), QString("Done."));
    QCOMPARE(Q(home.LibraryMap()),
             Q(CrLf({Padded("SOT-23", 20) + "TRANS", Padded("SO8", 20) + "MCU_NXP_",
                     Padded("SOT23", 20) + "TRANS"})));
  }
};

int RunSheetTest(int argc, char** argv) {
  TestSheet test;
  return QTest::qExec(&test, argc, argv);
}

#include "SheetTest.moc"
