// How fast the Placement view redraws while it pans, on a real window:
//   skelvane_view_bench HOME REPORT
// converts REPORT with the settings and databases of HOME (asking nothing), shows its board in
// a view of 1200 x 800 pixels, zooms in and out, and pans it across and back, each step painted
// at once. It prints the redraws a second while zooming with the whole board in sight, and while
// panning with nearly all of it in sight (boxes and airwires only) and zoomed in far enough for
// the labels.
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QWindow>
#include <cstdio>
#include <string>

#include "conversion/Conversion.h"
#include "conversion/ConversionState.h"
#include "conversion/HomeFiles.h"
#include "conversion/UserServices.h"
#include "ui/PlacementView.h"

namespace {

class QuietServices : public skelvane::UserServices {
 public:
  void Log(std::string_view) override {}
  void DebugLog(std::string_view) override {}
  bool WantsDebugLog() const override { return false; }
  void ClearDebug() override {}
  skelvane::AskResult Ask(const skelvane::Question&, skelvane::ShortText*) override {
    return skelvane::AskResult::kStopped;
  }
};

// Pans the view by step pixels per redraw, frames times, across and down and back; returns
// the redraws a second.
double Pan(skelvane::PlacementView& view, int frames, int step) {
  QScrollBar* across = view.horizontalScrollBar();
  QScrollBar* down = view.verticalScrollBar();
  QElapsedTimer timer;
  timer.start();
  for (int i = 0; i < frames; ++i) {
    int direction = (i / 50) % 2 == 0 ? 1 : -1;
    across->setValue(across->value() + direction * step);
    down->setValue(down->value() + direction * step / 2);
    view.viewport()->repaint();
  }
  return frames * 1000.0 / static_cast<double>(std::max<qint64>(1, timer.elapsed()));
}

// Zooms in and out by a step, frames times, each step painted at once; returns the redraws a
// second. A zoom draws everything in sight anew, where a pan draws only what comes into sight.
double ZoomInAndOut(skelvane::PlacementView& view, int frames) {
  QElapsedTimer timer;
  timer.start();
  for (int i = 0; i < frames; ++i) {
    view.Zoom(i % 2 == 0 ? 1.25 : 0.8);
    view.viewport()->repaint();
  }
  return frames * 1000.0 / static_cast<double>(std::max<qint64>(1, timer.elapsed()));
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: skelvane_view_bench HOME REPORT\n");
    return 2;
  }
  skelvane::ConversionState state;
  skelvane::InitConversionState(state, argv[1]);
  state.InputFileName = argv[2];
  state.MeasureBoard = true;
  state.DryRun = true;
  QuietServices services;
  if (skelvane::RunConversion(state, services) != skelvane::RunResult::kDone) {
    std::fprintf(stderr, "skelvane_view_bench: the run did not finish\n");
    return 1;
  }
  std::printf("converted\n");
  std::fflush(stdout);
  skelvane::PlacementView view;
  view.resize(1200, 800);
  view.show();
  view.ShowBoard(state);
  // A window not yet exposed paints nothing: the figures would be of nothing drawn.
  QElapsedTimer waited;
  waited.start();
  while ((view.windowHandle() == nullptr || !view.windowHandle()->isExposed()) &&
         waited.elapsed() < 10000) {
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  if (view.windowHandle() == nullptr || !view.windowHandle()->isExposed()) {
    std::fprintf(stderr, "skelvane_view_bench: the window was not shown\n");
    return 1;
  }
  std::printf("parts %zu, nets %d, platform %s\n", view.Picture().parts.size(),
              view.Picture().board.nets.NetCount(), qPrintable(QGuiApplication::platformName()));
  std::fflush(stdout);
  std::printf("zooming:      %.0f redraws a second\n", ZoomInAndOut(view, 20));
  std::fflush(stdout);
  view.Zoom(2);  // not quite all in sight, so that there is room to pan
  std::printf("whole board:  %.0f redraws a second\n", Pan(view, 300, 40));
  std::fflush(stdout);
  view.FitBoard();
  while (view.PartBox(0).height() * view.transform().m22() < 30) view.Zoom(1.25);
  std::printf("with labels:  %.0f redraws a second\n", Pan(view, 300, 40));
  std::fflush(stdout);
  return 0;
}
