#include "conversion/Components.h"

#include <algorithm>
#include <string>
#include <vector>

#include "conversion/Catalogue.h"
#include "conversion/ConversionState.h"
#include "conversion/LibraryMap.h"
#include "conversion/LibrarySources.h"
#include "conversion/Questions.h"
#include "conversion/ReportFormat.h"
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
[[nodiscard]] bool AskLibrary(ConversionState& state, UserServices& services,
                              const QuestionContext& context, const ShortText& form,
                              ShortText* library, bool* store) {
  Question question{context, "Enter Library", "Component : " + form, {}, {}, state.LongNames};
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
  }
  ++state.AnswersTaken;
  return true;
}

// The trail line of a package that a rule answered.
std::string RuleTrail(const ShortText& form, const FamilyRule& rule, const std::string& file) {
  std::string line = "Library : \"" + form.str() + "\"  Rule \"" + rule.pattern.str() + "\"  (";
  line += rule.line > 0 ? file + ":" + std::to_string(rule.line) : std::string("added");
  line += ")  ->  " + rule.library.str();
  return line;
}

// Reads on to the first line after the wire marker that is not blank: a report is wide only when
// that line is the wide layout's column-title line. Every other report reads as narrow. Reads
// from the first line.
bool DetectWide(TextReader& report) {
  std::string_view line;
  bool in_components = false;
  bool in_wires = false;
  while (report.ReadLine(&line)) {
    std::string_view t = TrimView(line);
    if (in_wires) {
      if (!t.empty()) return ReportFormat::IsTitleLine(line);
    } else if (in_components) {
      // A blank line ends the component list; the wire marker may still come later.
      in_wires = IsMarker(t, kWireMarker);
    } else {
      in_components = IsMarker(t, kComponentMarker);
    }
  }
  return false;
}

// Reads the component section into PartsDb, one record per line. Reads from the first line.
void ReadComponentSection(ConversionState& state) {
  bool inside = false;
  std::string_view line;
  while (state.InFile.ReadLine(&line)) {
    std::string_view t = TrimView(line);
    if (!inside) {
      inside = IsMarker(t, kComponentMarker);
      continue;
    }
    if (t.empty() || IsMarker(t, kWireMarker)) return;
    state.PartsDb.Add(state.Format.ComponentRecord(line));
  }
}

}  // namespace

// A long record has the wider library in front, so its later columns start further on.
std::size_t LibraryShift(std::string_view record) {
  return record.size() > kRecordSize ? kLongLibraryWidth - kLibraryWidth : 0;
}

std::string_view RecordLibrary(std::string_view record) {
  return TrimView(Columns(record, kLibraryColumn, kLibraryWidth + LibraryShift(record)));
}
std::string_view RecordReference(std::string_view record) {
  return TrimView(Columns(record, kReferenceColumn + LibraryShift(record), kReferenceWidth));
}
std::string_view RecordType(std::string_view record) {
  return TrimView(Columns(record, kTypeColumn + LibraryShift(record), kTypeWidth));
}
std::string_view RecordForm(std::string_view record) {
  return TrimView(Columns(record, kFormColumn + LibraryShift(record), kLongFormWidth));
}

bool LoadComponents(ConversionState& state, UserServices& services) {
  services.Log("Loading components ");
  ReportLayout setting =
      ParseReportLayout(ReadSetting(state.Settings, "Settings", "ReportLayout"));
  // Under Auto the layout is read off the report first, so that every record is made in its
  // layout at once; the report is then read again from the top.
  bool wide = setting == ReportLayout::kWide;
  if (setting == ReportLayout::kAuto) {
    wide = DetectWide(state.InFile);
    state.InFile.Rewind();
  }
  state.Format = ReportFormat(wide, state.LongNames);
  if (setting != ReportLayout::kAuto || wide) {
    services.Log(wide ? "Report layout : Wide" : "Report layout : Narrow");
  }
  ReadComponentSection(state);
  StringChain& parts = state.PartsDb;
  if (parts.Count() == 0) services.Log("No Parts found.");
  state.InFile.Rewind();
  return parts.Count() > 0;
}

bool ResolveLibraries(ConversionState& state, UserServices& services) {
  std::string name = LibraryMapFileName(state);
  LibraryMap map;
  map.read_stamp = StampFile(name);
  // Only a file that does not exist is missing: one that exists but cannot be read is left out
  // of the run, and never replaced.
  if (!ReadLibraryMap(
          name, [&map](const LibraryMapEntry& entry) { map.Add(entry.form, entry.library); },
          state.LongNames) &&
      map.read_stamp.exists) {
    map.Clear();
    map.read_ok = false;
  }
  map.read_count = map.Forms.Count();
  state.Libraries = LoadCatalogue(state, services);
  PassRules rules;
  LoadPassRules(state, services, &rules);
  bool changed = false;
  StringChain& parts = state.PartsDb;
  // Before this pass a record is reference, type, form: the form is in columns 41-60 (or on to
  // its end, in a long record).
  const std::size_t form_width = FormWidth(state.LongNames);
  auto form_of = [form_width](std::string_view record) {
    return UpperCase(TrimView(Columns(record, kReferenceWidth + kTypeWidth + 1, form_width)));
  };
  ShortText record;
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
      stop = !AskLibrary(state, services, context, form, &library, &store);
    }
    if (stop) {
      // A stopped run keeps the answers taken so far when its user says so.
      if (changed && KeepAnswersOfStop(state, services)) {
        WriteLibraryMap(state, services, name, map);
      }
      return false;
    }
    if (ask && store) {
      map.Add(form, library);
      if (!state.DryRun) learned.push_back({form.str(), library.str()});
      changed = true;
      k = map.Forms.Count() - 1;
    }
    std::string_view library_of_part = k >= 0            ? map.Libraries.View(k)
                                       : rule >= 0 ? rules.rules.Library(rule)
                                                         : library.view();
    record = PadRight(library_of_part, LibraryWidth(state.LongNames));
    record += parts.View(i);
    parts.Put(i, record);
  }
  if (changed) WriteLibraryMap(state, services, name, map);
  WritePassRules(state, services, rules);
  return true;
}

void SortComponents(ConversionState& state, UserServices& services) {
  services.Log("Sorting Components ");
  Sort(state.PartsDb, false, false, false);
}

}  // namespace skelvane
