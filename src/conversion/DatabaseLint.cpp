#include "conversion/DatabaseLint.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <string_view>
#include <unordered_map>

#include "conversion/Catalogue.h"
#include "conversion/ConversionState.h"
#include "conversion/DatabaseCommit.h"
#include "conversion/FamilyRules.h"
#include "conversion/HomeFiles.h"
#include "conversion/LibraryMap.h"
#include "conversion/PinDefinitionFile.h"
#include "settings/SettingsFile.h"
#include "support/ShortText.h"
#include "support/FileSystem.h"
#include "support/LineReader.h"
#include "support/TextIndex.h"

namespace skelvane {

namespace {

bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == '\x7F'; }

// Whether text holds a control byte, eight bytes at a time: a byte below 0x20 borrows when 0x20 is
// taken from it (and had its top bit clear), and 0x7F is the one byte that 0x7F turns into 0.
bool HoldsControlByte(std::string_view text) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kTops = 0x8080808080808080u;
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    std::uint64_t dels = word ^ (0x7F * kOnes);
    if ((((word - 0x20 * kOnes) & ~word) | ((dels - kOnes) & ~dels)) & kTops) return true;
  }
  for (; i < text.size(); ++i) {
    if (IsControl(text[i])) return true;
  }
  return false;
}

// The first control byte of a line, ignoring the TABs that separate a long line's fields; npos
// when there is none.
std::size_t ControlByte(std::string_view trimmed, std::size_t long_fields) {
  // Nearly every line holds none: look for any first, and split the fields only then.
  if (!HoldsControlByte(trimmed)) return std::string_view::npos;
  std::string_view fields[3];
  bool is_long = long_fields > 0 && SplitLongLine(trimmed, long_fields, fields);
  for (std::size_t i = 0; i < trimmed.size(); ++i) {
    if (is_long && trimmed[i] == kLongLineMark) continue;
    if (IsControl(trimmed[i])) return i;
  }
  return std::string_view::npos;
}

std::string ControlReason(char c) {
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
    if (LibraryMapLineIsCut(lines[i], long_names)) {
      findings.push_back(Found(file, i,
                               "text after column " + Column(kMapFormWidth + kMapLibraryWidth) +
                                   " is not read: library read as '" + entry.library.str() + "'",
                               LintKind::kCut, LibraryMapLine(entry).str()));
    }
  }
  return findings;
}

namespace {

// The lint of the pin definitions, in two passes over the lines. The first (Count) reads every
// line once, keeps of it only what a verdict needs, eight bytes, and counts the lines of each key
// and pin name; IsFinding then tells the lines with a finding, and the second pass gives only
// those their text (Judge). A file of millions of lines costs its keys and eight bytes a line,
// and a clean file is read once.
class PinDefinitionLint {
 public:
  PinDefinitionLint(const std::string& file, bool long_names)
      : file_(file), long_names_(long_names) {}

  // Requires: the lines come in order, from the first.
  void Count(std::string_view line) {
    std::size_t index = lines_.size();
    Line& at = lines_.emplace_back();
    PinDefinition d;
    if (!ParsePinDefinitionLine(line, &d, long_names_) ||
        ControlByte(TrimView(line), 3) != std::string_view::npos ||
        d.key.view().find('~') == std::string_view::npos) {
      at.found = true;
      return;
    }
    std::int32_t n = 0;
    at.group = GroupOf(d);
    at.key_fills = PinDefinitionKeyFillsColumns(line, d);
    at.no_number = d.number.empty();
    at.bad_number = !ParseIntegerField(d.number, &n);
    at.cut = PinDefinitionLineIsCut(line, long_names_);
    Group& group = groups_[static_cast<std::size_t>(at.group)];
    ++group.count;
    if (group.first_numbered < 0 && !at.no_number) {
      group.first_numbered = static_cast<std::int32_t>(index);
    }
  }

  std::size_t Counted() const { return lines_.size(); }

  // Whether line `index` has a finding, in the order Judge looks. Requires: every line counted.
  bool IsFinding(std::size_t index) const {
    const Line& at = lines_[index];
    if (at.found) return true;
    const Group& same = groups_[static_cast<std::size_t>(at.group)];
    return (at.key_fills && same.count > 1) || at.no_number || Hidden(index) || at.bad_number ||
           at.cut;
  }

  // The finding of line `index`. Requires: every line counted, and IsFinding(index).
  LintFinding Judge(std::string_view line, std::size_t index) {
    std::string_view t = TrimView(line);
    PinDefinition d;
    if (!ParsePinDefinitionLine(line, &d, long_names_)) {
      std::string reason = t.empty() ? std::string("blank line: ignored")
                                     : "no pin number column (shorter than " +
                                           Column(kPinNumberColumn) + "): ignored";
      return Found(file_, index, std::move(reason), LintKind::kIgnored);
    }
    std::size_t control = ControlByte(t, 3);
    if (control != std::string_view::npos) {
      return Found(file_, index, ControlReason(t[control]), LintKind::kControlByte);
    }
    if (d.key.view().find('~') == std::string_view::npos) {
      return Found(file_, index, "key holds no ~: matches no component", LintKind::kNeverMatches);
    }
    const Line& at = lines_[index];
    const Group& same = groups_[static_cast<std::size_t>(at.group)];
    // A key that fills its columns and whose pin was stored again was cut when written: the
    // cut key matched nothing, so the pin was asked again and stored again, on every run.
    if (at.key_fills && same.count > 1) {
      return Found(file_, index,
                   "key fills its " + Column(kPinKeyWidth) +
                       " columns and its pin was stored again: cut, never matches",
                   LintKind::kNeverMatches);
    }
    if (at.no_number) {
      return Found(file_, index,
                   "pin number columns " + Column(kPinNumberColumn) + "-" +
                       Column(kPinNumberColumn + kPinNumberWidth - 1) + " blank: never answers",
                   LintKind::kNoAnswer);
    }
    // Only an earlier line with a number answers first.
    if (Hidden(index)) {
      return Found(file_, index,
                   "pin " + d.pin_name.str() + " of " + d.key.str() + " already defined on line " +
                       LineNumber(static_cast<std::size_t>(same.first_numbered)) + ": hidden",
                   LintKind::kHidden);
    }
    if (at.bad_number) {
      return Found(file_, index, "pin number " + d.number.str() + " is no integer: read as 0",
                   LintKind::kNoNumber);
    }
    return Found(file_, index,
                 "text after column " + Column(kPinNumberColumn + kPinNumberWidth - 1) +
                     " is not read: pin number read as " + d.number.str(),
                 LintKind::kCut, PinDefinitionLine(d.key, d.pin_name, d.number).str());
  }

 private:
  // What the verdict on a line needs of it.
  struct Line {
    std::int32_t group = -1;
    bool found = false;  // ignored, a control byte, or no ~: a finding whatever the others say
    bool key_fills = false;
    bool no_number = false;
    bool bad_number = false;
    bool cut = false;
  };
  struct Group {
    std::int32_t count = 0;
    std::int32_t first_numbered = -1;  // the first line of the group with a number
  };

  bool Hidden(std::size_t index) const {
    std::int32_t first = groups_[static_cast<std::size_t>(lines_[index].group)].first_numbered;
    return first >= 0 && static_cast<std::size_t>(first) < index;
  }

  std::int32_t GroupOf(const PinDefinition& d) {
    key_ = d.key.view();
    key_ += '\0';
    key_ += d.pin_name.view();
    // Most keys are new: one look-up adds them.
    std::int32_t g = static_cast<std::int32_t>(groups_.size());
    if (!groups_index_.Add(key_, g)) return groups_index_.Find(key_);
    groups_.emplace_back();
    return g;
  }

  const std::string& file_;
  bool long_names_;
  std::vector<Line> lines_;
  TextIndex groups_index_;  // key and pin name -> group
  std::vector<Group> groups_;
  std::string key_;
};

// Calls take for every line of the file as a run reads it. Returns false, with *reason, when the
// file exists but cannot be opened or read through.
bool EachLine(const std::string& name, const std::function<void(std::string_view)>& take,
              std::string* reason) {
  TextReader file;
  OpenResult opened = file.OpenFor(name, reason);
  if (opened == OpenResult::kMissing) return true;
  if (opened != OpenResult::kOpened) return false;
  std::string_view line;
  while (file.ReadLine(&line)) take(line);
  if (file.Failed()) *reason = file.Reason();
  return !file.Failed();
}

}  // namespace

std::vector<LintFinding> LintPinDefinitions(const std::string& file,
                                            const std::vector<std::string>& lines,
                                            bool long_names) {
  PinDefinitionLint lint(file, long_names);
  for (const std::string& line : lines) lint.Count(line);
  std::vector<LintFinding> findings;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lint.IsFinding(i)) findings.push_back(lint.Judge(lines[i], i));
  }
  return findings;
}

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
    if (taken && !catalogue.HasLibrary(library.view())) {
      merged.push_back(Found(file, i, "library not in the catalogue", LintKind::kNotInCatalogue));
    }
  }
  while (f < findings->size()) merged.push_back(std::move((*findings)[f++]));
  *findings = std::move(merged);
}

bool LintDatabases(const ConversionState& state,
                   const std::function<void(const LintFinding&)>& report, std::string* unreadable,
                   std::string* reason) {
  SettingsFile settings;
  (void)LoadSettings(SettingsFileName(state), &settings, reason);
  reason->clear();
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
    Lint lint;  // null: the pin definitions, read line by line instead of held
    bool map;
    bool libraries;  // its lines name libraries that the catalogue should have
  };
  const Database databases[] = {
      {LibraryMapFileName(state), &LintLibraryMap, true, true},
      {PinDefinitionsFileName(state), nullptr, false, false},
      {FamilyRulesFileName(state), &LintFamilyRules, false, true},
  };
  for (const Database& database : databases) {
    if (database.lint == nullptr) {
      // The pin definitions are the file that grows to millions of lines: they are read again
      // rather than held, and only when they have findings, which only the count can tell.
      PinDefinitionLint lint(database.name, long_names);
      bool read = EachLine(database.name, [&](std::string_view line) { lint.Count(line); }, reason);
      bool any = false;
      for (std::size_t i = 0; read && !any && i < lint.Counted(); ++i) any = lint.IsFinding(i);
      std::size_t i = 0;
      if (read && any) {
        read = EachLine(
            database.name,
            [&](std::string_view line) {
              if (i < lint.Counted() && lint.IsFinding(i)) report(lint.Judge(line, i));
              ++i;
            },
            reason);
      }
      if (!read) {
        *unreadable = database.name;
        return false;
      }
      continue;
    }
    bool exists = false;
    std::vector<std::string> lines;
    if (!ReadDatabaseLines(database.name, &exists, &lines)) {
      *unreadable = database.name;
      *reason = UnreadableReason(database.name);
      return false;
    }
    std::vector<LintFinding> found = database.lint(database.name, lines, long_names);
    if (catalogue.set && database.libraries) {
      LintAgainstCatalogue(catalogue, database.name, lines, database.map, long_names, &found);
    }
    for (const LintFinding& finding : found) report(finding);
  }
  return true;
}

bool ReadDatabaseLines(const std::string& name, bool* exists, std::vector<std::string>* lines) {
  lines->clear();
  *exists = FileExists(name);
  if (!*exists) return true;
  TextReader file;
  if (!file.Open(name)) return false;
  std::string_view line;
  while (file.ReadLine(&line)) lines->emplace_back(line);
  return true;
}

}  // namespace skelvane
