#include "conversion/Components.h"

#include <algorithm>
#include <string>
#include <vector>

#include "conversion/Catalogue.h"
#include "conversion/Conversion.h"
#include "conversion/ConversionState.h"
#include "conversion/DatabaseFiles.h"
#include "conversion/HomeFiles.h"
#include "conversion/LibraryMap.h"
#include "conversion/LibrarySources.h"
#include "conversion/Questions.h"
#include "conversion/ReportReader.h"
#include "conversion/ScriptWriter.h"
#include "conversion/Suggestions.h"
#include "conversion/UserServices.h"
#include "settings/SettingsFile.h"
#include "support/TextIndex.h"

namespace skelvane {

namespace {

// The library map for one pass, with the position of each form's first entry so that a component
// finds its library without a search through the map.
struct LibraryMap {
  StringChain Forms;
  StringChain Libraries;
  TextIndex first;
  std::int32_t read_count = 0;  // the entries before it came from the file
  FileStamp read_stamp;         // the file as it was read
  bool read_ok = true;          // false: the file exists but could not be read, and is not used

  void Add(const ShortText& form, const ShortText& library) {
    first.Add(form, Forms.Count());
    Forms.Add(form);
    Libraries.Add(library);
  }
  std::int32_t IndexOf(const ShortText& form) const { return first.Find(form); }
  void Clear() {
    Forms.Clear();
    Libraries.Clear();
    first.Clear();
  }
};

// Rewrites the map whole: the entries read first, then the new ones in the order they were asked.
void WriteLibraryMap(ConversionState& state, UserServices& services, const std::string& name,
                     const LibraryMap& map) {
  TextWriter file;
  if (!CreateDatabase(state, services, name, map.read_ok, &file)) return;
  DatabaseUpdate update{DatabaseUpdate::Kind::kLibraryMap, name, map.read_stamp, {}};
  for (std::int32_t i = 0; i < map.Forms.Count(); ++i) {
    file.WriteLine(LibraryMapLine({map.Forms.Get(i), map.Libraries.Get(i)}));
    if (i >= map.read_count) update.added.push_back({map.Forms.Get(i), map.Libraries.Get(i)});
  }
  FinishDatabase(state, services, &file, std::move(update));
}

// Asks for the library of form until an answer is taken and, when the catalogue of the user's
// libraries lacks it, confirmed (a library not confirmed is asked for again). Returns false when
// the run stops. *store is false for a question left open: *library is then a placeholder that
// is not stored.
// A pattern the user gives with the answer becomes a rule for families of the pass (AddRule).
[[nodiscard]] bool AskLibrary(ConversionState& state, UserServices& services,
                              const QuestionContext& context, const ShortText& form,
                              PassRules* rules, ShortText* library, bool* store) {
  Question question{context, "Enter Library", "Component : " + form, {}, {}, state.LongNames};
  std::string apply_to;
  question.apply_to = &apply_to;
  *store = true;
  for (;;) {
    switch (AskUntilTaken(services, question, library)) {
      case AskResult::kAnswered:
        break;
      case AskResult::kLeftOpen:
        *store = false;
        *library = "?";
        return state.DryRun;
      case AskResult::kStopped:
        return false;
    }
    if (state.Libraries == nullptr || state.Libraries->HasLibrary(library->view())) break;
    QuestionContext confirm = ConfirmQuestion(form.view(), library->view());
    Question confirming{confirm, "Confirm Library", NotInCatalogueQuestion(library->view()),
                        {}, {}, state.LongNames};
    ShortText reply;
    AskResult result = AskUntilTaken(services, confirming, &reply);
    if (result == AskResult::kStopped) return false;
    // A dry run that leaves the confirmation open takes the answer, as it would be typed.
    if (result == AskResult::kLeftOpen || ConfirmedReply(reply.view())) {
      std::vector<std::string>& used = state.Uncatalogued;
      if (std::find(used.begin(), used.end(), library->str()) == used.end()) {
        used.push_back(library->str());
      }
      break;
    }
    question.text = *library;
    question.refusal = NotInCatalogueNote(library->view());
    apply_to.clear();
  }
  ++state.AnswersTaken;
  if (!apply_to.empty()) rules->AddRule(apply_to, *library);
  return true;
}

// The trail line of a package that a rule answered.
std::string RuleTrail(const ShortText& form, const FamilyRule& rule, const std::string& file) {
  std::string line = "Library : \"" + form.str() + "\"  Rule \"" + rule.pattern.str() + "\"  (";
  line += rule.line > 0 ? file + ":" + std::to_string(rule.line) : std::string("added");
  line += ")  ->  " + rule.library.str();
  return line;
}

// The warning for a line whose reference was read from the wire list.
CheckWarning ReadFromWireList(const ReportComponent& component) {
  CheckWarning warning;
  warning.kind = "reference-from-wire-list";
  std::string reference(component.fields.reference);
  warning.text = "the value runs into the reference: read " + reference +
                 " as in the wire list, value " + std::string(component.fields.type);
  warning.references.push_back(reference);
  warning.report_line = component.line;
  return warning;
}

// Makes a record of every component line that can be placed, and marks the others.
void ReadComponentSection(ConversionState& state) {
  for (const ReportComponent& component : state.Report.Components()) {
    const ComponentFields& fields = component.fields;
    if (component.from_wire_list) state.ReadWarnings.push_back(ReadFromWireList(component));
    ShortText record =
        NewPartRecord(fields.reference, fields.type, fields.form, state.LongNames);
    std::string_view reference = NewRecordReference(record);
    std::string_view form = NewRecordForm(record);
    if (reference.empty()) {
      state.LeftOut.AddWithoutReference(NewRecordType(record), form, component.line);
    } else if (form.empty()) {
      state.LeftOut.AddWithoutPackage(reference, component.line);
    } else if (!ScriptWriter::AddFits(form, reference, state.Rotation.view())) {
      state.LeftOut.AddTooLong(reference, component.line);
    } else {
      state.PartsDb.Add(record);
      state.Intended.Component(component.line);
    }
  }
  if (state.LeftOut.AnyTakingPins()) {
    for (std::int32_t i = 0; i < state.PartsDb.Count(); ++i) {
      state.LeftOut.Placed(NewRecordReference(state.PartsDb.View(i)));
    }
  }
}

}  // namespace

bool LoadComponents(ConversionState& state, UserServices& services) {
  services.Log("Loading components ");
  ReportLayout setting =
      ParseReportLayout(ReadSetting(state.Settings, "Settings", "ReportLayout"));
  state.Report.Begin(&state.InFile, setting);
  state.Format = state.Report.Format();
  bool wide = state.Format.wide();
  if (setting != ReportLayout::kAuto || wide) {
    services.Log(wide ? "Report layout : Wide" : "Report layout : Narrow");
  }
  ReadComponentSection(state);
  state.Report.EndComponents();
  StringChain& parts = state.PartsDb;
  if (parts.Count() == 0) services.Log("No Parts found.");
  return parts.Count() > 0;
}

bool ResolveLibraries(ConversionState& state, UserServices& services) {
  std::string name = LibraryMapFileName(state);
  LibraryMap map;
  map.read_stamp = StampFile(name);
  // Only a file that does not exist is missing: one that exists but cannot be opened is left out
  // of the run, and never replaced. One that fails part way stops the run: what it holds is not
  // known.
  std::string read_error;
  if (LinkNotFollowed(state, name)) {
    services.FileProblem(name, kLinkNotFollowed);
    NotSaved(state, name, kLinkNotFollowed);
    map.read_ok = false;
  } else if (!ReadLibraryMap(
          name, [&map](const LibraryMapEntry& entry) { map.Add(entry.form, entry.library); },
          state.LongNames, &read_error) &&
      map.read_stamp.exists) {
    if (!read_error.empty()) {
      services.FileProblem(name, read_error);
      state.ReadFailed = true;
      return false;
    }
    map.Clear();
    map.read_ok = false;
  }
  map.read_count = map.Forms.Count();
  state.Libraries = LoadCatalogue(state, services);
  PassRules rules;
  LoadPassRules(state, services, &rules);
  bool changed = false;
  StringChain& parts = state.PartsDb;
  auto form_of = [](std::string_view record) { return UpperCase(NewRecordForm(record)); };
  LibraryQuestions questions;  // the context of each question, made at the first
  auto known = [&map, &rules](const ShortText& form) {
    return map.IndexOf(form) >= 0 || rules.Match(form) >= 0;
  };
  // What the suggestions draw on: the map as read, and what this run learned (a dry run's
  // answers are placeholders, and teach nothing).
  std::vector<LibraryEntry> learned;
  bool learned_made = false;
  for (std::int32_t i = 0; i < parts.Count(); ++i) {
    ShortText form = form_of(parts.View(i));
    std::int32_t k = map.IndexOf(form);
    // After the map's exact entries, the rules for families.
    const std::int32_t rule = k < 0 ? rules.Match(form) : -1;
    if (rule >= 0 && services.WantsDebugLog() && rules.FirstMatch(form)) {
      services.DebugLog(RuleTrail(form, rules.rules.Rule(rule), rules.name));
    }
    const bool ask = k < 0 && rule < 0;
    ShortText library;
    bool store = true;
    // The stop flag is looked at before a question and every 1024 records.
    bool stop = false;
    if (!ask) {
      stop = (i & 0x3FF) == 0x3FF && services.StopRequested();
    } else if (services.StopRequested()) {
      stop = true;
    } else {
      if (!learned_made) {
        learned_made = true;
        for (std::int32_t n = 0; n < map.Forms.Count(); ++n) {
          learned.push_back({map.Forms.Get(n).str(), map.Libraries.Get(n).str()});
        }
      }
      QuestionContext context = questions.For(parts, i, form, known);
      SuggestLibrary(form.view(), learned, state.Libraries.get(), &context.suggestion,
                     &context.why, &context.choices);
      context.family_pattern = FamilyPattern(form.view());
      context.catalogue = state.Libraries;
      stop = !AskLibrary(state, services, context, form, &rules, &library, &store);
    }
    if (stop) {
      // A stopped run keeps the answers taken so far when its user says so, and the rules given
      // with them.
      if ((changed || !rules.added.empty()) && KeepAnswersOfStop(state, services)) {
        if (changed) WriteLibraryMap(state, services, name, map);
        WritePassRules(state, services, rules);
      }
      return false;
    }
    if (ask && store) {
      map.Add(form, library);
      if (!state.DryRun) learned.push_back({form.str(), library.str()});
      changed = true;
      k = map.Forms.Count() - 1;
    }
    std::string_view library_of_part = k >= 0    ? map.Libraries.View(k)
                                       : rule >= 0 ? rules.rules.Library(rule)
                                                   : library.view();
    parts.Put(i, WithLibrary(library_of_part, parts.View(i), state.LongNames));
  }
  if (changed) WriteLibraryMap(state, services, name, map);
  WritePassRules(state, services, rules);
  return true;
}

void SortComponents(ConversionState& state, UserServices& services) {
  services.Log("Sorting Components ");
  std::vector<std::int32_t> report_index;
  state.PartsDb.SortTexts(&report_index);
  state.Intended.Sorted(std::move(report_index));
}

}  // namespace skelvane
