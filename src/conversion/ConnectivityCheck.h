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

// Compares the board of the script that script reads with the board of the report at path,
// read in the given layout (kAuto counts as narrow: the run has decided by then). The two are
// read side by side, net by net. Gives no warning for a script that builds the report's board
// and holds none of the hazards. Warnings come in the order of their report lines; of each kind
// at most a few dozen are given one by one, then one that counts the rest. Time grows with the
// size of both boards, not faster, and memory with the parts, nets and pins of the script.
// Returns false when the report cannot be opened. *counts (when given) gets what the script holds.
[[nodiscard]] bool CheckScript(const std::string& report, ReportLayout layout,
                               ScriptReader* script, std::vector<CheckWarning>* warnings,
                               ScriptCounts* counts = nullptr);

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
