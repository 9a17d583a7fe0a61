// The resolution sheet in a run: the dry runs that find every question a conversion would ask
// and that save a sheet's answers, the prompts' judgement of its answers, and the services that
// answer a run from it. The sheet's lines are read and written in SheetFile.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "conversion/Questions.h"
#include "conversion/SheetAnswerTable.h"
#include "conversion/SheetFile.h"
#include "conversion/UserServices.h"

namespace skelvane {

struct ConversionState;

// Whether the prompt of question would take the row's answer; without a question, whether the
// prompt of its kind would in a report of the given layout. Returns false with *reason set.
bool AcceptRowAnswer(const SheetRow& row, const QuestionContext* question, ReportLayout layout,
                     std::string* reason);

// Runs the conversion of state.InputFileName as a dry run whose questions are all answered by
// placeholders, and sets *rows to those questions in the order asked, with suggestions from the
// databases. Nothing is written. Returns false when the run failed (the report could not be
// opened, or the script would replace it), with the run's own message in *failure when that is
// not null. The progress log is dropped; what the run says about files it goes on without (a
// catalogue place that cannot be read, a line of the rules that is no rule) goes to *problems,
// as "PATH: REASON", when that is not null.
[[nodiscard]] bool CheckConversion(ConversionState& state, std::vector<SheetRow>* rows,
                                   std::string* failure = nullptr,
                                   std::vector<std::string>* problems = nullptr);

// Runs the same dry conversion with the rows' answers taken as typed, and commits the two
// databases as that run writes them, never the script: a later conversion then asks nothing
// that the rows answer. A question that no row answers with an answer its prompt takes is left
// open: nothing is stored for it, and *left_open (when not null) counts those questions. Returns
// false when the run failed (the report could not be opened) or a database could not be saved,
// with *failure (when not null) saying why: the run's own last message, or "NAME: REASON" for
// each database not saved.
[[nodiscard]] bool SaveSheetAnswers(ConversionState& state, const std::vector<SheetRow>& rows,
                                    std::string* failure = nullptr,
                                    std::int32_t* left_open = nullptr);

// Why the prompt of the row's question would refuse its answer; empty when the answer is empty
// or taken. Requires: the row was made by a check (its question is set).
std::string RowRefusal(const SheetRow& row);

// How many rows still want an answer (none, or one the prompt refuses), as "19 packages and 2
// pins to answer" ("1 package", "1 pin").
std::string ToAnswerNote(const std::vector<SheetRow>& rows);

// Sets the row's answer to its suggestion. Returns false, and changes nothing, when the row has
// no suggestion.
bool TakeSuggestion(SheetRow* row);
// Takes the suggestion of every row that has one and no answer yet. Returns how many it took.
std::int32_t TakeAllSuggestions(std::vector<SheetRow>* rows);

// Copies into *rows the answer of every row of sheet that answers the same question. Returns the
// rows of sheet with an answer that no row of *rows asks, in sheet order.
std::vector<const SheetRow*> TakeSheetAnswers(const std::vector<SheetRow>& sheet,
                                              std::vector<SheetRow>* rows);

// The libraries that the library map of state holds, each once, in byte order: the answers a
// library prompt offers for completion.
std::vector<std::string> KnownLibraries(const ConversionState& state);

// Services that answer from a sheet: a question that a row with an answer answers gets that
// answer as if typed, and the prompt does not appear; every other call goes to the services
// given. The answers are copied: the rows need not outlive this.
class SheetAnswers : public ForwardingServices {
 public:
  SheetAnswers(UserServices& inner, const std::vector<SheetRow>& rows);
  // The same from the answers alone (ReadSheetAnswers).
  SheetAnswers(UserServices& inner, SheetAnswerTable answers);

  AskResult Ask(const Question& question, ShortText* answer) override;

  // The lines (for rows, their line fields) of the answers that no question used, in sheet
  // order: batch mode names them once the run is done.
  std::vector<std::int32_t> Unused() const;

 private:
  SheetAnswerTable answers_;  // tagged with the rows' lines
  std::vector<bool> used_;    // by answer
};

}  // namespace skelvane
