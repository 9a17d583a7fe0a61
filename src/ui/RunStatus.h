// The run's part of the main window's status bar: its state (Ready, Converting..., Done, Stopped,
// Failed) and, on a board whose run takes longer than a moment, a busy bar.
#pragma once

#include <QElapsedTimer>
#include <QtGlobal>
#include <memory>

#include "conversion/Conversion.h"
#include "conversion/ConversionState.h"

class QLabel;
class QProgressBar;
class QStatusBar;
class QTimer;

namespace skelvane {

class RunStatus {
 public:
  // Adds the state and the (hidden) bar to bar, at its right end; bar owns them.
  explicit RunStatus(QStatusBar* bar);
  ~RunStatus();

  void Start();
  void Finish(RunResult result);
  bool Running() const { return running_; }
  // While the run waits for its user (a question), the bar does not say it is busy.
  void SetWaiting(bool waiting);

  // How long a run goes before the bar shows; a run on a small board ends before then.
  void SetDelay(int milliseconds) { delay_ = milliseconds; }
  // The width of the widest state, for the window's minimum size.
  int StateWidth() const;

 private:
  void UpdateBar();

  QLabel* state_;
  QProgressBar* progress_;
  std::unique_ptr<QTimer> timer_;  // shows the bar once the run has gone on for the delay
  bool running_ = false;
  bool waiting_ = false;
  int delay_ = 300;
  QElapsedTimer clock_;
};

}  // namespace skelvane
