// The services through which a conversion reaches its user: the progress log, the debug log and
// the prompt. The window and the batch mode each implement them; the conversion never knows which
// one runs it.
#pragma once

#include <string_view>

#include "support/ShortText.h"

// What the conversion tells a front end with its questions: Questions.h.

namespace skelvane {

struct QuestionContext;

class UserServices {
 public:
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
  // Shows a modal one-line prompt. Sets *answer to the text typed, or to the empty text when the
  // prompt was cancelled, and returns true; returns false when the user stops the conversion.
  [[nodiscard]] virtual bool AskText(const ShortText& caption, const ShortText& prompt,
                                     ShortText* answer) = 0;
  // Says why a file could not be read or written, in the system's words ("Permission denied"),
  // right after the log line that names it, or alone for a file the run goes on without.
  virtual void FileProblem(std::string_view path, std::string_view reason) {
    (void)path;
    (void)reason;
  }
  // Asked just before the commit: false when the front end could not show the run's log (its
  // standard output failed), so that the run stops with nothing committed. The front end says
  // why.
  virtual bool LogIntact() { return true; }
  // A note for the user beside the progress log ("waiting for HOME, locked by another run").
  virtual void Note(std::string_view text) { (void)text; }
  // Tells what the AskText calls that follow ask about (the package, type and pin, the parts
  // concerned, the answers taken), once per question, just before its first AskText.
  virtual void Question(const QuestionContext& context) { (void)context; }
  // True when the services want to hear of every named pin that the pin definitions number
  // (NamedPin), so that a check can list the parts whose pins a question answers.
  virtual bool WantsNamedPins() const { return false; }
  // A named pin numbered by the definitions without asking; context as for a pin question.
  virtual void NamedPin(const QuestionContext& context) { (void)context; }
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
  bool AskText(const ShortText& caption, const ShortText& prompt, ShortText* answer) override {
    return inner_.AskText(caption, prompt, answer);
  }
  void FileProblem(std::string_view path, std::string_view reason) override {
    inner_.FileProblem(path, reason);
  }
  bool LogIntact() override { return inner_.LogIntact(); }
  void Note(std::string_view text) override { inner_.Note(text); }
  void Question(const QuestionContext& context) override { inner_.Question(context); }
  bool WantsNamedPins() const override { return inner_.WantsNamedPins(); }
  void NamedPin(const QuestionContext& context) override { inner_.NamedPin(context); }

 protected:
  UserServices& inner_;
};

}  // namespace skelvane
