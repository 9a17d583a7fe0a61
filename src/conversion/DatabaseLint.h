// The lint of the databases: the lines of SKELVANE.ldf, SKELVANE.pdf and SKELVANE.rules that a
// run ignores or that can never help, each with the reason, and the repair that removes or mends
// them; and, when the Libraries setting names a catalogue, the libraries it lacks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace skelvane {

struct ConversionState;

enum class LintKind {
  kIgnored,       // a run skips the line: too short, or blank
  kControlByte,   // the line holds a control byte
  kNeverMatches,  // the key can match no component: no "~", or cut to its 40 columns
  kNoAnswer,      // the pin number columns are blank, so the definition never answers
  kNoNumber,      // the pin number is no integer: a run reads it as 0
  kHidden,        // an earlier line holds the same package, or the same key and pin name
  kCut,           // text beyond the columns is not read: the line means less than it says
  kNoRule,        // a line of the rules that is no rule: a run refuses it
  // The library is not in the catalogue of the user's libraries. The line may still be meant:
  // a repair keeps it.
  kNotInCatalogue,
};

struct LintFinding {
  std::string file;
  std::int32_t line = 0;  // 1-based
  std::string reason;
  LintKind kind = LintKind::kIgnored;
  // The line that replaces it in a repair (a kCut line, written as a run reads it); empty when
  // the repair drops the line.
  std::string rewrite;
};

// The findings of the library map's lines, in line order, at most one per line. file names the
// file in the findings; long_names is the LongNames setting that a run would read the lines with.
std::vector<LintFinding> LintLibraryMap(const std::string& file,
                                        const std::vector<std::string>& lines, bool long_names);
// The same for the pin definitions.
std::vector<LintFinding> LintPinDefinitions(const std::string& file,
                                            const std::vector<std::string>& lines,
                                            bool long_names);

// The lines of the rules for families that a run refuses (blank and # lines aside), with the
// reason, and each rule whose pattern an earlier rule has (it never wins).
std::vector<LintFinding> LintFamilyRules(const std::string& file,
                                         const std::vector<std::string>& lines, bool long_names);

// Adds to *findings (in line order) a kNotInCatalogue finding for each line of the library map
// (map true) or of the rules whose library the catalogue lacks, among the lines without a
// finding yet. Requires: findings of these lines, in line order.
struct Catalogue;
void LintAgainstCatalogue(const Catalogue& catalogue, const std::string& file,
                          const std::vector<std::string>& lines, bool map, bool long_names,
                          std::vector<LintFinding>* findings);

// Lints the databases of a home (found as a run finds them, read with its LongNames setting): the
// library map, the pin definitions, then the rules. A missing database has no findings. Returns false when a database exists but
// cannot be read; *unreadable then names it and the findings stop there.
[[nodiscard]] bool LintDatabases(const ConversionState& state, std::vector<LintFinding>* findings,
                                 std::string* unreadable);

// Reads the lines of a file as a run reads them. Sets *exists to whether the file exists; returns
// false when it exists but cannot be read (and leaves *lines empty).
[[nodiscard]] bool ReadDatabaseLines(const std::string& name, bool* exists,
                                     std::vector<std::string>* lines);

}  // namespace skelvane
