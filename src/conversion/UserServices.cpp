/*
 * Puts a question to the services again and again until TakeAnswer accepts the answer or Ask
 * returns something other than kAnswered.
 */
#include "conversion/UserServices.h"

namespace skelvane {

AskResult AskUntilTaken(UserServices& services, Question question, ShortText* stored) {
  stored->Clear();
  for (;;) {
    ShortText answer;
    AskResult result = services.Ask(question, &answer);
    if (result != AskResult::kAnswered) return result;
    std::string reason;
    if (TakeAnswer(question.context, answer.view(), question.long_names, stored, &reason)) {
      services.Answered(question, *stored);
      return AskResult::kAnswered;
    }
    // The refused answer and its reason travel in the by-value question to the next Ask.
    question.text = answer;
    question.refusal = reason;
  }
}

}  // namespace skelvane
