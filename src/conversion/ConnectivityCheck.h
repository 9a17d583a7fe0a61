// The check of a written script against what the run meant to write: the script is read back
// from the bytes on disk, independently of the writer, and compared with the parts, nets and
// pins the passes handed to the writer (IntendedScript); then the board the script would build
// in the layout editor is looked at for what the editor would take differently than meant (a
// reference added twice, a short, names that only differ in case, ...).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "conversion/CheckWarnings.h"
#include "conversion/ScriptReader.h"

namespace skelvane {

struct ConversionState;
struct Replacement;
class IntendedScript;
class StringChain;

// What the script that was checked holds: its Add lines, its signal commands, its pin lines and
// the libraries its Use lines select (each counted once).
struct ScriptCounts {
  std::int64_t parts = 0;
  std::int64_t nets = 0;
  std::int64_t pin_lines = 0;
  std::int64_t libraries = 0;
};

// Compares the script that script reads with what the run meant to write: intended, and
// records, the parts it placed in the order written. Gives no warning for a script written as
// meant that holds none of the hazards. Warnings come in the order of their report lines; of
// each kind at most a few dozen are given one by one, then one that counts the rest. Time and
// memory grow with the size of the board, not faster; a script written as meant costs little
// memory beyond intended, whose pins the check takes over. Returns false, with *reason, when the
// script cannot be read to its end.
[[nodiscard]] bool CheckScript(IntendedScript* intended, const StringChain& records,
                               ScriptReader* script, std::vector<CheckWarning>* warnings,
                               ScriptCounts* counts, std::string* reason);

// Line number (from 1) of the file at path, as the line reader gives it (its first 255 bytes);
// empty when the file has no such line or cannot be read.
std::string ReportLineText(const std::string& path, std::int32_t number);

// The sections of the script that the run just wrote: its template lines as the settings give
// them and its placement lines as PartsDb gives them.
ScriptSections SectionsOf(const ConversionState& state);

// Reads back the script that the run has just finished writing, before it is committed, and
// checks it against state.Intended (which it uses up): state.Warnings and state.Counts get what
// it found. Returns false, with *reason, when the script cannot be read back.
[[nodiscard]] bool CheckWrittenScript(ConversionState& state, const Replacement& script,
                                      std::string* reason);

}  // namespace skelvane
