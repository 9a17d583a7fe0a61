// The check of a written script against the report it was made from: the board the report
// describes, the board the script would build in the layout editor, and the warnings where they
// differ or where the script holds something the editor would take differently than meant
// (a reference added twice, a short, names that only differ in case, ...).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/ReportFormat.h"
#include "conversion/ScriptReader.h"

namespace skelvane {

struct ConversionState;
struct Replacement;

// What the report gives, read with the same sections and columns as the run reads it. Texts are
// numbers in ReportBoard::texts, each field trimmed as the run takes it and not yet cut to the
// widths of the component record.
struct ReportPart {
  std::uint32_t reference = 0;
  std::uint32_t type = 0;
  std::uint32_t form = 0;
  std::int32_t line = 0;  // from 1
};

struct ReportPin {
  std::uint32_t reference = 0;
  std::uint32_t number = 0;     // the pin number field
  std::uint32_t name_start = 0; // the pin name field is pin_names[name_start, name_start + name_size)
  std::uint8_t name_size = 0;
  std::int32_t line = 0;
};

// A net header and the pin lines after it: pins[first_pin, first_pin + pin_count). A header
// without any name holds the pins that the run leaves out.
struct ReportNet {
  std::uint32_t name = 0;
  std::int32_t line = 0;
  bool cut = false;  // the header line filled 255 bytes, so the name may have been longer
  std::uint32_t first_pin = 0;
  std::uint32_t pin_count = 0;
};

struct ReportBoard {
  ReportLayout layout = ReportLayout::kNarrow;
  TextTable texts;
  std::string pin_names;
  std::vector<ReportPart> parts;
  std::vector<ReportNet> nets;
  std::vector<ReportPin> pins;

  std::string_view PinName(const ReportPin& pin) const {
    return std::string_view(pin_names).substr(pin.name_start, pin.name_size);
  }
};

// Reads the report at path as a run in the given layout reads it (kAuto counts as narrow: the
// run has decided by then). Returns false when it cannot be opened.
[[nodiscard]] bool ReadReportBoard(const std::string& path, ReportLayout layout,
                                   ReportBoard* board);

// What the script that was checked holds: its Add lines, its signal commands, its pin lines and
// the libraries its Use lines select (each counted once).
struct ScriptCounts {
  std::int64_t parts = 0;
  std::int64_t nets = 0;
  std::int64_t pin_lines = 0;
  std::int64_t libraries = 0;
};

// One thing the user should look at before trusting the board the script builds.
struct CheckWarning {
  std::string kind;  // a short fixed word: "short", "duplicate-reference", ...
  std::string text;  // one sentence that names the references, pins and nets concerned
  std::vector<std::string> references;
  std::vector<std::string> nets;
  std::int32_t report_line = 0;  // where it was seen in the report; 0 when nowhere
};

// Compares the script's board with the report's. Gives no warning for a script that builds the
// report's board and holds none of the hazards. Warnings come in the order of their report
// lines; of each kind at most a few dozen are given one by one, then one that counts the rest.
// Time and memory grow with the size of both boards, not faster.
std::vector<CheckWarning> CheckScript(const ReportBoard& report, const ScriptBoard& script);

// Line number (from 1) of the file at path, as the line reader gives it (its first 255 bytes);
// empty when the file has no such line or cannot be read.
std::string ReportLineText(const std::string& path, std::int32_t number);

// The sections of the script that the run just wrote: its template lines as the settings give
// them and its placement lines as PartsDb gives them.
ScriptSections SectionsOf(const ConversionState& state);

// Reads back the report and the script that the run has just finished writing, before it is
// committed, and checks them. Empty when either cannot be read.
// *counts (when given) gets what the script holds.
std::vector<CheckWarning> CheckWrittenScript(const ConversionState& state,
                                             const Replacement& script,
                                             ScriptCounts* counts = nullptr);

}  // namespace skelvane
