// The resolution sheet: every question a conversion would ask, in the order asked, as one
// tab-separated table that a user or a program fills in and gives back as the run's answers.
//
//   kind	package	type	pin	references	suggestion	why	answer
//   library	SOT-23			Q1, Q2	SOT23	like package SOT23
//   pin	GT-USB-7082B	GT-USB-7082B	VBUS	J5_1
//
// A tab, CR, LF or backslash inside a field is written \t, \r, \n, \\.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "conversion/Questions.h"
#include "conversion/UserServices.h"

namespace skelvane {

struct ConversionState;

inline constexpr std::string_view kSheetHeader =
    "kind\tpackage\ttype\tpin\treferences\tsuggestion\twhy\tanswer";

struct SheetRow {
  QuestionKind kind = QuestionKind::kLibrary;
  std::string package;
  std::string type;  // empty in a library row
  std::string pin;   // empty in a library row
  std::vector<std::string> references;
  std::string suggestion;
  std::string why;
  std::string answer;
  std::int32_t line = 0;  // where a row read from a file stands in it
  QuestionContext question;  // what the question showed, for a row made by a check
};

// A field as the sheet writes it, and back. UnescapeField returns false for a backslash that is
// not followed by t, r, n or a backslash.
std::string EscapeField(std::string_view field);
[[nodiscard]] bool UnescapeField(std::string_view field, std::string* text);

// The header line and one line per row, each ended by an LF.
std::string WriteSheet(const std::vector<SheetRow>& rows);
// WriteSheet into a file, replacing it atomically. Returns false when it cannot be written.
[[nodiscard]] bool WriteSheetFile(const std::string& name, const std::vector<SheetRow>& rows);

// The kind field of a row: "library" or "pin".
std::string_view KindName(QuestionKind kind);

// Reads a sheet: the header line first (a line starting with # anywhere is a comment, a blank
// line is skipped), then rows in any order. Returns false with *error set to "LINE: REASON" at
// the first line that is no row. Rows keep their line numbers; rows without an answer are kept.
[[nodiscard]] bool ReadSheet(std::string_view text, std::vector<SheetRow>* rows,
                             std::string* error);
// ReadSheet on a file; a file that cannot be read gives "0: cannot be read".
[[nodiscard]] bool ReadSheetFile(const std::string& name, std::vector<SheetRow>* rows,
                                 std::string* error);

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
// given. Requires: the rows outlive this.
class SheetAnswers : public ForwardingServices {
 public:
  SheetAnswers(UserServices& inner, const std::vector<SheetRow>& rows);

  AskResult Ask(const Question& question, ShortText* answer) override;

  // The rows with an answer that no question used, in sheet order: batch mode names them once
  // the run is done.
  std::vector<const SheetRow*> Unused() const;

 private:
  const std::vector<SheetRow>& rows_;
  std::unordered_map<std::string, std::size_t> answered_;  // question key -> row
  std::vector<bool> used_;
};

}  // namespace skelvane
