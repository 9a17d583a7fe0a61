/*
 * Turns database lines that a run would skip, misread or never reach into findings, using the
 * parsers of the databases to decide what each line means. LintDatabases loads the settings first,
 * because long_names decides how lines are parsed, then the catalogue, then goes through the
 * databases in the order of its table. In each lint the tests on a line are ordered and the first
 * that fits ends the line, so a line gets at most one finding and the findings stay in line order.
 * LintAgainstCatalogue depends on that order to merge its own findings in. The databases are only
 * read.
 */
#include "conversion/DatabaseLint.h"

#include <cstdio>
#include <string_view>
#include <unordered_map>

#include "conversion/Catalogue.h"
#include "conversion/ConversionState.h"
#include "conversion/FamilyRules.h"
#include "conversion/HomeFiles.h"
#include "conversion/LibraryMap.h"
#include "conversion/PinDefinitionFile.h"
#include "settings/SettingsFile.h"
#include "support/ShortText.h"
#include "support/FileSystem.h"
#include "support/LineReader.h"

namespace skelvane {

namespace {

// Without the cast, bytes from 0x80 up would be negative where char is signed, and would count as
// below 0x20.
bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == '\x7F'; }

// The first control byte of a line, ignoring the TABs that separate a long line's fields; npos
// when there is none.
std::size_t ControlByte(std::string_view trimmed, std::size_t long_fields) {
  std::string_view fields[3];
  // The marks are skipped only when the line really splits into its long fields. In a line of
  // fixed columns a TAB separates nothing and is reported like another control byte.
  bool is_long = long_fields > 0 && SplitLongLine(trimmed, long_fields, fields);
  for (std::size_t i = 0; i < trimmed.size(); ++i) {
    if (is_long && trimmed[i] == kLongLineMark) continue;
    if (IsControl(trimmed[i])) return i;
  }
  return std::string_view::npos;
}

std::string ControlReason(char c) {
  // "0x07" takes four characters and the terminator. The cast to unsigned char keeps the output at
  // two hex digits for high bytes too.
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned char>(c));
  return std::string("control byte ") + hex + " in the line";
}

std::string LineNumber(std::size_t index) { return std::to_string(index + 1); }
std::string Column(std::size_t column) { return std::to_string(column); }

LintFinding Found(const std::string& file, std::size_t index, std::string reason, LintKind kind,
                  std::string rewrite = {}) {
  return {file, static_cast<std::int32_t>(index + 1), std::move(reason), kind, std::move(rewrite)};
}

}  // namespace

// The tests run in the order unparsed, control byte, duplicate, cut. A line stopped by one of the
// first two never enters first, so it hides no later line; a cut line does enter it, and later
// lines for its form are hidden by it.
std::vector<LintFinding> LintLibraryMap(const std::string& file,
                                        const std::vector<std::string>& lines, bool long_names) {
  std::vector<LintFinding> findings;
  std::unordered_map<std::string, std::size_t> first;  // form -> index of its first line
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view t = TrimView(lines[i]);
    LibraryMapEntry entry;
    if (!ParseLibraryMapLine(lines[i], &entry, long_names)) {
      std::string reason = t.empty()
                               ? std::string("blank line: ignored")
                               : "no library after column " + Column(kMapFormWidth) + ": ignored";
      findings.push_back(Found(file, i, std::move(reason), LintKind::kIgnored));
      continue;
    }
    std::size_t control = ControlByte(t, 2);
    if (control != std::string_view::npos) {
      findings.push_back(Found(file, i, ControlReason(t[control]), LintKind::kControlByte));
      continue;
    }
    auto [it, added] = first.emplace(entry.form.str(), i);
    if (!added) {
      findings.push_back(Found(file, i,
                               "package " + entry.form.str() + " already mapped on line " +
                                   LineNumber(it->second) + ": hidden",
                               LintKind::kHidden));
      continue;
    }
    // The rewrite is formatted from the parsed entry, not from the text of the line, so the
    // repaired line says exactly what was read from it.
    if (LibraryMapLineIsCut(lines[i], long_names)) {
      findings.push_back(Found(file, i,
                               "text after column " + Column(kMapFormWidth + kMapLibraryWidth) +
                                   " is not read: library read as '" + entry.library.str() + "'",
                               LintKind::kCut, LibraryMapLine(entry).str()));
    }
  }
  return findings;
}

// Works in two passes. The first parses the lines and groups them by key and pin name; the second
// judges them. One pass would not do, because the test for a cut key must also see the lines that
// come later.
std::vector<LintFinding> LintPinDefinitions(const std::string& file,
                                            const std::vector<std::string>& lines,
                                            bool long_names) {
  struct Read {
    bool taken = false;
    PinDefinition definition;
  };
  std::vector<Read> read(lines.size());
  // Key and pin name -> the lines that hold them, for the duplicates.
  std::unordered_map<std::string, std::vector<std::size_t>> holders;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    read[i].taken = ParsePinDefinitionLine(lines[i], &read[i].definition, long_names);
    if (!read[i].taken) continue;
    const PinDefinition& d = read[i].definition;
    std::string text = d.key.str();
    // The NUL keeps the two parts apart: key "A~B" with pin "C" and key "A~" with pin "BC" would
    // otherwise give the same text. The second pass must build the text in the same way to find
    // the list again.
    text += '\0';
    text += d.pin_name.str();
    // Indexes are added in rising order, which the search for an earlier line relies on. Each
    // parsed line is entered, even one that the second pass reports for another reason.
    holders[text].push_back(i);
  }
  std::vector<LintFinding> findings;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view t = TrimView(lines[i]);
    if (!read[i].taken) {
      std::string reason = t.empty() ? std::string("blank line: ignored")
                                     : "no pin number column (shorter than " +
                                           Column(kPinNumberColumn) + "): ignored";
      findings.push_back(Found(file, i, std::move(reason), LintKind::kIgnored));
      continue;
    }
    std::size_t control = ControlByte(t, 3);
    if (control != std::string_view::npos) {
      findings.push_back(Found(file, i, ControlReason(t[control]), LintKind::kControlByte));
      continue;
    }
    const PinDefinition& d = read[i].definition;
    if (d.key.view().find('~') == std::string_view::npos) {
      findings.push_back(Found(file, i, "key holds no ~: matches no component",
                               LintKind::kNeverMatches));
      continue;
    }
    std::string text = d.key.str();
    text += '\0';
    text += d.pin_name.str();
    // The list holds i itself, entered by the first pass, so a size above 1 means that another
    // line has the same key and pin name.
    const std::vector<std::size_t>& same = holders[text];
    // A key that fills its columns and whose pin was stored again was cut when written: the
    // cut key matched nothing, so the pin was asked again and stored again, on every run.
    if (PinDefinitionKeyFillsColumns(lines[i], d) && same.size() > 1) {
      findings.push_back(Found(file, i,
                               "key fills its " + Column(kPinKeyWidth) +
                                   " columns and its pin was stored again: cut, never matches",
                               LintKind::kNeverMatches));
      continue;
    }
    // Tested before the duplicates, so a line without a number is reported as such even when an
    // earlier line already answers for its pin.
    if (d.number.empty()) {
      findings.push_back(Found(file, i,
                               "pin number columns " + Column(kPinNumberColumn) + "-" +
                                   Column(kPinNumberColumn + kPinNumberWidth - 1) +
                                   " blank: never answers",
                               LintKind::kNoAnswer));
      continue;
    }
    // Only an earlier line with a number answers first.
    std::size_t earlier = i;
    for (std::size_t k : same) {
      if (k >= i) break;
      if (!read[k].definition.number.empty()) {
        earlier = k;
        break;
      }
    }
    if (earlier != i) {
      findings.push_back(Found(file, i,
                               "pin " + d.pin_name.str() + " of " + d.key.str() +
                                   " already defined on line " + LineNumber(earlier) + ": hidden",
                               LintKind::kHidden));
      continue;
    }
    // Only the success of the parse matters, not n. It comes before the test for a cut, so a
    // number that is cut and also no integer gets no rewrite.
    std::int32_t n = 0;
    if (!ParseIntegerField(d.number, &n)) {
      findings.push_back(Found(file, i, "pin number " + d.number.str() + " is no integer: read as 0",
                               LintKind::kNoNumber));
      continue;
    }
    if (PinDefinitionLineIsCut(lines[i], long_names)) {
      findings.push_back(Found(file, i,
                               "text after column " +
                                   Column(kPinNumberColumn + kPinNumberWidth - 1) +
                                   " is not read: pin number read as " + d.number.str(),
                               LintKind::kCut,
                               PinDefinitionLine(d.key, d.pin_name, d.number).str()));
    }
  }
  return findings;
}

// The line is trimmed before the test for #, so an indented # line is passed over too. A line that
// the parser refuses is not entered in first and therefore hides no later rule. The duplicates are
// compared by the pattern as parsed, not by the text of the line.
std::vector<LintFinding> LintFamilyRules(const std::string& file,
                                         const std::vector<std::string>& lines, bool long_names) {
  std::vector<LintFinding> findings;
  std::unordered_map<std::string, std::size_t> first;  // pattern -> index of its first line
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view t = TrimView(lines[i]);
    if (t.empty() || t[0] == '#') continue;
    FamilyRule rule;
    std::string reason;
    if (!ParseFamilyRuleLine(lines[i], long_names, &rule, &reason)) {
      findings.push_back(Found(file, i, reason + ": no rule", LintKind::kNoRule));
      continue;
    }
    auto [it, added] = first.emplace(rule.pattern.str(), i);
    if (!added) {
      findings.push_back(Found(file, i,
                               "pattern " + rule.pattern.str() + " already on line " +
                                   LineNumber(it->second) + ": hidden",
                               LintKind::kHidden));
    }
  }
  return findings;
}

void LintAgainstCatalogue(const Catalogue& catalogue, const std::string& file,
                          const std::vector<std::string>& lines, bool map, bool long_names,
                          std::vector<LintFinding>* findings) {
  std::vector<LintFinding> merged;
  std::size_t f = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // A line that already has a finding is not looked up, which keeps it at one finding.
    if (f < findings->size() && static_cast<std::size_t>((*findings)[f].line) == i + 1) {
      merged.push_back(std::move((*findings)[f++]));
      continue;
    }
    ShortText library;
    bool taken = false;
    if (map) {
      LibraryMapEntry entry;
      taken = ParseLibraryMapLine(lines[i], &entry, long_names);
      library = entry.library;
    } else {
      FamilyRule rule;
      std::string reason;
      taken = ParseFamilyRuleLine(lines[i], long_names, &rule, &reason);
      library = rule.library;
    }
    // Blank and # lines of the rules come this far, as they carry no finding; taken keeps a line
    // that gave no entry from being looked up.
    if (taken && !catalogue.HasLibrary(library.view())) {
      merged.push_back(Found(file, i, "library not in the catalogue", LintKind::kNotInCatalogue));
    }
  }
  while (f < findings->size()) merged.push_back(std::move((*findings)[f++]));
  *findings = std::move(merged);
}

bool LintDatabases(const ConversionState& state, std::vector<LintFinding>* findings,
                   std::string* unreadable) {
  findings->clear();
  SettingsFile settings;
  std::string reason;
  (void)LoadSettings(SettingsFileName(state), &settings, &reason);
  const bool long_names = LongNamesOf(settings);
  // The catalogue as a run reads it; a place that cannot be read leaves the others.
  Catalogue catalogue;
  std::vector<CatalogueProblem> problems;
  ReadCatalogue(ReadSetting(settings, "Settings", "Libraries").view(), state.ExeDir, long_names,
                &catalogue, &problems);
  using Lint = std::vector<LintFinding> (*)(const std::string&, const std::vector<std::string>&,
                                            bool);
  struct Database {
    std::string name;
    Lint lint;
    bool map;
    bool libraries;  // its lines name libraries that the catalogue should have
  };
  // The order here is the order of the findings. The pin definitions name no library, so they skip
  // the catalogue; for the others, map picks the parser that LintAgainstCatalogue uses.
  const Database databases[] = {
      {LibraryMapFileName(state), &LintLibraryMap, true, true},
      {PinDefinitionsFileName(state), &LintPinDefinitions, false, false},
      {FamilyRulesFileName(state), &LintFamilyRules, false, true},
  };
  for (const Database& database : databases) {
    bool exists = false;
    std::vector<std::string> lines;
    if (!ReadDatabaseLines(database.name, &exists, &lines)) {
      *unreadable = database.name;
      return false;
    }
    std::vector<LintFinding> found = database.lint(database.name, lines, long_names);
    if (catalogue.set && database.libraries) {
      LintAgainstCatalogue(catalogue, database.name, lines, database.map, long_names, &found);
    }
    findings->insert(findings->end(), found.begin(), found.end());
  }
  return true;
}

// A missing file counts as success with no lines, so the lints find nothing in it; only a file
// that exists and does not open gives false.
bool ReadDatabaseLines(const std::string& name, bool* exists, std::vector<std::string>* lines) {
  lines->clear();
  *exists = FileExists(name);
  if (!*exists) return true;
  TextReader file;
  if (!file.Open(name)) return false;
  // ReadLine hands out a view, so each line is copied into a string of its own that remains valid
  // after the reader is gone.
  std::string_view line;
  while (file.ReadLine(&line)) lines->emplace_back(line);
  return true;
}

}  // namespace skelvane
