// The run's part of the main window's status bar: its state (Ready, Converting..., Done, Stopped,
// Failed) and, on a board whose run takes longer than a moment, a busy bar.
#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

#include "conversion/ConversionState.h"

class QLabel;
class QProgressBar;
class QStatusBar;

namespace skelvane {

class RunStatus {
 public:
  // Adds the state and the (hidden) bar to bar, at its right end; bar owns them.
  explicit RunStatus(QStatusBar* bar);

  void Start();
  void Finish(RunResult result);
  bool Running() const { return running_; }

  // Called from the user services during a run, up to once per line: shows the busy bar once
  // the run has gone on for the delay, and then lets the window paint now and then.
  void Tick();

  // How long a run goes before the bar shows; a run on a small board ends before then.
  void SetDelay(int milliseconds) { delay_ = milliseconds; }
  // The width of the widest state, for the window's minimum size.
  int StateWidth() const;

 private:
  QLabel* state_;
  QProgressBar* progress_;
  bool running_ = false;
  int delay_ = 300;
  QElapsedTimer clock_;
  qint64 last_paint_ = 0;
};

}  // namespace skelvane
