#include "ui/RunStatus.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QStringList>
#include <algorithm>

namespace skelvane {

namespace {

constexpr int kPaintInterval = 100;  // milliseconds between paints during a long run

QString Tr(const char* text) { return QCoreApplication::translate("RunStatus", text); }

QString StateText(RunResult result) {
  switch (result) {
    case RunResult::kDone:
      return Tr("Done");
    case RunResult::kStopped:
      return Tr("Stopped");
    case RunResult::kFailed:
      break;
  }
  return Tr("Failed");
}

}  // namespace

RunStatus::RunStatus(QStatusBar* bar)
    : state_(new QLabel(Tr("Ready"), bar)), progress_(new QProgressBar(bar)) {
  state_->setObjectName("RunState");
  state_->setAccessibleName(Tr("Conversion state"));
  // As wide as the widest state, so that the bar does not jump as the state changes.
  state_->setMinimumWidth(StateWidth());
  progress_->setObjectName("RunProgress");
  progress_->setAccessibleName(Tr("Conversion in progress"));
  progress_->setRange(0, 0);  // busy: a run does not know how far it has come
  progress_->setMaximumWidth(120);
  progress_->setTextVisible(false);
  progress_->hide();
  bar->addPermanentWidget(progress_);
  bar->addPermanentWidget(state_);
}

int RunStatus::StateWidth() const {
  int widest = 0;
  for (const QString& state : {Tr("Ready"), Tr("Converting..."), StateText(RunResult::kDone),
                               StateText(RunResult::kStopped), StateText(RunResult::kFailed)}) {
    widest = std::max(widest, state_->fontMetrics().horizontalAdvance(state));
  }
  return widest + 2 * state_->margin() + 4;
}

void RunStatus::Start() {
  state_->setText(Tr("Converting..."));
  running_ = true;
  clock_.start();
  last_paint_ = -kPaintInterval;
}

void RunStatus::Finish(RunResult result) {
  running_ = false;
  progress_->hide();
  state_->setText(StateText(result));
}

// The run holds the event loop to its end, so the window paints only when asked to. Asking at
// most every kPaintInterval keeps the log and the bar alive on a big board, at the cost of a
// few turns of the loop a second, not one per line. User input waits for the run's end.
void RunStatus::Tick() {
  if (!running_) return;
  const qint64 now = clock_.elapsed();
  if (now < delay_ || now - last_paint_ < kPaintInterval) return;
  last_paint_ = now;
  progress_->show();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace skelvane
