// What a conversion asks its user, told with more than the prompt's text: the package, type and
// pin the question is about, the parts it concerns, and which answers it takes. Both front ends
// and the resolution sheet show the same context; the answer rules here are the prompts' own.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "conversion/ReportFormat.h"
#include "support/ShortText.h"
#include "support/StringChain.h"

namespace skelvane {

// kConfirm: whether a library answer that the catalogue of the user's libraries lacks is meant
// (prompt NotInCatalogueQuestion; "Yes" keeps it, anything else asks for the library again). It
// follows the library question it confirms and is no question of the sheet.
enum class QuestionKind { kLibrary, kPin, kConfirm };

struct Catalogue;

struct QuestionPart {
  std::string reference;
  std::string value;  // the part's type text
};

struct QuestionContext {
  QuestionKind kind = QuestionKind::kLibrary;
  std::string package;  // the form as the prompt shows it (upper case for a library question)
  std::string type;     // pin questions: the component's type, as the prompt shows it
  std::string pin;      // pin questions: the pin name as the report spells it
  // A library question: every part with the package, in report order. A pin question: the part
  // whose pin is asked.
  std::vector<QuestionPart> parts;
  std::string pin_field;   // pin questions: the report's own pin number field, maybe empty
  bool pad_names = false;  // pin questions: a pad name (AA24) is an answer (the wide layout)
  bool pad_lists = false;  // pin questions: a comma list of pads is an answer (a cut list)
  std::int32_t number = 0;  // library questions: this is question `number` of `count` of the run
  std::int32_t count = 0;
  // Library questions: a suggested answer and where it comes from ("in the catalogue under RCL"),
  // or, where the catalogue lists the package under several libraries, those as choices.
  std::string suggestion;
  std::string why;
  std::vector<std::string> choices;
  // Library questions: the pattern a rule for the package's family would have ("C0603_0.90MM_*"),
  // empty when the package has no family. kConfirm: the library to confirm.
  std::string family_pattern;
  std::string library;
  // The catalogue of the run, for completion and to tell an answer it lacks; null when the
  // Libraries setting names nothing.
  std::shared_ptr<const Catalogue> catalogue;
};

// The confirmation of a library answer that the catalogue lacks, and whether a reply to it keeps
// the answer ("Yes", "Y", any case).
QuestionContext ConfirmQuestion(std::string_view package, std::string_view library);
bool ConfirmedReply(std::string_view reply);

// The key under which a sheet row answers a question, compared as the look-ups compare:
// upper-cased and trimmed; kind, package, and for pins type and pin name.
std::string QuestionKey(QuestionKind kind, std::string_view package, std::string_view type,
                        std::string_view pin);
std::string QuestionKey(const QuestionContext& context);

// The library questions of a component pass: the forms that the library map lacks, in record
// order, each with its parts. Built on the first question, from the record at which it is asked
// on (every record before it has a known form), so that a pass that asks nothing pays nothing.
class LibraryQuestions {
 public:
  // The context of the question for form (upper case), asked at record `at` of parts, whose
  // records from `at` on are reference, type, form. known tells the forms the map holds.
  const QuestionContext& For(const StringChain& parts, std::int32_t at, const ShortText& form,
                             const std::function<bool(const ShortText&)>& known);

 private:
  bool built_ = false;
  std::vector<QuestionContext> questions_;
  std::unordered_map<std::string, std::size_t> index_;  // form -> its question
  QuestionContext unknown_;
};

// The context of a pin question (or of a pin numbered by an earlier answer).
QuestionContext PinQuestion(ReportLayout layout, std::string_view type, std::string_view form,
                            std::string_view pin_name, std::string_view reference,
                            std::string_view pin_field);

// The context in one line of at most width bytes: for a library question "3 of 61, used by 14
// parts: C1 (100n), C2 (10u) and 12 more", then its suggestion ("; suggested C: in the catalogue
// under C"); for a pin question "pin field A4,B4,A" when the report gave one; for a confirmation
// NotInCatalogueNote. Empty when there is nothing to tell.
std::string ContextNote(const QuestionContext& context, std::size_t width);

// The prompts' answer rules. A library answer is refused when it is empty or holds a control
// byte; blanks alone pass (they give an empty library name). Returns false with *reason set.
bool AcceptLibraryAnswer(std::string_view answer, std::string* reason = nullptr);
// A pin answer is a whole integer (the integer-field rule); where the question allows, a pad
// name or a comma list of pads. Sets *number to the number as stored and written: an integer as
// IntToStr gives it, pads upper-cased and joined by commas. Returns false with *reason set.
bool AcceptPinAnswer(std::string_view answer, bool pad_names, bool pad_lists, ShortText* number,
                     std::string* reason = nullptr);

// The rule of the prompt of context's question: true, with *stored set to what the run stores and
// uses for answer (the library as kept under long_names, the pin number as written); false, with
// *reason set when it is not null, for an answer the prompt refuses.
bool TakeAnswer(const QuestionContext& context, std::string_view answer, bool long_names,
                ShortText* stored, std::string* reason = nullptr);

// The library name that an answer is stored and used as: upper-cased and trimmed, and without
// long_names cut to the library map's 8 characters.
ShortText StoredLibraryName(std::string_view answer, bool long_names);
// "kept as " + what TakeAnswer stores for answer, when that is not the answer itself (upper case
// and the blanks around it aside): a library cut to its column, a number written another way.
// Empty when the answer is kept as given, or refused.
std::string StoredNote(const QuestionContext& context, std::string_view answer, bool long_names);

// "used by 29 parts" ("used by 1 part").
std::string UsedByNote(std::size_t parts);

}  // namespace skelvane
