#include "ui/ConversionWorker.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <functional>
#include <mutex>
#include <utility>

namespace skelvane {

// The run's services, called on the worker thread. Lines are gathered in one buffer and handed
// over in batches: the window is told once that lines wait, not once per line, so that a board
// with a million debug lines costs the window a few turns of its loop.
class ConversionWorker::Services : public UserServices {
 public:
  Services(ConversionWorker* worker, bool wants_debug)
      : worker_(worker), wants_debug_(wants_debug) {}

  void Log(std::string_view text) override { Add(RunLine::Kind::kLog, text, {}); }
  void DebugLog(std::string_view text) override {
    if (wants_debug_) Add(RunLine::Kind::kDebug, text, {});
  }
  bool WantsDebugLog() const override { return wants_debug_; }
  void ClearDebug() override { Add(RunLine::Kind::kClearDebug, {}, {}); }
  void FileProblem(std::string_view path, std::string_view reason) override {
    Add(RunLine::Kind::kFileProblem, path, reason);
  }

  AskResult Ask(const Question& question, ShortText* answer) override {
    AskResult result = AskResult::kStopped;
    OnWindow([&] { result = worker_->front_->AskOnWindow(question, answer); });
    return result;
  }
  void Answered(const Question& question, const ShortText& stored) override {
    OnWindow([&] { worker_->front_->AnsweredOnWindow(question, stored); });
  }
  bool KeepAnswers(std::int32_t answers) override {
    bool keep = false;
    OnWindow([&] { keep = worker_->front_->KeepAnswersOnWindow(answers); });
    return keep;
  }

  // On the window's thread: the lines said since the last call.
  void TakeLines(std::string* text, std::vector<RunLine>* lines) {
    std::vector<Entry> entries;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      text->swap(text_);
      text_.clear();
      entries.swap(entries_);
    }
    lines->clear();
    lines->reserve(entries.size());
    const std::string_view all(*text);
    for (const Entry& entry : entries) {
      lines->push_back({entry.kind, all.substr(entry.start, entry.size),
                        all.substr(entry.start + entry.size, entry.reason_size)});
    }
  }

  // Set on the window's thread when the window goes: questions are then answered with a stop.
  std::atomic<bool> aborted{false};

 private:
  struct Entry {
    RunLine::Kind kind;
    std::size_t start;
    std::size_t size;
    std::size_t reason_size;
  };

  void Add(RunLine::Kind kind, std::string_view text, std::string_view reason) {
    bool first = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      first = entries_.empty();
      entries_.push_back({kind, text_.size(), text.size(), reason.size()});
      text_.append(text);
      text_.append(reason);
    }
    if (first) {
      QMetaObject::invokeMethod(worker_, &ConversionWorker::DeliverLines, Qt::QueuedConnection);
    }
  }

  // Runs call on the window's thread and waits for it. The lines said before go first, as the
  // window handles its calls in order.
  void OnWindow(const std::function<void()>& call) {
    if (aborted) return;
    QMetaObject::invokeMethod(
        worker_,
        [this, &call] {
          worker_->DeliverLines();
          if (!aborted) call();
        },
        Qt::BlockingQueuedConnection);
  }

  ConversionWorker* worker_;
  const bool wants_debug_;
  std::mutex mutex_;
  std::string text_;  // the texts of entries_, one after another
  std::vector<Entry> entries_;
};

ConversionWorker::ConversionWorker(RunFront* front, QObject* window)
    : QObject(window), front_(front) {}

ConversionWorker::~ConversionWorker() { Abort(); }

void ConversionWorker::Start(ConversionState* state, bool wants_debug) {
  services_ = std::make_unique<Services>(this, wants_debug);
  Services* services = services_.get();
  thread_ =
      QThread::create([this, state, services] { result_ = RunConversion(*state, *services); });
  thread_->setObjectName("ConversionRun");
  connect(thread_, &QThread::finished, this, &ConversionWorker::Finished);
  thread_->start();
}

void ConversionWorker::Stop() {
  if (services_ != nullptr && Running()) services_->RequestStop();
}

void ConversionWorker::Abort() {
  if (!Running()) return;
  services_->aborted = true;
  services_->RequestStop();
  // A question the run has just put waits in this thread's queue: it is answered (with a stop)
  // here, since the window's loop does not turn meanwhile.
  while (!thread_->wait(10)) QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
  delete thread_;
  thread_ = nullptr;
}

void ConversionWorker::DeliverLines() {
  if (services_ == nullptr || services_->aborted) return;
  std::string text;
  std::vector<RunLine> lines;
  services_->TakeLines(&text, &lines);
  if (!lines.empty()) front_->RunLines(lines);
}

void ConversionWorker::Finished() {
  if (thread_ == nullptr) return;  // aborted: the window goes
  thread_->wait();
  delete thread_;
  thread_ = nullptr;
  DeliverLines();
  front_->RunFinished(result_);
}

}  // namespace skelvane
