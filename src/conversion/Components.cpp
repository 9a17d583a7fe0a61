#include "conversion/Components.h"

#include <string>
#include <vector>

#include "conversion/ConversionState.h"
#include "conversion/LibraryMap.h"
#include "conversion/Questions.h"
#include "conversion/ReportFormat.h"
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

// Asks for the library of form until an answer is taken. Returns false when the run stops.
// *store is false for a question left open: *library is then a placeholder that is not stored.
[[nodiscard]] bool AskLibrary(ConversionState& state, UserServices& services,
                              const QuestionContext& context, const ShortText& form,
                              ShortText* library, bool* store) {
  Question question{context, "Enter Library", "Component : " + form, {}, {}, state.LongNames};
  *store = true;
  switch (AskUntilTaken(services, question, library)) {
    case AskResult::kAnswered:
      ++state.AnswersTaken;
      return true;
    case AskResult::kLeftOpen:
      *store = false;
      *library = "?";
      return state.DryRun;
    case AskResult::kStopped:
      return false;
  }
  return false;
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
  for (std::int32_t number = 1; state.InFile.ReadLine(&line); ++number) {
    std::string_view t = TrimView(line);
    if (!inside) {
      inside = IsMarker(t, kComponentMarker);
      continue;
    }
    if (t.empty() || IsMarker(t, kWireMarker)) return;
    state.PartsDb.Add(state.Format.ComponentRecord(line));
    state.Intended.Component(number);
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

ReportLayout ChooseLayout(const SettingsFile& settings, TextReader& report) {
  ReportLayout setting = ParseReportLayout(ReadSetting(settings, "Settings", "ReportLayout"));
  if (setting != ReportLayout::kAuto) return setting;
  bool wide = DetectWide(report);
  report.Rewind();
  return wide ? ReportLayout::kWide : ReportLayout::kNarrow;
}

bool LoadComponents(ConversionState& state, UserServices& services) {
  services.Log("Loading components ");
  ReportLayout setting =
      ParseReportLayout(ReadSetting(state.Settings, "Settings", "ReportLayout"));
  // Under Auto the layout is read off the report first, so that every record is made in its
  // layout at once; the report is then read again from the top.
  bool wide = ChooseLayout(state.Settings, state.InFile) == ReportLayout::kWide;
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
  auto known = [&map](const ShortText& form) { return map.IndexOf(form) >= 0; };
  for (std::int32_t i = 0; i < parts.Count(); ++i) {
    ShortText form = form_of(parts.View(i));
    std::int32_t k = map.IndexOf(form);
    ShortText library;
    bool store = true;
    // The stop flag is looked at before a question and every 1024 records.
    bool stop = k < 0 ? services.StopRequested() ||
                            !AskLibrary(state, services, questions.For(parts, i, form, known),
                                        form, &library, &store)
                      : (i & 0x3FF) == 0x3FF && services.StopRequested();
    if (stop) {
      // A stopped run keeps the answers taken so far when its user says so.
      if (changed && KeepAnswersOfStop(state, services)) {
        WriteLibraryMap(state, services, name, map);
      }
      return false;
    }
    if (k < 0 && store) {
      map.Add(form, library);
      changed = true;
      k = map.Forms.Count() - 1;
    }
    record = PadRight(k < 0 ? library.view() : map.Libraries.View(k), LibraryWidth(state.LongNames));
    record += parts.View(i);
    parts.Put(i, record);
  }
  if (changed) WriteLibraryMap(state, services, name, map);
  return true;
}

void SortComponents(ConversionState& state, UserServices& services) {
  services.Log("Sorting Components ");
  std::vector<std::int32_t> report_index;
  state.PartsDb.SortTexts(&report_index);
  state.Intended.Sorted(std::move(report_index));
}

}  // namespace skelvane
