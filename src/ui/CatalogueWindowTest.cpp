// The catalogue of libraries and the rules for families in the window: the input box offers the
// family's pattern and the catalogue's libraries, a library the catalogue lacks is confirmed with
// Yes or No, and the sheet applies an answer to every package matching a pattern.
#include <QAction>
#include <QCheckBox>
#include <QCompleter>
#include <QLineEdit>
#include <QMessageBox>
#include <QStringListModel>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>
#include <string>
#include <vector>

#include "ui/DatabaseEditor.h"
#include "ui/Mainform.h"
#include "ui/SheetDialog.h"
#include "ui/SheetModel.h"
#include "ui/UiTestSupport.h"

using skelvane::SheetDialog;
using skelvane::TMainFrm;
using namespace skelvane::testing;

namespace {

// A home with a catalogue (C and R) and a board of two capacitors of one family and a resistor.
class CatalogueHome : public ConversionHome {
 public:
  CatalogueHome() {
    WriteFile(dir.File("libs.txt"), CrLf({"C", "R"}));
    // The catalogue is named without a folder, and DestPath is the home itself, where the tests
    // look for SKELVANE.rules and SKELVANE.ldf.
    WriteFile(dir.File("SKELVANE.INI"), CrLf({"[Settings]", "DestPath=" + dir.Path(),
                                              "Libraries=libs.txt"}));
    // The capacitors' packages differ only in their ends, HD and MD, so one pattern takes in both
    // and leaves R0805 out. C2 comes last, so that a rule made at C1 has a later component to
    // answer.
    report = Report("BOARD.NET", {"<<< COMPONENT LIST >>>",
                                  ComponentLine("100n", "C1", "C0402_0.55MM_HD"),
                                  ComponentLine("1k", "R1", "R0805"),
                                  ComponentLine("10n", "C2", "C0402_0.55MM_MD"), "",
                                  "<<< WIRE LIST >>>"});
  }
  std::string report;
};

class TestCatalogueWindow : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls init before each test, so no test starts with the window settings another one
  // left.
  void init() { ClearWindowSettings(); }

  void TheBoxAppliesAnAnswerToAFamilyAndConfirmsALibraryTheCatalogueLacks() {
    CatalogueHome home;
    TMainFrm form({}, home.dir.Path());
    QVERIFY(form.ChooseReport(Q(home.report)));
    QStringList prompts;
    QString pattern;
    QString confirm;
    // The boxes are modal and hold up the run, so their answers are laid down before it starts, in
    // the order the boxes come: C for the first package, CPNN for the second, No to the
    // confirmation, then R.
    ModalDriver driver({
        [&](QWidget* box) {
          prompts << PromptOf(box);
          auto* apply = box->findChild<QCheckBox*>("ApplyToFamily");
          QVERIFY(apply != nullptr && apply->isVisible());
          pattern = box->findChild<QLineEdit*>("FamilyPattern")->text();
          // Without a name findChild gives the first line edit it meets; the test relies on that
          // being the answer's field and not FamilyPattern.
          auto* edit = box->findChild<QLineEdit*>();
          auto* libraries = qobject_cast<QStringListModel*>(edit->completer()->model());
          // A QVERIFY that fails here leaves only the lambda; the test itself runs on with the
          // failure recorded.
          QVERIFY(libraries != nullptr && libraries->stringList().contains("R"));
          apply->setChecked(true);
          // Typed in lower case; the files checked below hold the library as C.
          QTest::keyClicks(edit, "c");
          QTest::keyClick(edit, Qt::Key_Return);
        },
        Answer(&prompts, "CPNN"),
        [&](QWidget* w) {
          auto* box = qobject_cast<QMessageBox*>(w);
          QVERIFY(box != nullptr);
          confirm = box->text();
          QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
        },
        [&](QWidget* box) {  // asked again, with why
          prompts << PromptOf(box);
          auto* edit = box->findChild<QLineEdit*>();
          QTest::keyClicks(edit, "r");
          QTest::keyClick(edit, Qt::Key_Return);
        },
    });
    QVERIFY(RunToTheEnd(form));
    QVERIFY(driver.Finished());
    QCOMPARE(driver.Unexpected(), 0);
    QCOMPARE(pattern, QString("C0402_0.55MM_*"));
    QCOMPARE(confirm, QString("CPNN is not one of your libraries: use it anyway?"));
    // C0402_0.55MM_MD has no prompt, since the rule made at the first one answers it. R0805 stands
    // twice because No puts its question again.
    QCOMPARE(prompts, (QStringList{"Enter Library|Component : C0402_0.55MM_HD",
                                   "Enter Library|Component : R0805",
                                   "Enter Library|Component : R0805"}));
    QCOMPARE(Q(ReadFile(home.dir.File("SKELVANE.rules"))), Q(CrLf({"C0402_0.55MM_*\tC"})));
    // The package answered in the box is learned beside its rule; the one the rule answered is
    // not.
    QCOMPARE(Q(ReadFile(home.dir.File("SKELVANE.ldf"))),
             Q(CrLf({Padded("C0402_0.55MM_HD", 20) + "C", Padded("R0805", 20) + "R"})));
  }

  void TheRulesAreASecondTableWhoseLibrariesComplete() {
    CatalogueHome home;
    TMainFrm form({}, home.dir.Path());
    QString title;
    QStringList offered;
    {
      // The block around this driver ends it before the second one is made for the next dialog.
      ModalDriver driver({[&](QWidget* w) {
        auto* editor = qobject_cast<skelvane::DatabaseEditor*>(w);
        QVERIFY(editor != nullptr);
        title = editor->windowTitle();
        // The home has no rules yet, so the new row is row 0, the one the indexes below use.
        editor->AddRowClick();
        auto* view = editor->findChild<QTableView*>("DatabaseView");
        // The delegate is asked directly for a field of column 1, the library, so that its
        // completer can be read without opening it in the view. The field is then the caller's to
        // delete.
        QWidget* field = view->itemDelegate()->createEditor(view, QStyleOptionViewItem(),
                                                            view->model()->index(0, 1));
        auto* edit = qobject_cast<QLineEdit*>(field);
        QVERIFY(edit != nullptr && edit->completer() != nullptr);
        offered = qobject_cast<QStringListModel*>(edit->completer()->model())->stringList();
        delete field;
        QAbstractItemModel* shown = view->model();
        // The values go in through the view's sorted and filtered model; no column is sorted, so
        // the row stays at 0 between the two calls.
        QVERIFY(shown->setData(shown->index(0, 0), "c0402*"));
        QVERIFY(shown->setData(shown->index(0, 1), "c"));
        QVERIFY(editor->SaveClick());
        // The editor asks about unsaved changes only while its undo stack is not clean; a question
        // here would be a box the driver has no step for.
        editor->reject();
      }});
      form.findChild<QAction*>("MiLibraryRules")->trigger();
      QVERIFY(driver.Finished());
      QCOMPARE(driver.Unexpected(), 0);
    }
    QVERIFY(title.startsWith("Library Rules - "));
    QCOMPARE(offered, (QStringList{"C", "R"}));
    QCOMPARE(Q(ReadFile(home.dir.File("SKELVANE.rules"))), Q(CrLf({"C0402*\tC"})));

    // Info/Libraries offers the rules as its second table.
    QString second;
    ModalDriver libraries({[&](QWidget* w) {
      auto* button = w->findChild<QPushButton*>("DatabaseSecondTable");
      // isHidden tells whether the button itself was hidden, as the editor leaves it until
      // SetSecondTable is called.
      QVERIFY(button != nullptr && !button->isHidden());
      second = button->text();
      qobject_cast<QDialog*>(w)->reject();
    }});
    form.findChild<QAction*>("MiLibraries")->trigger();
    QVERIFY(libraries.Finished());
    QCOMPARE(libraries.Unexpected(), 0);
    QCOMPARE(second, QString("&Rules for Families..."));
  }

  void TheSheetAppliesAnAnswerToEveryPackageMatching() {
    CatalogueHome home;
    TMainFrm form({}, home.dir.Path());
    QVERIFY(form.ChooseReport(Q(home.report)));
    ModalDriver driver({[&](QWidget* w) {
      auto* dialog = qobject_cast<SheetDialog*>(w);
      QVERIFY(dialog != nullptr);
      // A reference into the model, so the checks after ApplyToFamily see the new answers.
      const auto& rows = dialog->Model().Rows();
      QCOMPARE(rows.size(), std::size_t{3});
      // Row 0 has nothing to pass on yet, so the call must refuse although the pattern matches.
      QVERIFY(!dialog->ApplyToFamily(0, "C0402*"));  // no answer yet
      // Model() gives a const model, while setData changes it; the cast lets the test answer a row
      // as an edit in the table would.
      QAbstractItemModel* model = const_cast<skelvane::SheetModel*>(&dialog->Model());
      QVERIFY(model->setData(model->index(0, skelvane::SheetModel::kAnswer), "c"));
      QVERIFY(dialog->ApplyToFamily(0, "c0402*"));
      // The count is of the other rows only: C2 is answered, and row 0, which gave the answer, is
      // left out.
      QCOMPARE(dialog->findChild<QLabel*>("SheetMessage")->text(),
               QString("C for every package matching C0402*: 1 more row answered."));
      QCOMPARE(Q(rows[2].answer), QString("C"));  // the other capacitor
      QCOMPARE(Q(rows[1].answer), QString());
      // R0805 is outside the pattern and gets its answer by hand, so that saving has one package
      // to learn beside the rule.
      QVERIFY(model->setData(model->index(1, skelvane::SheetModel::kAnswer), "R"));
      dialog->SaveClick();
    }});
    QVERIFY(form.OpenSheet());
    QCOMPARE(driver.Unexpected(), 0);
    QCOMPARE(Q(ReadFile(home.dir.File("SKELVANE.rules"))), Q(CrLf({"C0402*\tC"})));
    // The rule answers both capacitors: only the package it leaves is learned.
    QCOMPARE(Q(ReadFile(home.dir.File("SKELVANE.ldf"))), Q(CrLf({Padded("R0805", 20) + "R"})));
  }
};

}  // namespace

// Returns 0 when no test failed, so the caller can use it as an exit code.
int RunCatalogueWindowTest(int argc, char** argv) {
  TestCatalogueWindow test;
  return QTest::qExec(&test, argc, argv);
}

#include "CatalogueWindowTest.moc"
