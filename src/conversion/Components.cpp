#include "conversion/Components.h"

#include <cstring>
#include <string>
#include <vector>

#include "conversion/ConversionState.h"
#include "conversion/Questions.h"
#include "conversion/ReportLayout.h"
#include "conversion/ReportText.h"
#include "conversion/UserServices.h"
#include "settings/IniReader.h"
#include "support/Shares.h"
#include "support/TextIndex.h"

namespace skelvane {

namespace {

// A component line, trimmed and then padded or cut to 60 characters, holds the type in columns
// 1-30, the reference in 31-40 and the package (form) in 41-60.
constexpr std::size_t kLineWidth = 60;

// A library map line holds the form in columns 1-20 and the library in 21-28.
constexpr std::size_t kMapFormWidth = 20;
constexpr std::size_t kMapLibraryWidth = 8;

// The library map, with the position of each form's first entry so that a component finds its
// library without a search through the map.
struct LibraryMap {
  StringChain Forms;
  StringChain Libraries;
  TextIndex first;

  void Add(const ShortText& form, const ShortText& library) {
    first.Add(form, Forms.Count());
    Forms.Add(form);
    Libraries.Add(library);
  }
  std::int32_t IndexOf(const ShortText& form) const { return first.Find(form); }
};

// Reads the map; lines of 20 characters or fewer after trimming hold no library and are ignored.
// A file that cannot be opened leaves the map empty.
void ReadLibraryMap(const std::string& name, LibraryMap& map) {
  TextReader file;
  if (!file.Open(name)) return;
  ShortText line;
  while (file.ReadLine(&line)) {
    std::string_view t = TrimView(line);
    if (t.size() <= kMapFormWidth) continue;
    map.Add(UpperCase(TrimView(Columns(t, 1, kMapFormWidth))),
            UpperCase(TrimView(Columns(t, kMapFormWidth + 1, kMapLibraryWidth))));
  }
}

// Rewrites the map whole: the entries read first, then the new ones in the order they were asked.
void WriteLibraryMap(ConversionState& state, UserServices& services, const std::string& name,
                     const LibraryMap& map) {
  TextWriter file;
  if (!CreateDatabase(state, services, name, &file)) return;
  for (std::int32_t i = 0; i < map.Forms.Count(); ++i) {
    file.WriteLine((PadRight(map.Forms.Get(i), kMapFormWidth) + map.Libraries.Get(i)).view());
  }
  FinishDatabase(state, services, name, &file);
}

// Asks until the answer is not empty and holds no control byte. Returns false when the user
// stops the run.
[[nodiscard]] bool AskLibrary(UserServices& services, const QuestionContext& context,
                              const ShortText& form, ShortText* library) {
  ShortText answer;
  services.Question(context);
  do {
    if (!services.AskText("Enter Library", "Component : " + form, &answer)) return false;
  } while (!AcceptLibraryAnswer(answer));
  *library = StoredLibraryName(answer.view(), /*long_names=*/false);
  return true;
}

enum class SectionEnd { kNoSection, kBlankLine, kWireMarker, kEndOfFile };

// Reads the component section into PartsDb, one line as read per record.
SectionEnd ReadComponentSection(ConversionState& state) {
  bool inside = false;
  std::string_view line;
  while (state.InFile.ReadLine(&line)) {
    std::string_view t = TrimView(line);
    if (!inside) {
      inside = IsMarker(t, kComponentMarker);
      continue;
    }
    if (t.empty()) return SectionEnd::kBlankLine;
    if (IsMarker(t, kWireMarker)) return SectionEnd::kWireMarker;
    state.PartsDb.Add(line);
  }
  return inside ? SectionEnd::kEndOfFile : SectionEnd::kNoSection;
}

// Reads on to the first line after the wire marker that is not blank: a report is wide only when
// that line is the wide layout's column-title line. Every other report reads as narrow.
ReportLayout DetectLayout(ConversionState& state, SectionEnd end) {
  std::string_view line;
  bool after_marker = end == SectionEnd::kWireMarker;
  while (state.InFile.ReadLine(&line)) {
    std::string_view t = TrimView(line);
    if (!after_marker) {
      after_marker = IsMarker(t, kWireMarker);
    } else if (!t.empty()) {
      return IsWideTitleLine(line) ? ReportLayout::kWide : ReportLayout::kNarrow;
    }
  }
  return ReportLayout::kNarrow;
}

// A narrow component line, trimmed, then padded or cut to 60 characters, holds the type in
// columns 1-30, the reference in 31-40 and the form in 41-60; the record keeps those columns as
// they stand, inner blanks and all.
ShortText NarrowRecord(std::string_view line) {
  char padded[kLineWidth];
  std::string_view t = TrimView(line).substr(0, kLineWidth);
  CopyText(padded, t);
  std::memset(padded + t.size(), ' ', kLineWidth - t.size());
  ShortText record(std::string_view(padded + 30, 10));
  record += std::string_view(padded, 30);
  record += std::string_view(padded + 40, 20);
  return record;
}

// A wide line's fields are trimmed and laid into the record's columns, each cut to its width.
ShortText WideRecord(std::string_view line) {
  ComponentFields fields = SplitWideComponent(line);
  return PadRight(fields.reference, kReferenceWidth) + PadRight(fields.type, kTypeWidth) +
         PadRight(fields.form, kFormWidth);
}

}  // namespace

std::string_view RecordLibrary(std::string_view record) {
  return TrimView(Columns(record, kLibraryColumn, kLibraryWidth));
}
std::string_view RecordReference(std::string_view record) {
  return TrimView(Columns(record, kReferenceColumn, kReferenceWidth));
}
std::string_view RecordType(std::string_view record) {
  return TrimView(Columns(record, kTypeColumn, kTypeWidth));
}
std::string_view RecordForm(std::string_view record) {
  return TrimView(Columns(record, kFormColumn, kFormWidth));
}

bool LoadComponents(ConversionState& state, UserServices& services) {
  services.Log("Loading components ");
  ReportLayout setting =
      ParseReportLayout(ReadIniString(state.IniFileName, "Settings", "ReportLayout"));
  // The lines are kept as read until the layout is known, then turned into records in place.
  SectionEnd end = ReadComponentSection(state);
  state.Layout = setting;
  if (setting == ReportLayout::kAuto) {
    state.Layout = end == SectionEnd::kNoSection ? ReportLayout::kNarrow : DetectLayout(state, end);
  }
  if (setting != ReportLayout::kAuto || state.Layout == ReportLayout::kWide) {
    services.Log(state.Layout == ReportLayout::kWide ? "Report layout : Wide"
                                                     : "Report layout : Narrow");
  }
  StringChain& parts = state.PartsDb;
  for (std::int32_t i = 0; i < parts.Count(); ++i) {
    std::string_view line = parts.View(i);
    parts.Put(i, state.Layout == ReportLayout::kWide ? WideRecord(line) : NarrowRecord(line));
  }
  if (parts.Count() == 0) services.Log("No Parts found.");
  state.InFile.Rewind();
  return parts.Count() > 0;
}

bool ResolveLibraries(ConversionState& state, UserServices& services) {
  std::string name = LibraryMapFileName(state);
  LibraryMap map;
  ReadLibraryMap(name, map);
  bool changed = false;
  StringChain& parts = state.PartsDb;
  // Before this pass a record is reference, type, form: the form is in columns 41-60.
  auto form_of = [](std::string_view record) {
    return UpperCase(TrimView(Columns(record, 41, 20)));
  };
  // The map's entry for each record's form, looked up by several threads on a big board; the
  // forms that the map does not have yet are asked in order below.
  constexpr std::int32_t kShareFrom = 8192;  // fewer parts are not worth a thread
  std::int32_t count = parts.Count();
  int threads = count < kShareFrom ? 1 : ThreadsFor(state);
  std::vector<std::int32_t> entry(static_cast<std::size_t>(count));
  RunShares(threads, [&](int t) {
    for (auto i = ShareBegin(count, threads, t); i < ShareBegin(count, threads, t + 1); ++i) {
      entry[static_cast<std::size_t>(i)] =
          map.IndexOf(form_of(parts.View(static_cast<std::int32_t>(i))));
    }
  });
  ShortText record;
  LibraryQuestions questions;  // the context of each question, made at the first
  auto known = [&map](const ShortText& form) { return map.IndexOf(form) >= 0; };
  for (std::int32_t i = 0; i < count; ++i) {
    std::int32_t k = entry[static_cast<std::size_t>(i)];
    if (k < 0) {
      ShortText form = form_of(parts.View(i));
      k = map.IndexOf(form);  // an answer for an earlier record may have given it
      if (k < 0) {
        ShortText library;
        if (!AskLibrary(services, questions.For(parts, i, form, known), form, &library)) {
          return false;
        }
        map.Add(form, library);
        changed = true;
        k = map.Forms.Count() - 1;
      }
    }
    record = PadRight(map.Libraries.View(k), kLibraryWidth);
    record += parts.View(i);
    parts.Put(i, record);
  }
  if (changed) WriteLibraryMap(state, services, name, map);
  return true;
}

void SortComponents(ConversionState& state, UserServices& services) {
  services.Log("Sorting Components ");
  Sort(state.PartsDb, false, false, false);
}

}  // namespace skelvane
