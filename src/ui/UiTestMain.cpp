// Runs the window tests in one QApplication, on whatever platform QT_QPA_PLATFORM names
// (offscreen under CTest).
#include <QApplication>

int RunTextBridgeTest(int argc, char** argv);
int RunMainformTest(int argc, char** argv);
int RunDebugfrmTest(int argc, char** argv);

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  int failed = 0;
  failed += RunTextBridgeTest(argc, argv);
  failed += RunMainformTest(argc, argv);
  failed += RunDebugfrmTest(argc, argv);
  return failed == 0 ? 0 : 1;
}
