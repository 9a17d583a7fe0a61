#include "conversion/ResolutionSheet.h"

#include <fstream>
#include <iterator>
#include <set>
#include <unordered_set>

#include "conversion/Catalogue.h"
#include "conversion/Conversion.h"
#include "conversion/ConversionState.h"
#include "conversion/HomeFiles.h"
#include "conversion/Suggestions.h"
#include "support/FileSystem.h"

namespace skelvane {

namespace {

constexpr std::size_t kFields = 8;
constexpr std::string_view kKindLibrary = "library";
constexpr std::string_view kKindPin = "pin";

std::string JoinReferences(const std::vector<std::string>& references) {
  std::string joined;
  for (const std::string& reference : references) {
    if (!joined.empty()) joined += ", ";
    joined += reference;
  }
  return joined;
}

// The references of a field: separated by a comma and a blank, since a reference may hold a
// blank. No reference is empty: what stands between two separators with nothing is none.
std::vector<std::string> SplitReferences(std::string_view field) {
  std::vector<std::string> references;
  while (!field.empty()) {
    std::size_t end = field.find(", ");
    if (end != 0) references.emplace_back(field.substr(0, end));
    field.remove_prefix(end == std::string_view::npos ? field.size() : end + 2);
  }
  return references;
}

std::vector<std::string_view> SplitTabs(std::string_view line) {
  std::vector<std::string_view> fields;
  for (;;) {
    std::size_t tab = line.find('\t');
    fields.push_back(line.substr(0, tab));
    if (tab == std::string_view::npos) return fields;
    line.remove_prefix(tab + 1);
  }
}

std::string AtLine(std::int32_t line, std::string_view reason) {
  return std::to_string(line) + ": " + std::string(reason);
}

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

std::string EscapeField(std::string_view field) {
  std::string escaped;
  for (char c : field) {
    switch (c) {
      case '\t': escaped += "\\t"; break;
      case '\r': escaped += "\\r"; break;
      case '\n': escaped += "\\n"; break;
      case '\\': escaped += "\\\\"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

bool UnescapeField(std::string_view field, std::string* text) {
  text->clear();
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\') {
      *text += field[i];
      continue;
    }
    if (++i == field.size()) return false;
    switch (field[i]) {
      case 't': *text += '\t'; break;
      case 'r': *text += '\r'; break;
      case 'n': *text += '\n'; break;
      case '\\': *text += '\\'; break;
      default: return false;
    }
  }
  return true;
}

std::string WriteSheet(const std::vector<SheetRow>& rows) {
  std::string sheet(kSheetHeader);
  sheet += '\n';
  for (const SheetRow& row : rows) {
    const std::string fields[kFields] = {
        std::string(KindName(row.kind)),
        row.package, row.type, row.pin, JoinReferences(row.references), row.suggestion, row.why,
        row.answer};
    for (std::size_t i = 0; i < kFields; ++i) {
      if (i > 0) sheet += '\t';
      sheet += EscapeField(fields[i]);
    }
    sheet += '\n';
  }
  return sheet;
}

bool WriteSheetFile(const std::string& name, const std::vector<SheetRow>& rows) {
  std::string reason;
  return ReplaceFile(name, WriteSheet(rows), &reason);
}

std::string_view KindName(QuestionKind kind) {
  switch (kind) {
    case QuestionKind::kLibrary:
      return kKindLibrary;
    case QuestionKind::kPin:
      return kKindPin;
    case QuestionKind::kConfirm:
      break;  // no row of the sheet
  }
  return {};
}

bool ReadSheet(std::string_view text, std::vector<SheetRow>* rows, std::string* error) {
  rows->clear();
  bool header = false;
  std::unordered_map<std::string, std::int32_t> answered;  // question key -> line
  for (std::int32_t number = 1; !text.empty(); ++number) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == '#') continue;
    if (!header) {
      if (line != kSheetHeader) {
        *error = AtLine(number, "the header line must come first: " + EscapeField(kSheetHeader));
        return false;
      }
      header = true;
      continue;
    }
    std::vector<std::string_view> raw = SplitTabs(line);
    if (raw.size() != kFields) {
      *error = AtLine(number, std::to_string(kFields) + " fields expected, found " +
                                  std::to_string(raw.size()));
      return false;
    }
    std::string fields[kFields];
    for (std::size_t i = 0; i < kFields; ++i) {
      if (!UnescapeField(raw[i], &fields[i])) {
        *error = AtLine(number, "a backslash must be followed by t, r, n or a backslash");
        return false;
      }
    }
    SheetRow row;
    if (fields[0] == kKindLibrary) {
      row.kind = QuestionKind::kLibrary;
      if (!fields[2].empty() || !fields[3].empty()) {
        *error = AtLine(number, "a library row has no type and no pin");
        return false;
      }
    } else if (fields[0] == kKindPin) {
      row.kind = QuestionKind::kPin;
    } else {
      *error = AtLine(number, "the kind must be library or pin");
      return false;
    }
    row.package = fields[1];
    row.type = fields[2];
    row.pin = fields[3];
    row.references = SplitReferences(fields[4]);
    row.suggestion = fields[5];
    row.why = fields[6];
    row.answer = fields[7];
    row.line = number;
    if (!row.answer.empty()) {
      auto [first, added] =
          answered.try_emplace(QuestionKey(row.kind, row.package, row.type, row.pin), number);
      if (!added) {
        *error = AtLine(number, "answered already on line " + std::to_string(first->second));
        return false;
      }
    }
    rows->push_back(std::move(row));
  }
  if (!header) {
    *error = AtLine(1, "the header line must come first: " + EscapeField(kSheetHeader));
    return false;
  }
  return true;
}

bool ReadSheetFile(const std::string& name, std::vector<SheetRow>* rows, std::string* error) {
  std::ifstream in;
  if (IsRegularFile(name)) in.open(name, std::ios::binary);
  if (!in) {
    *error = AtLine(0, "cannot be read");
    return false;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return ReadSheet(text, rows, error);
}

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
    : ForwardingServices(inner), rows_(rows), used_(rows.size(), false) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const SheetRow& row = rows[i];
    if (!row.answer.empty()) {
      answered_.try_emplace(QuestionKey(row.kind, row.package, row.type, row.pin), i);
    }
  }
}

AskResult SheetAnswers::Ask(const Question& question, ShortText* answer) {
  auto row = answered_.find(QuestionKey(question.context));
  if (row == answered_.end()) return inner_.Ask(question, answer);
  used_[row->second] = true;
  if (question.AskedAgain()) {
    if (question.text.view() != rows_[row->second].answer) return inner_.Ask(question, answer);
    // The prompt's own rule refused the row's answer: the question is asked of the user after
    // all, as the user would first see it.
    Question first = question;
    first.text.Clear();
    first.refusal.clear();
    return inner_.Ask(first, answer);
  }
  *answer = rows_[row->second].answer;
  return AskResult::kAnswered;
}

std::vector<const SheetRow*> SheetAnswers::Unused() const {
  std::vector<const SheetRow*> unused;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (!used_[i] && !rows_[i].answer.empty()) unused.push_back(&rows_[i]);
  }
  return unused;
}

}  // namespace skelvane
