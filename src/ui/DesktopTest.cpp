// The main window's desktop habits: shortcuts, the log's selection and copy, recent reports,
// drops, the title, the status bar, the Help menu, the remembered window state and the sizes.
#include <zlib.h>

#include <QAction>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <string>
#include <vector>

#include "ui/Debugfrm.h"
#include "ui/HelpCommands.h"
#include "ui/LineListModel.h"
#include "ui/Mainform.h"
#include "ui/TextBridge.h"
#include "ui/UiTestSupport.h"

using skelvane::TDebugForm;
using skelvane::TMainFrm;
using namespace skelvane::testing;

namespace {

// A directory path as Qt gives it: no separator at its end.
QString Folder(const TempDir& dir) { return QDir(Q(dir.Path())).absolutePath(); }

// Writes a report with one part and one pin into home and returns its path. Its package 0805 is
// not in the map until KnowPackage writes it, so a run without that stops at a library prompt.
std::string SmallReport(const ConversionHome& home, std::string_view name = "BOARD.NET") {
  return home.Report(name, {"<<< COMPONENT LIST >>>", ComponentLine("10K", "R1", "0805"), "",
                            "<<< WIRE LIST >>>", "[00001] A", PinLine("R1", "1", "A")});
}

// A home whose library map knows the small report's package, so that a run asks nothing.
void KnowPackage(const ConversionHome& home) {
  // A map line is the package name filled up to 20 columns, followed by the library.
  WriteFile(home.dir.File("SKELVANE.ldf"), CrLf({Padded("0805", 20) + "RESC"}));
}

// Catches the URLs the window would hand to the desktop, for as long as it lives.
class UrlCatcher : public QObject {
  Q_OBJECT

 public:
  // Qt calls the handler by its name in the string, which is why Open has to be invokable. Only
  // URLs of the file scheme are caught.
  UrlCatcher() { QDesktopServices::setUrlHandler("file", this, "Open"); }
  // The handler belongs to the whole process, so it is taken back here and does not outlast its
  // object.
  ~UrlCatcher() override { QDesktopServices::unsetUrlHandler("file"); }

  Q_INVOKABLE void Open(const QUrl& url) { urls << url; }

  QList<QUrl> urls;
};

// Sends a drag of data over form and drops it; returns whether the drag was accepted.
bool Drop(TMainFrm& form, QMimeData* data) {
  const QPoint at = form.rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  // sendEvent returns after the event has been handled, so the answer can be read at once. The
  // events only point to data, which stays the caller's.
  QApplication::sendEvent(&form, &enter);
  // A window that refuses the drag as it enters gets no drop, just as with a real mouse.
  if (!enter.isAccepted()) return false;
  QDropEvent drop(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&form, &drop);
  return drop.isAccepted();
}

QStringList RecentCaptions(TMainFrm& form) {
  auto* recent = form.findChild<QMenu*>("MMRecent");
  // Stands for the user opening the menu, without a popup on the screen, so that the captions are
  // those an opened menu would show.
  emit recent->aboutToShow();
  QStringList captions;
  for (QAction* action : recent->actions()) captions << action->text();
  return captions;
}

QString RunState(TMainFrm& form) { return form.findChild<QLabel*>("RunState")->text(); }

// text as a gzip file holds it, as a packager compresses documentation.
std::string GzipOf(const char* text) {
  // zlib's gz functions work on files, so the text takes a way through a temporary folder, which
  // is removed on return.
  QTemporaryDir folder;
  const QByteArray name = QFile::encodeName(folder.filePath("text.gz"));
  gzFile out = gzopen(name.constData(), "wb");
  gzputs(out, text);
  // Closing writes out what is still buffered and the end of the gzip stream; read before that,
  // the file would be incomplete.
  gzclose(out);
  QFile file(QString::fromLocal8Bit(name));
  return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

}  // namespace

class TestDesktop : public QObject {
  Q_OBJECT

 private slots:
  // Runs before each test, so that no recent reports, folder or window geometry reach one test
  // from another. Tests that build two windows rely on the settings lasting within the test.
  void init() { ClearWindowSettings(); }

  void ShortcutsTriggerTheirCommands() {
    ConversionHome home;
    KnowPackage(home);
    std::string report = SmallReport(home);
    TMainFrm form({}, home.dir.Path());
    form.show();
    // A shortcut is delivered only to the active window, so being visible is not enough here.
    QVERIFY(QTest::qWaitForWindowActive(&form));

    bool opened = false;
    {
      ModalDriver driver({[&](QWidget* w) {
        opened = qobject_cast<QFileDialog*>(w) != nullptr;
        // Turned down without a choice; the report is set directly further on.
        qobject_cast<QDialog*>(w)->reject();
      }});
      QTest::keyClick(&form, Qt::Key_O, Qt::ControlModifier);
      QVERIFY(driver.Finished());
    }
    QVERIFY(opened);
    form.activateWindow();
    // Closing the dialog need not make the window active again at once, and the next keys would be
    // lost until it is.
    QVERIFY(QTest::qWaitForWindowActive(&form));

    QVERIFY(form.ChooseReport(Q(report)));
    // The modifiers are spelled out as KeyboardModifiers in both entries so that the two pairs
    // have one type, which the list in braces needs.
    for (auto [key, modifiers] :
         {std::pair{Qt::Key_F5, Qt::KeyboardModifiers()},
          std::pair{Qt::Key_R, Qt::KeyboardModifiers(Qt::ControlModifier)}}) {
      // Puts another line last. Otherwise the "Done." of the first pass could satisfy the check in
      // the second even if its key did nothing.
      form.Log("-");
      QTest::keyClick(&form, key, modifiers);
      // The key starts the run, and its result can be read only once the run has ended.
      QVERIFY(WaitForRun(form));
      QCOMPARE(Q(std::string(form.LogLines().Line(form.LogLines().Count() - 1))), QString("Done."));
      QCOMPARE(RunState(form), QString("Done"));
    }

    // F1 opens the program's manual, plain or compressed, and without one says where to look.
    TempDir docs;
    WriteFile(docs.File("README.md"), "# Skelvane\n");
    WriteFile(docs.File("README.md.gz"), GzipOf("# Skelvane\n"));
    for (const std::string& manual : {docs.File("README.md"), docs.File("README.md.gz")}) {
      // The manual's path is kept outside the form, so it can be changed while the same window
      // stays open.
      skelvane::SetManualFile(Q(manual));
      UrlCatcher catcher;
      QTest::keyClick(&form, Qt::Key_F1);
      // Each pass has a new catcher, so the count starts at zero and one key press must open
      // exactly one file.
      QCOMPARE(catcher.urls.size(), 1);
      QFile opened(catcher.urls.front().toLocalFile());
      QVERIFY2(opened.open(QIODevice::ReadOnly), qPrintable(opened.fileName()));
      // For the compressed manual this shows that the file handed over holds the unpacked text and
      // not the gzip bytes.
      QCOMPARE(opened.readAll(), QByteArray("# Skelvane\n"));
    }
    {
      skelvane::SetManualFile({});
      QString message;
      ModalDriver driver({[&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        QVERIFY(box != nullptr);
        message = box->text();
        box->accept();
      }});
      QTest::keyClick(&form, Qt::Key_F1);
      // Polled, because the message box need not have been opened and answered by the time
      // keyClick returns.
      QTRY_VERIFY(driver.Finished());
      QVERIFY2(message.contains("man skelvane"), qPrintable(message));
    }

    // The message box took the focus; the shortcut goes to the window once it is active again.
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(&form, Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(!form.isVisible());
  }

  // A plain click selects nothing; Ctrl and Shift select, and Copy takes the selected lines in
  // order, decoded from code page 1252.
  void LogLinesAreSelectedWithCtrlAndShiftAndCopied() {
    ConversionHome home;
    TMainFrm form({}, home.dir.Path());
    for (const char* line : {"one", "two \xB5", "three", "four"}) form.Log(line);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    auto* list = form.findChild<QListView*>("ListBox1");
    // visualRect is in the coordinates of the viewport, so the clicks go to the viewport and not
    // to the list around it.
    auto at = [list](int row) { return list->visualRect(list->model()->index(row, 0)).center(); };
    QClipboard* clipboard = QGuiApplication::clipboard();

    // Row 3 is clicked before row 1, so the copied text shows that the order is that of the rows
    // and not of the clicks.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, at(3));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, at(1));
    QCOMPARE(list->selectionModel()->selectedRows().size(), 2);
    // Emptied first, so that text left from before cannot pass for a copy.
    clipboard->clear();
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clipboard->text(), QString("two \u00B5\nfour\n"));

    // The plain click selects nothing but still sets where a Shift selection starts: Shift at row
    // 2 then takes rows 0, 1 and 2.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at(0));
    QVERIFY(list->selectionModel()->selectedRows().isEmpty());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ShiftModifier, at(2));
    QCOMPARE(list->selectionModel()->selectedRows().size(), 3);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at(2));
    QVERIFY(list->selectionModel()->selectedRows().isEmpty());

    // Nor does a plain drag over the lines select them.
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at(0));
    // Moving over two rows with the button held is what would extend a selection in a list that
    // selects by dragging.
    QTest::mouseMove(list->viewport(), at(1));
    QTest::mouseMove(list->viewport(), at(2));
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at(2));
    QTRY_VERIFY(list->selectionModel()->selectedRows().isEmpty());

    QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(list->selectionModel()->selectedRows().size(), 4);
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clipboard->text(), QString("one\ntwo \u00B5\nthree\nfour\n"));

    // The list's context menu offers the same, and Copy All needs no selection.
    QStringList offered;
    for (QAction* action : list->actions()) offered << action->objectName();
    QCOMPARE(offered, (QStringList{"MICopy", "MICopyAll", "MISelectAll"}));
    // With this policy Qt builds the context menu from the list's own actions, so the names
    // checked above are what the menu offers.
    QCOMPARE(list->contextMenuPolicy(), Qt::ActionsContextMenu);
    list->selectionModel()->clear();
    clipboard->clear();
    form.findChild<QAction*>("MICopy")->trigger();
    // Copy with nothing selected leaves the clipboard as it was, here empty.
    QVERIFY(clipboard->text().isEmpty());
    form.findChild<QAction*>("MICopyAll")->trigger();
    QCOMPARE(clipboard->text(), QString("one\ntwo \u00B5\nthree\nfour\n"));
  }

  void RecentReportsKeepTheLastEightAndForgetVanishedOnes() {
    ConversionHome home;
    // Kept for comparison at the end: choosing reports must not change this file, since the recent
    // list is stored elsewhere.
    const std::string settings_before = ReadFile(home.dir.File("SKELVANE.INI"));
    std::vector<std::string> reports;
    {
      TMainFrm form({}, home.dir.Path());
      QCOMPARE(RecentCaptions(form), QStringList());
      // Nine reports for a list of eight, so the oldest, reports[0], falls out. Each index is one
      // less than the number in the name.
      for (int i = 1; i <= 9; ++i) {
        // One name holds an '&', which the menu shows as it is.
        reports.push_back(SmallReport(home, (i == 3 ? "R&" : "R") + std::to_string(i) + ".NET"));
        QVERIFY(form.ChooseReport(Q(reports.back())));
      }
      QVERIFY(form.ChooseReport(Q(reports[4])));  // chosen again: moves to the front, once
    }
    TMainFrm form({}, home.dir.Path());  // the list outlives the window
    QStringList expected;
    // Indices from newest to oldest. After nine choices the list is 8, 7, 6, 5, 4, 3, 2, 1;
    // choosing 4 again moves it to the front and leaves the length at eight.
    for (int i : {4, 8, 7, 6, 5, 3, 2, 1}) expected << Q(reports[static_cast<std::size_t>(i)]);
    QStringList captions = RecentCaptions(form);
    QCOMPARE(captions.size(), 8);
    for (int i = 0; i < 8; ++i) {
      // A single '&' in a menu text marks a key, so the one in the file name is doubled, while the
      // one before the number makes 1 to 8 the keys.
      QString name = QDir::toNativeSeparators(expected[i]).replace("&", "&&");
      QCOMPARE(captions[i], QString("&%1 %2").arg(i + 1).arg(name));
    }

    // A chosen recent report is chosen as Open chooses one.
    auto* recent = form.findChild<QMenu*>("MMRecent");
    recent->actions()[2]->trigger();  // R8.NET
    QCOMPARE(form.State().InputFileName, reports[7]);
    // One line only, because this is a new window: the choices made in the first one were logged
    // there.
    QCOMPARE(Lines(form.LogLines()), std::vector<std::string>{"Input File : " + reports[7]});
    QVERIFY(form.findChild<QAction*>("MIConvert")->isEnabled());
    QCOMPARE(form.windowTitle(), QString("R8.NET - Skelvane"));
    // Opening the menu again shows the report just chosen in first place.
    QCOMPARE(RecentCaptions(form)[0], QString("&1 ") + QDir::toNativeSeparators(expected[2]));

    // A vanished one leaves the list with a note, and the choice stays as it was.
    QVERIFY(QFile::remove(expected[3]));  // R7.NET
    emit recent->aboutToShow();
    // Still R7.NET: moving the third entry to the front shifted only the first three. The missing
    // file stays in the menu until it is chosen, and only then is it taken off.
    recent->actions()[3]->trigger();
    QCOMPARE(form.State().InputFileName, reports[7]);
    // The line count is unchanged, as the note goes to the status bar and not to the log.
    QCOMPARE(form.LogLines().Count(), 1);
    QVERIFY2(form.StatusNote().contains("R7.NET"),
             qPrintable(form.StatusNote()));
    captions = RecentCaptions(form);
    QCOMPARE(captions.size(), 7);
    QVERIFY(!captions.join(" ").contains("R7.NET"));
    QCOMPARE(ReadFile(home.dir.File("SKELVANE.INI")), settings_before);
  }

  void DroppedReportIsChosenAsOpenChoosesIt() {
    ConversionHome home;
    std::string report = SmallReport(home);
    std::string other = SmallReport(home, "OTHER.NET");
    TMainFrm form({}, home.dir.Path());
    // Qt offers drags only to widgets that accept drops, so without this the handlers would not be
    // asked.
    QVERIFY(form.acceptDrops());

    struct Refused {
      const char* what;
      QList<QUrl> urls;
    };
    // Between them the rows ask for exactly one URL, naming a local file that exists and is no
    // folder.
    const std::vector<Refused> refused = {
        {"two files", {QUrl::fromLocalFile(Q(report)), QUrl::fromLocalFile(Q(other))}},
        {"a folder", {QUrl::fromLocalFile(Folder(home.dir))}},
        {"a missing file", {QUrl::fromLocalFile(Q(report + ".missing"))}},
        {"a web address", {QUrl("https://example.org/BOARD.NET")}},
    };
    for (const Refused& row : refused) {
      QMimeData data;
      data.setUrls(row.urls);
      // False whether the drag was refused on entering or the drop itself was; the row's name
      // tells which case failed.
      QVERIFY2(!Drop(form, &data), row.what);
    }
    QMimeData text;
    // The text is the path of a report that exists, and it is refused all the same: only URLs
    // count as dropped files.
    text.setText(Q(report));
    QVERIFY(!Drop(form, &text));
    // Checked after all the refusals, so that none of them left a half-made choice behind.
    QCOMPARE(form.State().InputFileName, std::string());
    QCOMPARE(form.windowTitle(), QString("Skelvane"));
    QVERIFY(!form.findChild<QAction*>("MIConvert")->isEnabled());

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(Q(report))});
    // A single existing report is taken, with the effects of Open: the state, the log line, the
    // Convert command, the title and the recent list.
    QVERIFY(Drop(form, &data));
    QCOMPARE(form.State().InputFileName, report);
    QCOMPARE(Lines(form.LogLines()), std::vector<std::string>{"Input File : " + report});
    QVERIFY(form.findChild<QAction*>("MIConvert")->isEnabled());
    QCOMPARE(form.windowTitle(), QString("BOARD.NET - Skelvane"));
    QCOMPARE(RecentCaptions(form), QStringList{"&1 " + QDir::toNativeSeparators(Q(report))});
  }

  // The state of each run, the busy bar while one goes on, and the script's folder after Done.
  void StatusBarFollowsTheRun() {
    ConversionHome home;
    std::string report = SmallReport(home);
    TMainFrm form({}, home.dir.Path());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* bar = form.findChild<QProgressBar*>("RunProgress");
    auto* folder = form.findChild<QAction*>("MIOpenScriptFolder");
    QCOMPARE(RunState(form), QString("Ready"));
    QVERIFY(form.ChooseReport(Q(report)));

    form.SetProgressDelay(0);  // every run counts as long
    QString state_at_prompt;
    bool bar_at_prompt = false;
    {
      QStringList prompts;
      ModalDriver driver({[&](QWidget* box) {
        // Read before the prompt is answered, the only moment at which the run is under way and
        // waiting.
        state_at_prompt = RunState(form);
        bar_at_prompt = bar->isVisible();
        // Stop makes a step that notes the prompt in prompts; it is called here directly with the
        // box.
        Stop (&prompts)(box);
      }});
      QVERIFY(RunToTheEnd(form));
      QCOMPARE(driver.Unexpected(), 0);
    }
    QCOMPARE(state_at_prompt, QString("Converting..."));
    QVERIFY(!bar_at_prompt);  // the program is not busy while it waits for an answer
    QVERIFY(!bar->isVisible());
    QCOMPARE(RunState(form), QString("Stopped"));
    // A stopped run leaves no finished script whose folder could be opened.
    QVERIFY(!folder->isEnabled());

    // With a minute's delay the short runs that follow end before the busy bar is due.
    form.SetProgressDelay(60'000);
    // The window is already open when the map is written. The next run finds the package without
    // asking, so a run uses the map as it is on disk at that time.
    KnowPackage(home);
    QVERIFY(RunToTheEnd(form));
    QCOMPARE(RunState(form), QString("Done"));
    QVERIFY(folder->isEnabled());
    // The script's whole path is where the user looks after a run.
    const QString script =
        QFileInfo(skelvane::QStringFromFileName(form.State().OutputFileName)).absoluteFilePath();
    QVERIFY2(form.StatusNote().startsWith(
                 QString("Script written to %1").arg(QDir::toNativeSeparators(script))),
             qPrintable(form.StatusNote()));
    {
      UrlCatcher catcher;
      folder->trigger();
      // The folder is opened and not the script. Folder gives the path without a separator at its
      // end, which the URLs need to be equal.
      QCOMPARE(catcher.urls, QList<QUrl>{QUrl::fromLocalFile(Folder(home.dir))});
    }

    // With its report gone the same choice can no longer be converted. The failure must also turn
    // off the folder command that the run before had enabled.
    QVERIFY(QFile::remove(Q(report)));
    QVERIFY(RunToTheEnd(form));
    QCOMPARE(RunState(form), QString("Failed"));
    QVERIFY(!folder->isEnabled());

    form.ShowNote("Settings from the test");
    QCOMPARE(form.StatusNote(), QString("Settings from the test"));
    // The note and the run's state are shown apart, so a new note does not hide that the last run
    // failed.
    QCOMPARE(RunState(form), QString("Failed"));
  }

  void AboutNamesVersionLicenceAndHome() {
    ConversionHome home;
    TMainFrm form({}, home.dir.Path());
    QString text;
    ModalDriver driver({[&](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      QVERIFY(box != nullptr);
      text = box->text();
      box->accept();
    }});
    form.findChild<QAction*>("MIAbout")->trigger();
    QVERIFY(driver.Finished());
    // The folder is the one the window was given at its start. The loop names the missing piece
    // when one is not in the text.
    for (const QString& part :
         {QString("9.8.7"), QString("MIT"), QDir::toNativeSeparators(Q(form.State().ExeDir))}) {
      QVERIFY2(text.contains(part), qPrintable(part + " not in " + text));
    }
  }

  void WindowStateIsRestoredOnTheNextStart() {
    ConversionHome home;
    std::string report = SmallReport(home);
    const QRect placed(70, 80, 620, 410);
    {
      TMainFrm form({}, home.dir.Path());
      form.show();
      QVERIFY(QTest::qWaitForWindowExposed(&form));
      form.setGeometry(placed);
      // The window system may take a moment to place the window; closing it sooner could store the
      // old geometry.
      QTRY_COMPARE(form.geometry(), placed);
      ModalDriver driver({[&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        QVERIFY(dialog != nullptr);
        // This is the name field inside Qt's own file dialog, found by Qt's object name for it; a
        // native dialog would have no such child.
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        // The field may already hold a name, and the typed path would be added to it.
        name->clear();
        QTest::keyClicks(name, Q(report));
        QTest::keyClick(name, Qt::Key_Return);
      }});
      form.MIOpenClick();
      QVERIFY(driver.Finished());
      // The first window is closed and then destroyed at the end of the block, so the second one
      // can know its place only from the stored settings.
      form.close();
    }
    TMainFrm form({}, home.dir.Path());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.geometry(), placed);
    QString folder;
    ModalDriver driver({[&](QWidget* w) {
      // Before anything is chosen in it, the dialog must already stand in the folder of the report
      // opened by the first window.
      folder = qobject_cast<QFileDialog*>(w)->directory().absolutePath();
      qobject_cast<QDialog*>(w)->reject();
    }});
    form.MIOpenClick();
    QVERIFY(driver.Finished());
    QCOMPARE(folder, Folder(home.dir));
  }

  void DebugWindowKeepsTheSizeTheUserLeftIt() {
    const QRect placed(40, 50, 400, 300);
    // The flags start at the opposite of what is expected, so a step that did not run fails the
    // test instead of passing it.
    bool first_maximised = false;
    QRect shown;
    bool second_maximised = true;
    {
      TDebugForm form;
      ModalDriver driver({[&](QWidget* w) {
        first_maximised = w->isMaximized();
        // No geometry is stored yet, so ShowModal opened the window maximised; it must be normal
        // before it can take a size.
        w->showNormal();
        w->setGeometry(placed);
        QTRY_COMPARE(w->geometry(), placed);
        // Closing hides the window, and hideEvent then stores the geometry that the second form
        // restores.
        ClickButton(w, "&Close");
      }});
      form.ShowLog();
      QVERIFY(driver.Finished());
    }
    TDebugForm form;
    ModalDriver driver({[&](QWidget* w) {
      second_maximised = w->isMaximized();
      shown = w->geometry();
      ClickButton(w, "&Close");
    }});
    form.ShowLog();
    QVERIFY(driver.Finished());
    QVERIFY(first_maximised);
    QVERIFY(!second_maximised);
    QCOMPARE(shown, placed);
  }

  // At their minimum sizes, at any scale factor, no menu, label or button is cut, and every
  // control can be reached from the keyboard and is named for a screen reader.
  void NothingIsCutAtTheMinimumSize() {
    ConversionHome home;
    TMainFrm form({}, home.dir.Path());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The smallest size the user can reach is where a caption would be cut first.
    form.resize(form.minimumSize());
    QTRY_COMPARE(form.size(), form.minimumSize());
    QMenuBar* menus = form.menuBar();
    for (QAction* menu : menus->actions()) {
      const QRect item = menus->actionGeometry(menu);
      // A menu that finds no room on the bar can have an empty rectangle or one outside the bar,
      // so both are ruled out.
      QVERIFY2(!item.isEmpty() && menus->rect().contains(item), qPrintable(menu->text()));
    }
    auto* state = form.findChild<QLabel*>("RunState");
    QVERIFY(state->isVisible());
    // Measured in the label's own font with the longest state these tests see, so the shorter ones
    // fit too.
    QVERIFY(state->width() >= state->fontMetrics().horizontalAdvance("Converting..."));
    auto* log = form.findChild<QListView*>("ListBox1");
    QVERIFY(log->height() >= 2 * form.LogLines().LineHeight());

    TDebugForm debug;
    debug.show();
    QVERIFY(QTest::qWaitForWindowExposed(&debug));
    debug.showNormal();
    debug.resize(debug.minimumSize());
    QTRY_COMPARE(debug.size(), debug.minimumSize());
    auto* button = debug.findChild<QPushButton*>("BtnClose");
    auto* lines = debug.findChild<QListView*>("ListBox1");
    QVERIFY(button->width() >= button->sizeHint().width());
    QVERIFY(button->height() >= button->sizeHint().height());
    QVERIFY(debug.rect().contains(button->geometry()));
    // bottom() is the last row of pixels inside the rectangle, so a strict comparison means that
    // the list and the button share none.
    QVERIFY(lines->geometry().bottom() < button->geometry().top());
    QVERIFY(lines->height() > 0);

    for (QWidget* control : std::vector<QWidget*>{log, lines, button}) {
      // Tests the bit for the Tab key alone, since a control that also takes focus by a click has
      // more bits set. The label and the bar are missing here because they take no input, but they
      // need a name below.
      QVERIFY2(control->focusPolicy() & Qt::TabFocus, qPrintable(control->objectName()));
    }
    for (QWidget* control : std::vector<QWidget*>{log, lines, button, state,
                                                  form.findChild<QProgressBar*>("RunProgress")}) {
      QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
    }
    // Every menu and item has a key of its own within its menu.
    for (QAction* menu : menus->actions()) {
      QVERIFY2(menu->text().contains('&'), qPrintable(menu->text()));
      // A new set for each menu: the same key may be used in two menus, but not twice in one.
      QSet<QChar> keys;
      for (QAction* item : menu->menu()->actions()) {
        if (item->isSeparator()) continue;
        const qsizetype amp = item->text().indexOf('&');
        QVERIFY2(amp >= 0, qPrintable(item->text()));
        // The key is the letter after the '&', so "&Close" gives 'c'. Lower case makes 'C' and 'c'
        // count as the same key.
        const QChar key = item->text().at(amp + 1).toLower();
        QVERIFY2(!keys.contains(key), qPrintable(item->text()));
        keys.insert(key);
      }
    }
  }
};

// Called from a main function elsewhere, with its arguments passed on so that single tests can be
// chosen by name.
int RunDesktopTest(int argc, char** argv) {
  TestDesktop test;
  return QTest::qExec(&test, argc, argv);
}

#include "DesktopTest.moc"
