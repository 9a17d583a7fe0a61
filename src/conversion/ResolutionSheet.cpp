#include "conversion/ResolutionSheet.h"

#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "conversion/Catalogue.h"
#include "conversion/Conversion.h"
#include "conversion/ConversionState.h"
#include "conversion/HomeFiles.h"
#include "conversion/Suggestions.h"

namespace skelvane {

namespace {

// An answer that the prompt of a question of kind takes, for a dry run to go on with.
std::string_view Placeholder(QuestionKind kind) {
  switch (kind) {
    case QuestionKind::kLibrary:
      return "?";
    case QuestionKind::kPin:
      return "0";
    case QuestionKind::kConfirm:
      return "Yes";  // a placeholder, or a sheet's answer, is the answer meant
  }
  return {};
}

// The services of a check: every question is recorded as a row and answered by a placeholder
// that its prompt takes, so that the run goes on as after a typed answer and asks each question
// once. Named pins that an answer numbers add their parts to the question's row.
class CheckServices : public UserServices {
 public:
  void Log(std::string_view text) override { last_log = text; }
  void DebugLog(std::string_view) override {}
  void ClearDebug() override {}
  void FileProblem(std::string_view path, std::string_view reason) override {
    problems.push_back(std::string(path) + ": " + std::string(reason));
  }

  AskResult Ask(const Question& question, ShortText* answer) override {
    const QuestionContext& context = question.context;
    *answer = Placeholder(context.kind);
    if (context.kind == QuestionKind::kConfirm) return AskResult::kAnswered;  // no row of its own
    SheetRow row;
    row.kind = context.kind;
    row.package = context.package;
    row.question = context;
    std::string key = QuestionKey(context);
    switch (context.kind) {
      case QuestionKind::kLibrary:
      case QuestionKind::kConfirm:
        break;
      case QuestionKind::kPin:
        row.type = context.type;
        row.pin = context.pin;
        break;
    }
    for (const QuestionPart& part : context.parts) row.references.push_back(part.reference);
    switch (context.kind) {
      case QuestionKind::kLibrary:
      case QuestionKind::kConfirm:
        break;
      case QuestionKind::kPin:
        for (const std::string& reference : row.references) pins_[key].insert(reference);
        pin_rows_.emplace(key, rows.size());
        break;
    }
    rows.push_back(std::move(row));
    return AskResult::kAnswered;
  }

  bool WantsNamedPins() const override { return true; }
  void NamedPin(const QuestionContext& context) override {
    auto row = pin_rows_.find(QuestionKey(context));
    if (row == pin_rows_.end()) return;
    for (const QuestionPart& part : context.parts) {
      if (pins_[row->first].insert(part.reference).second) {
        rows[row->second].references.push_back(part.reference);
      }
    }
  }

  std::vector<SheetRow> rows;
  std::string last_log;
  std::vector<std::string> problems;

 private:
  std::unordered_map<std::string, std::size_t> pin_rows_;  // question key -> row
  // The references each pin row lists already.
  std::unordered_map<std::string, std::unordered_set<std::string>> pins_;
};

// The user behind the answers of a save: it answers nothing, and leaves every question that no
// row answers (or that a row answers with what the prompt refuses) open, counting them.
class OpenServices : public UserServices {
 public:
  void Log(std::string_view text) override { last_log = text; }
  void DebugLog(std::string_view) override {}
  void ClearDebug() override {}
  AskResult Ask(const Question& question, ShortText* answer) override {
    // A sheet's answer that the catalogue lacks is the user's choice, made in the sheet.
    if (question.kind() == QuestionKind::kConfirm) {
      *answer = Placeholder(QuestionKind::kConfirm);
      return AskResult::kAnswered;
    }
    answer->Clear();
    open.insert(QuestionKey(question.context));
    return AskResult::kLeftOpen;
  }

  std::string last_log;
  std::unordered_set<std::string> open;  // the questions left open
};

std::string Counted(std::int32_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

}  // namespace

bool AcceptRowAnswer(const SheetRow& row, const QuestionContext* question, ReportLayout layout,
                     std::string* reason) {
  QuestionContext context;
  if (question != nullptr) {
    context = *question;
  } else {
    context.kind = row.kind;
    context.pad_names = layout == ReportLayout::kWide;
  }
  ShortText stored;
  return TakeAnswer(context, row.answer, /*long_names=*/true, &stored, reason);
}

bool CheckConversion(ConversionState& state, std::vector<SheetRow>* rows, std::string* failure,
                     std::vector<std::string>* problems) {
  CheckServices services;
  state.DryRun = true;
  RunResult result = RunConversion(state, services);
  state.DryRun = false;
  *rows = std::move(services.rows);
  if (problems != nullptr) *problems = std::move(services.problems);
  AddSuggestions(ReadLibraryEntries(LibraryMapFileName(state), state.LongNames),
                 ReadPinEntries(PinDefinitionsFileName(state), state.LongNames),
                 state.Libraries.get(), rows);
  for (SheetRow& row : *rows) {
    std::string used = UsedByNote(row.references.size());
    row.why = row.why.empty() ? used : row.why + "; " + used;
  }
  if (result != RunResult::kFailed) return true;
  if (failure != nullptr) *failure = services.last_log;
  return false;
}

bool SaveSheetAnswers(ConversionState& state, const std::vector<SheetRow>& rows,
                      std::string* failure, std::int32_t* left_open) {
  OpenServices user;
  SheetAnswers services(user, rows);
  // As the check runs it, so that the run asks exactly the check's questions in their order.
  state.DryRun = true;
  state.KeepDatabases = true;
  RunResult result = RunConversion(state, services);
  state.DryRun = false;
  state.KeepDatabases = false;
  if (left_open != nullptr) *left_open = static_cast<std::int32_t>(user.open.size());
  if (result == RunResult::kDone && !state.DatabasesNotSaved) return true;
  if (failure != nullptr) {
    *failure = user.last_log;
    if (state.DatabasesNotSaved) {
      failure->clear();
      for (const std::string& why : state.NotSaved) {
        if (!failure->empty()) *failure += "; ";
        *failure += why;
      }
    }
  }
  return false;
}

std::string RowRefusal(const SheetRow& row) {
  if (row.answer.empty()) return std::string();
  std::string reason;
  if (AcceptRowAnswer(row, &row.question, ReportLayout::kNarrow, &reason)) return std::string();
  return reason;
}

std::string ToAnswerNote(const std::vector<SheetRow>& rows) {
  std::int32_t packages = 0;
  std::int32_t pins = 0;
  for (const SheetRow& row : rows) {
    if (!row.answer.empty() && RowRefusal(row).empty()) continue;
    switch (row.kind) {
      case QuestionKind::kLibrary:
        ++packages;
        break;
      case QuestionKind::kPin:
        ++pins;
        break;
      case QuestionKind::kConfirm:
        break;
    }
  }
  return Counted(packages, "package", "packages") + " and " + Counted(pins, "pin", "pins") +
         " to answer";
}

bool TakeSuggestion(SheetRow* row) {
  if (row->suggestion.empty()) return false;
  row->answer = row->suggestion;
  return true;
}

std::int32_t TakeAllSuggestions(std::vector<SheetRow>* rows) {
  std::int32_t taken = 0;
  for (SheetRow& row : *rows) {
    if (row.answer.empty() && TakeSuggestion(&row)) ++taken;
  }
  return taken;
}

std::vector<const SheetRow*> TakeSheetAnswers(const std::vector<SheetRow>& sheet,
                                              std::vector<SheetRow>* rows) {
  std::unordered_map<std::string, std::size_t> asked;  // question key -> row
  for (std::size_t i = 0; i < rows->size(); ++i) {
    const SheetRow& row = (*rows)[i];
    asked.try_emplace(QuestionKey(row.kind, row.package, row.type, row.pin), i);
  }
  std::vector<const SheetRow*> unused;
  for (const SheetRow& row : sheet) {
    if (row.answer.empty()) continue;
    auto it = asked.find(QuestionKey(row.kind, row.package, row.type, row.pin));
    if (it == asked.end()) {
      unused.push_back(&row);
    } else {
      (*rows)[it->second].answer = row.answer;
    }
  }
  return unused;
}

std::vector<std::string> KnownLibraries(const ConversionState& state) {
  std::set<std::string> libraries;
  for (LibraryEntry& entry : ReadLibraryEntries(LibraryMapFileName(state), state.LongNames)) {
    if (!entry.library.empty()) libraries.insert(std::move(entry.library));
  }
  // The catalogue as a run would read it now; the settings are read afresh for that.
  SettingsFile settings;
  std::string reason;
  if (LoadSettings(SettingsFileName(state), &settings, &reason)) {
    Catalogue catalogue;
    std::vector<CatalogueProblem> problems;
    ReadCatalogue(ReadSetting(settings, "Settings", "Libraries").view(), state.ExeDir,
                  LongNamesOf(settings), &catalogue,
                  &problems);
    libraries.insert(catalogue.libraries.begin(), catalogue.libraries.end());
  }
  return std::vector<std::string>(libraries.begin(), libraries.end());
}

SheetAnswers::SheetAnswers(UserServices& inner, const std::vector<SheetRow>& rows)
    : ForwardingServices(inner) {
  for (std::size_t i = 0; i < rows.size(); ++i) answers_.Add(rows[i]);
  // A later answer to the same question is never found: the first stands.
  std::int32_t twice = 0;
  std::int32_t first = 0;
  (void)answers_.Finish(&twice, &first);
  used_.assign(static_cast<std::size_t>(answers_.Count()), false);
}

SheetAnswers::SheetAnswers(UserServices& inner, SheetAnswerTable answers)
    : ForwardingServices(inner), answers_(std::move(answers)) {
  used_.assign(static_cast<std::size_t>(answers_.Count()), false);
}

AskResult SheetAnswers::Ask(const Question& question, ShortText* answer) {
  std::int32_t row = answers_.Find(QuestionKey(question.context));
  if (row < 0) return inner_.Ask(question, answer);
  used_[static_cast<std::size_t>(row)] = true;
  if (question.AskedAgain()) {
    if (question.text.view() != answers_.Answer(row)) return inner_.Ask(question, answer);
    // The prompt's own rule refused the row's answer: the question is asked of the user after
    // all, as the user would first see it.
    Question first = question;
    first.text.Clear();
    first.refusal.clear();
    return inner_.Ask(first, answer);
  }
  used_[static_cast<std::size_t>(row)] = true;
  *answer = answers_.Answer(row);
  return AskResult::kAnswered;
}

std::vector<std::int32_t> SheetAnswers::Unused() const {
  std::vector<std::int32_t> lines;
  for (std::int32_t i = 0; i < answers_.Count(); ++i) {
    if (!used_[static_cast<std::size_t>(i)]) lines.push_back(answers_.Tag(i));
  }
  return lines;  // the answers are kept in sheet order
}

}  // namespace skelvane
