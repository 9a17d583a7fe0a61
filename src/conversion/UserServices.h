// The services through which a conversion reaches its user: the progress log, the debug log and
// the questions. The window and the batch mode each implement them; the conversion never knows
// which one runs it.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "conversion/Questions.h"
#include "support/ShortText.h"

namespace skelvane {

// One question put to the user: what it is about (its kind and context), the prompt's caption
// and text, and, when it is asked again, the answer given before and why it was not taken.
struct Question {
  const QuestionContext& context;
  ShortText caption;        // "Enter Library", "Enter PIN number"
  ShortText prompt;         // "Component : DIP8"
  ShortText text;           // the answer given before; empty the first time
  std::string refusal;      // why that answer was not taken; empty the first time
  bool long_names = false;  // the run keeps long names: what TakeAnswer stores depends on it
  // Library questions: where a front end may put a pattern ("C0603_0.90MM_*", proposed as the
  // context's family_pattern) to have the answer applied to every package matching it, as a
  // rule for families that the run uses from then on and commits. Null where none is taken.
  std::string* apply_to = nullptr;

  QuestionKind kind() const { return context.kind; }
  bool AskedAgain() const { return !refusal.empty(); }
};

enum class AskResult {
  kAnswered,  // *answer holds the text given; a cancelled prompt gives the empty text
  kStopped,   // the user stops the conversion
  // The question stays open: a dry run goes on as after a placeholder answer and stores
  // nothing for it (a sheet saved half-filled). A run that writes a script never gets it.
  kLeftOpen,
};

class UserServices {
 public:
  UserServices() = default;
  // A copy has a stop flag of its own, not yet set: the flag belongs to the run that polls it.
  UserServices(const UserServices&) {}
  UserServices& operator=(const UserServices&) { return *this; }
  virtual ~UserServices() = default;

  // Appends a line to the progress log.
  virtual void Log(std::string_view text) = 0;
  // Appends a line to the debug log (the pin trail, the saving of pin definitions).
  virtual void DebugLog(std::string_view text) = 0;
  // False when DebugLog drops every line: the conversion then does not make the pin trail, a
  // line per pin of the board.
  virtual bool WantsDebugLog() const { return true; }
  // Empties the debug log.
  virtual void ClearDebug() = 0;
  // Asks question and waits for the answer. The conversion asks again, with the refusal, until
  // the answer is one TakeAnswer takes; what it then stores, Answered says.
  [[nodiscard]] virtual AskResult Ask(const Question& question, ShortText* answer) = 0;
  // The answer to question was taken: stored is what the run stores and uses (the library as
  // kept, the pin number as written).
  virtual void Answered(const Question& question, const ShortText& stored) {
    (void)question;
    (void)stored;
  }
  // The run was stopped after `answers` answers were taken (answers > 0). True keeps them: the
  // databases are committed with those answers, and no script. The described stop, which keeps
  // nothing, is the default.
  virtual bool KeepAnswers(std::int32_t answers) {
    (void)answers;
    return false;
  }
  // Says why a file could not be read or written, in the system's words ("Permission denied"),
  // right after the log line that names it, or alone for a file the run goes on without.
  virtual void FileProblem(std::string_view path, std::string_view reason) {
    (void)path;
    (void)reason;
  }
  // True when the services want to hear of every named pin that the pin definitions number
  // (NamedPin), so that a check can list the parts whose pins a question answers.
  virtual bool WantsNamedPins() const { return false; }
  // A named pin numbered by the definitions without asking; context as for a pin question.
  virtual void NamedPin(const QuestionContext& context) { (void)context; }

  // The run's stop flag, which the passes poll between lines: a front end that runs the
  // conversion beside its user sets it from another thread, and the run then ends as stopped at
  // a prompt, within a few lines.
  void RequestStop() { stop_.store(true, std::memory_order_relaxed); }
  void ClearStop() { stop_.store(false, std::memory_order_relaxed); }
  virtual bool StopRequested() const { return stop_.load(std::memory_order_relaxed); }

 private:
  std::atomic<bool> stop_{false};
};

// Services that pass every call on to other services: the base of a front end's wrapper, which
// overrides only what it changes (answers from a sheet, a count of the questions). Requires: the
// inner services outlive this.
class ForwardingServices : public UserServices {
 public:
  explicit ForwardingServices(UserServices& inner) : inner_(inner) {}

  void Log(std::string_view text) override { inner_.Log(text); }
  void DebugLog(std::string_view text) override { inner_.DebugLog(text); }
  bool WantsDebugLog() const override { return inner_.WantsDebugLog(); }
  void ClearDebug() override { inner_.ClearDebug(); }
  AskResult Ask(const Question& question, ShortText* answer) override {
    return inner_.Ask(question, answer);
  }
  void Answered(const Question& question, const ShortText& stored) override {
    inner_.Answered(question, stored);
  }
  bool KeepAnswers(std::int32_t answers) override { return inner_.KeepAnswers(answers); }
  void FileProblem(std::string_view path, std::string_view reason) override {
    inner_.FileProblem(path, reason);
  }
  bool WantsNamedPins() const override { return inner_.WantsNamedPins(); }
  void NamedPin(const QuestionContext& context) override { inner_.NamedPin(context); }
  bool StopRequested() const override {
    return UserServices::StopRequested() || inner_.StopRequested();
  }

 protected:
  UserServices& inner_;
};

// Asks question until an answer is taken. On kAnswered, *stored is what the run stores for it
// and Answered has been told; on kLeftOpen (dry runs only) and kStopped, *stored is empty.
[[nodiscard]] AskResult AskUntilTaken(UserServices& services, Question question, ShortText* stored);

}  // namespace skelvane
