// Runs the window tests in one QApplication, on whatever platform QT_QPA_PLATFORM names
// (offscreen under CTest). What the windows remember goes to a fresh folder, never the user's.
#include <QApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

int RunTextBridgeTest(int argc, char** argv);
int RunMainformTest(int argc, char** argv);
int RunDebugfrmTest(int argc, char** argv);
int RunDesktopTest(int argc, char** argv);
int RunSheetTest(int argc, char** argv);
int RunDatabaseEditorTest(int argc, char** argv);
int RunPlacementViewTest(int argc, char** argv);
int RunCatalogueWindowTest(int argc, char** argv);
int RunRunTest(int argc, char** argv);

int main(int argc, char** argv) {
  QStandardPaths::setTestModeEnabled(true);
  QTemporaryDir settings;
  if (!settings.isValid()) return 1;
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
  QApplication app(argc, argv);
  QApplication::setApplicationVersion("9.8.7");
  int failed = 0;
  failed += RunTextBridgeTest(argc, argv);
  failed += RunMainformTest(argc, argv);
  failed += RunDebugfrmTest(argc, argv);
  failed += RunDesktopTest(argc, argv);
  failed += RunSheetTest(argc, argv);
  failed += RunDatabaseEditorTest(argc, argv);
  failed += RunPlacementViewTest(argc, argv);
  failed += RunCatalogueWindowTest(argc, argv);
  failed += RunRunTest(argc, argv);
  return failed == 0 ? 0 : 1;
}
