#include "ui/ConversionWorker.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <functional>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "conversion/Conversion.h"
#include "conversion/HomeFiles.h"
#include "conversion/ResolutionSheet.h"

namespace skelvane {

// The run's services, called on the worker thread. Lines are gathered in one buffer and handed
// over in batches: the window is told once that lines wait, not once per line, so that a board
// with a million debug lines costs the window a few turns of its loop.
class ConversionWorker::Services : public UserServices {
 public:
  Services(ConversionWorker* worker, bool wants_debug, const ConversionState& state,
           std::string home)
      : worker_(worker), wants_debug_(wants_debug), state_(state), home_(std::move(home)) {}

  void Log(std::string_view text) override { Add(RunLine::Kind::kLog, text, {}); }
  void DebugLog(std::string_view text) override {
    if (wants_debug_) Add(RunLine::Kind::kDebug, text, {});
  }
  bool WantsDebugLog() const override { return wants_debug_; }
  void ClearDebug() override { Add(RunLine::Kind::kClearDebug, {}, {}); }
  void FileProblem(std::string_view path, std::string_view reason) override {
    Add(RunLine::Kind::kFileProblem, path, reason);
  }
  // A note comes in its turn among the lines: the wait for the home's lock shows while it lasts.
  void Note(std::string_view text) override { Add(RunLine::Kind::kNote, text, {}); }

  AskResult Ask(const Question& question, ShortText* answer) override {
    const RunFront::Place place = PlaceOf(question.context);
    AskResult result = AskResult::kStopped;
    OnWindow([&] { result = worker_->front_->AskOnWindow(question, place, answer); });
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

  // Where a question stands among those of its kind. The questions are found once, at the
  // first: a check of the report as the run began it (the databases hold nothing of this run
  // yet), which costs a board that asks nothing nothing at all.
  RunFront::Place PlaceOf(const QuestionContext& context) {
    if (!checked_) {
      checked_ = true;
      ConversionState check;
      InitConversionState(check, home_);
      check.InputFileName = state_.InputFileName;
      check.OutputOverride = state_.OutputOverride;
      std::vector<SheetRow> rows;
      if (CheckConversion(check, &rows)) {
        std::unordered_map<int, std::int32_t> counts;  // by kind
        for (const SheetRow& row : rows) {
          const int kind = static_cast<int>(row.kind);
          places_.try_emplace(QuestionKey(row.question), RunFront::Place{++counts[kind], 0});
        }
        for (const SheetRow& row : rows) {
          places_[QuestionKey(row.question)].count = counts[static_cast<int>(row.kind)];
        }
      }
      DoneConversionState(check);
    }
    auto it = places_.find(QuestionKey(context));
    return it == places_.end() ? RunFront::Place{} : it->second;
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
  const ConversionState& state_;  // the run's, read on the worker's thread only
  const std::string home_;
  bool checked_ = false;
  std::unordered_map<std::string, RunFront::Place> places_;  // question key -> place
  std::mutex mutex_;
  std::string text_;  // the texts of entries_, one after another
  std::vector<Entry> entries_;
};

ConversionWorker::ConversionWorker(RunFront* front, QObject* window)
    : QObject(window), front_(front) {}

ConversionWorker::~ConversionWorker() { Abort(); }

void ConversionWorker::Start(ConversionState* state, bool wants_debug, const std::string& home) {
  services_ = std::make_unique<Services>(this, wants_debug, *state, home);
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
