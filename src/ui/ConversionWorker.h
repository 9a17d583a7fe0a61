// A conversion on one worker thread beside the window. The run's services reach the window by
// queued calls: log lines in batches, questions and the keep-the-answers question as blocking
// calls, which the window answers on its own thread while it stays responsive.
#pragma once

#include <QObject>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/Conversion.h"
#include "conversion/ConversionState.h"
#include "conversion/UserServices.h"

class QThread;

namespace skelvane {

// What a run hands the window, in the order the run said it.
struct RunLine {
  enum class Kind { kLog, kDebug, kClearDebug, kFileProblem, kNote };
  Kind kind;
  std::string_view text;    // the line; the path of a file problem; the note
  std::string_view reason;  // a file problem's reason
};

// The window's part of a run, called on the window's thread.
class RunFront {
 public:
  virtual ~RunFront() = default;
  virtual void RunLines(const std::vector<RunLine>& lines) = 0;
  // place is where the question stands among the run's questions of its kind: "2 of 9"; both
  // are 0 when that is not known.
  struct Place {
    std::int32_t number = 0;
    std::int32_t count = 0;
  };
  [[nodiscard]] virtual AskResult AskOnWindow(const Question& question, Place place,
                                              ShortText* answer) = 0;
  virtual void AnsweredOnWindow(const Question& question, const ShortText& stored) = 0;
  virtual bool KeepAnswersOnWindow(std::int32_t answers) = 0;
  // The run has ended; every line it said has been handed over.
  virtual void RunFinished(RunResult result) = 0;
};

class ConversionWorker : public QObject {
  Q_OBJECT

 public:
  // Requires: front lives on the thread of window, and outlives this (a child of window).
  ConversionWorker(RunFront* front, QObject* window);
  ~ConversionWorker() override;  // stops a run and waits for its end

  // Runs RunConversion(*state, ...) on a new thread. Requires: !Running(); state is left alone
  // by the window until RunFinished. At its first question the run finds out, by a check of the
  // report with the settings and databases of home, which questions it will ask, so that each
  // can be told as "n of N".
  void Start(ConversionState* state, bool wants_debug, const std::string& home);
  bool Running() const { return thread_ != nullptr; }
  // Raises the run's stop flag: the run ends within a few lines (or at its question).
  void Stop();
  // Stops the run and waits for its end without asking the window anything more: for a window
  // that closes.
  void Abort();

 private:
  class Services;
  // Hands the lines the run said to the front, on the window's thread.
  void DeliverLines();
  void Finished();

  RunFront* front_;
  std::unique_ptr<Services> services_;
  QThread* thread_ = nullptr;
  RunResult result_ = RunResult::kFailed;
};

}  // namespace skelvane
