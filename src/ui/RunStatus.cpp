#include "ui/RunStatus.h"
#include "conversion/Conversion.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QStringList>
#include <QTimer>
#include <algorithm>

namespace skelvane {

namespace {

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
    : state_(new QLabel(Tr("Ready"), bar)),
      progress_(new QProgressBar(bar)),
      timer_(std::make_unique<QTimer>()) {
  timer_->setSingleShot(true);
  QObject::connect(timer_.get(), &QTimer::timeout, progress_, [this] { UpdateBar(); });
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

RunStatus::~RunStatus() = default;

void RunStatus::Start() {
  state_->setText(Tr("Converting..."));
  running_ = true;
  waiting_ = false;
  clock_.start();
  timer_->start(delay_);
}

void RunStatus::Finish(RunResult result) {
  running_ = false;
  waiting_ = false;
  timer_->stop();
  progress_->hide();
  state_->setText(StateText(result));
}

void RunStatus::SetWaiting(bool waiting) {
  waiting_ = waiting;
  UpdateBar();
}

// The run goes on beside the window, which paints on its own: the bar only has to say whether
// the program is working, which it is not while a question waits for its answer.
void RunStatus::UpdateBar() {
  const bool busy = running_ && !waiting_ && clock_.isValid() && clock_.elapsed() >= delay_;
  progress_->setVisible(busy);
  if (running_ && !busy && !waiting_ && !timer_->isActive()) {
    timer_->start(std::max<qint64>(0, delay_ - clock_.elapsed()));
  }
}

}  // namespace skelvane
