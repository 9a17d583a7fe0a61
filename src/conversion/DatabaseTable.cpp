/*
 * Turns the lines of a database file into editable rows and back, leaving the text of untouched
 * lines alone. Loading passes each line through DatabaseRowOf, edits go through SetDatabaseField,
 * and DatabaseRowLine produces the text that both the lint and the save work on. Row i stands for
 * line i + 1 throughout, which is how findings are matched to rows. Edits do not refresh the
 * problem marks, so LintDatabaseTable has to run before problems are counted or repaired. The
 * file's identity, taken at load, is compared again at save to notice a change in between.
 */
#include "conversion/DatabaseTable.h"

#include <unordered_set>

#include <cassert>
#include <utility>

#include "conversion/ConversionState.h"
#include "conversion/DatabaseLint.h"
#include "conversion/FamilyRules.h"
#include "conversion/HomeFiles.h"
#include "conversion/LibraryMap.h"
#include "conversion/PartRecord.h"
#include "conversion/PinDefinitionFile.h"
#include "conversion/Questions.h"
#include "support/AtomicFiles.h"
#include "support/LineReader.h"
#include "support/ShortText.h"

namespace skelvane {

namespace {

bool IsLongLine(std::string_view line) {
  std::string_view t = TrimView(line);
  // A new row has an empty line and gets here through AllowLong, so the emptiness check must come
  // before t[0].
  return !t.empty() && t[0] == kLongLineMark;
}

// The key of a definition split at its first "~": the type before it, the package after it. A
// key without one is all type.
void SplitKey(std::string_view key, std::string* type, std::string* package) {
  // Without a "~", find gives npos and substr(0, npos) is the whole key. "A~B~C" splits into "A"
  // and "B~C", which PinKey joins back into the same key.
  std::size_t tilde = key.find('~');
  *type = std::string(key.substr(0, tilde));
  *package = tilde == std::string_view::npos ? std::string() : std::string(key.substr(tilde + 1));
}

std::string PinKey(const DatabaseRow& row) {
  return row.fields[kPinType] + "~" + row.fields[kPinPackage];
}

// Whether a changed row may be written as a long line: under LongNames, or when it was read from
// one (a run keeps such an entry a long line too).
bool AllowLong(const DatabaseTable& table, const DatabaseRow& row) {
  // For a new row, whose line is empty, the LongNames setting alone decides.
  return table.long_names || IsLongLine(row.line);
}

std::string Plural(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::size_t DatabaseColumnCount(DatabaseKind kind) {
  return kind == DatabaseKind::kPinDefinitions ? 4 : 2;
}

const char* DatabaseColumnTitle(DatabaseKind kind, std::size_t column) {
  static const char* const kMap[] = {"Package", "Library"};
  static const char* const kPins[] = {"Type", "Package", "Pin name", "Number"};
  static const char* const kRules[] = {"Pattern", "Library"};
  assert(column < DatabaseColumnCount(kind));
  switch (kind) {
    case DatabaseKind::kLibraryMap:
      return kMap[column];
    case DatabaseKind::kPinDefinitions:
      return kPins[column];
    case DatabaseKind::kFamilyRules:
      return kRules[column];
  }
  // Reached only by a value outside the enum, as each enumerator returns above.
  return "";
}

DatabaseRow DatabaseRowOf(const DatabaseTable& table, std::string_view line) {
  DatabaseRow row;
  row.line = std::string(line);
  if (table.kind == DatabaseKind::kFamilyRules) {
    FamilyRule rule;
    std::string reason;
    // The reason is dropped here: the wording of a problem comes from the lint, and this function
    // only fills the fields.
    if (ParseFamilyRuleLine(line, table.long_names, &rule, &reason)) {
      row.fields = {rule.pattern.str(), rule.library.str()};
    } else {
      // A comment or a line that is no rule: its text as it stands, split at its first TAB.
      std::string_view t = TrimView(line);
      // Without a TAB the whole text becomes the pattern and the library stays empty: "R0402*"
      // gives {"R0402*", ""}.
      std::size_t tab = t.find(kRuleSeparator);
      row.fields = {std::string(TrimView(t.substr(0, tab))),
                    tab == std::string_view::npos ? std::string()
                                                  : std::string(TrimView(t.substr(tab + 1)))};
    }
    return row;
  }
  if (table.kind == DatabaseKind::kLibraryMap) {
    LibraryMapEntry entry;
    // An ignored line holds at most the package.
    if (!ParseLibraryMapLine(line, &entry, table.long_names)) entry = IgnoredLibraryMapLine(line);
    row.fields = {entry.form.str(), entry.library.str()};
    return row;
  }
  PinDefinition definition;
  // A line too short for its number: the key and the pin name it has.
  if (!ParsePinDefinitionLine(line, &definition, table.long_names)) {
    definition = IgnoredPinDefinitionLine(line);
  }
  // Sized first, because SplitKey writes through pointers to the elements and the rest are set by
  // index.
  row.fields.resize(4);
  SplitKey(definition.key.view(), &row.fields[kPinType], &row.fields[kPinPackage]);
  row.fields[kPinName] = definition.pin_name.str();
  row.fields[kPinNumber] = definition.number.str();
  return row;
}

DatabaseRow NewDatabaseRow(const DatabaseTable& table) {
  DatabaseRow row;
  row.fields.resize(DatabaseColumnCount(table.kind));
  // Without this flag DatabaseRowLine would return the row's empty line and the fields filled in
  // later would never be written.
  row.changed = true;
  return row;
}

void SetDatabaseField(DatabaseTable* table, std::size_t row_index, std::size_t column,
                      std::string_view text) {
  assert(row_index < table->rows.size() && column < DatabaseColumnCount(table->kind));
  DatabaseRow& row = table->rows[row_index];
  // Normalised before anything is compared, so typing "ttl" over "TTL" does not count as an edit.
  ShortText value = UpperCase(TrimView(text));
  const bool cut = !AllowLong(*table, row);
  if (table->kind == DatabaseKind::kFamilyRules) {
    if (column == kRuleLibrary) value = StoredLibraryName(value.view(), table->long_names);
  } else if (table->kind == DatabaseKind::kLibraryMap) {
    // A run without LongNames reads a report's package from 20 columns and stores a library of
    // 8 characters: a longer text would never match, or be cut when read.
    if (column == kMapLibrary) {
      // Passes !cut rather than long_names, so a row read from a long line keeps a long library
      // even without LongNames. When cut, "LINEAR_PARTS" becomes "LINEAR_P".
      value = StoredLibraryName(value.view(), !cut);
    } else if (cut) {
      value = ShortText(value.view().substr(0, FormWidth(false)));
    }
  } else if (column == kPinNumber) {
    std::int32_t n = 0;
    // "007" parses to 7 and is stored as "7". Text that does not parse stays as trimmed and
    // upper-cased.
    if (ParseIntegerField(value, &n)) value = IntToStr(n);
  }
  row.fields[column] = value.str();
  // With no text to compare against, the row counts as changed whatever its fields hold.
  if (row.line.empty()) {
    row.changed = true;
    return;
  }
  // Parses the original line again and compares all the fields, so putting an old value back
  // clears the flag and the line is saved as it was read, while an edit in another column keeps it
  // set.
  row.changed = row.fields != DatabaseRowOf(*table, row.line).fields;
}

std::string DatabaseRowLine(const DatabaseTable& table, const DatabaseRow& row) {
  if (!row.changed) return row.line;
  if (table.kind == DatabaseKind::kFamilyRules) {
    return row.fields[kRulePattern] + kRuleSeparator + row.fields[kRuleLibrary];
  }
  if (table.kind == DatabaseKind::kLibraryMap) {
    return LibraryMapLine({ShortText(row.fields[kMapPackage]), ShortText(row.fields[kMapLibrary])})
        .str();
  }
  // Where long lines are not allowed, the key and pin name are cut to their columns here, so the
  // resulting line no longer shows their full length.
  return PinDefinitionLine(PinKey(row), row.fields[kPinName], row.fields[kPinNumber],
                           AllowLong(table, row))
      .str();
}

// Gives exactly one line per row in the same order; LintDatabaseTable and SaveDatabaseTable rely
// on lines[i] belonging to rows[i].
std::vector<std::string> DatabaseTableLines(const DatabaseTable& table) {
  std::vector<std::string> lines;
  lines.reserve(table.rows.size());
  for (const DatabaseRow& row : table.rows) lines.push_back(DatabaseRowLine(table, row));
  return lines;
}

void LintDatabaseTable(DatabaseTable* table) {
  const std::vector<std::string> lines = DatabaseTableLines(*table);
  const std::vector<LintFinding> findings =
      table->kind == DatabaseKind::kLibraryMap ? LintLibraryMap(table->file, lines, table->long_names)
      : table->kind == DatabaseKind::kFamilyRules
          ? LintFamilyRules(table->file, lines, table->long_names)
          : LintPinDefinitions(table->file, lines, table->long_names);
  std::size_t f = 0;
  for (std::size_t i = 0; i < table->rows.size(); ++i) {
    DatabaseRow& row = table->rows[i];
    row.problem.clear();
    row.repair.clear();
    if (f < findings.size() && static_cast<std::size_t>(findings[f].line) == i + 1) {
      row.problem = findings[f].reason;
      row.repair = findings[f].rewrite;
      ++f;
      continue;
    }
    // The lint reads the line as saved, where a key or pin name is already cut: only the row
    // still knows that it was longer.
    if (table->kind == DatabaseKind::kPinDefinitions && row.changed && !AllowLong(*table, row)) {
      // A type of 38 characters with package "SOIC16" makes a key of 38 + 1 + 6 = 45 columns, over
      // the limit of 40. The repair stays empty, so RepairDatabaseTable drops such a row.
      if (PinKey(row).size() > kPinKeyWidth) {
        row.problem = "key longer than 40 columns: cut when saved, never matches";
      } else if (row.fields[kPinName].size() > kPinNameWidth) {
        row.problem = "pin name longer than 16 columns: cut when saved, never matches";
      }
    }
  }
}

// Counts the marks left by the last lint; edits made since then do not show.
std::size_t DatabaseProblemCount(const DatabaseTable& table) {
  std::size_t count = 0;
  for (const DatabaseRow& row : table.rows) count += row.problem.empty() ? 0 : 1;
  return count;
}

// Drops the rows of the lint's findings, or mends those whose finding has a rewrite.
std::size_t RepairDatabaseTable(DatabaseTable* table) {
  std::vector<DatabaseRow> kept;
  kept.reserve(table->rows.size());
  std::size_t repaired = 0;
  for (DatabaseRow& row : table->rows) {
    if (row.problem.empty()) {
      kept.push_back(std::move(row));
      continue;
    }
    // Counts dropped and mended rows alike: of six rows with four problems, one of them with a
    // rewrite, three rows remain and the result is 4.
    ++repaired;
    // A mended line is written as the repair gives it, byte for byte.
    if (!row.repair.empty()) kept.push_back(DatabaseRowOf(*table, row.repair));
  }
  table->rows = std::move(kept);
  // Dropping rows shifts the line numbers that findings refer to, so the old marks cannot be kept.
  LintDatabaseTable(table);
  return repaired;
}

bool LoadDatabaseTable(DatabaseKind kind, const std::string& file, bool long_names,
                       DatabaseTable* table) {
  *table = DatabaseTable();
  // Set before any line is read, since DatabaseRowOf chooses its parser and widths by them.
  table->kind = kind;
  table->file = file;
  table->long_names = long_names;
  TextReader reader;
  std::string reason;
  switch (reader.OpenFor(file, &reason)) {
    case OpenResult::kMissing:
      // exists stays false, so a file that appears at this path later counts as changed.
      return true;
    case OpenResult::kFailed:
      table->exists = true;
      table->read_only = true;
      table->reason = reason;
      return false;
    case OpenResult::kOpened:
      break;
  }
  table->exists = true;
  (void)reader.Identity(&table->loaded);
  std::string_view line;
  while (reader.ReadLine(&line)) table->rows.push_back(DatabaseRowOf(*table, line));
  // ReadLine ends the loop both at the end of the file and on an error; only this check tells them
  // apart.
  if (reader.Failed()) {
    // Saving what was read would lose the rest of the file.
    table->rows.clear();
    table->read_only = true;
    table->reason = reader.Reason();
    return false;
  }
  LintDatabaseTable(table);
  return true;
}

bool OpenDatabaseTable(const ConversionState& state, DatabaseKind kind, DatabaseTable* table) {
  const bool long_names = HomeLongNames(state);
  const std::string file = kind == DatabaseKind::kLibraryMap    ? LibraryMapFileName(state)
                           : kind == DatabaseKind::kFamilyRules ? FamilyRulesFileName(state)
                                                                : PinDefinitionsFileName(state);
  const bool read = LoadDatabaseTable(kind, file, long_names, table);
  // Set after loading, because LoadDatabaseTable resets the whole table and would wipe it.
  table->lock_file = LockFileName(state.ExeDir, state.ExeBaseName.view());
  return read;
}

bool SaveDatabaseTable(DatabaseTable* table, std::string* reason) {
  if (table->read_only) {
    *reason = table->reason;
    return false;
  }
  HomeLock lock;
  if (!table->lock_file.empty()) (void)lock.Lock(table->lock_file, nullptr);
  // Compared after the lock is requested and not before, or a run could commit between the
  // comparison and the replacement.
  if (DatabaseFileChanged(*table)) {
    *reason = "changed since it was opened (a run may have added to it): open it again";
    return false;
  }
  const std::vector<std::string> lines = DatabaseTableLines(*table);
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    // Every row gets the same line end, so a file with bare LF ends, or none on its last line,
    // comes out uniform even if no row changed.
    text += "\r\n";
  }
  // On failure the rows are still untouched, so the edits and their changed flags survive for
  // another try.
  if (!ReplaceFile(table->file, text, reason)) return false;
  table->exists = true;
  (void)FileIdentityOf(table->file, &table->loaded);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Reading the saved text back clears the changed flag and shows what was really stored, such
    // as a key cut to its columns.
    table->rows[i] = DatabaseRowOf(*table, lines[i]);
  }
  LintDatabaseTable(table);
  return true;
}

bool DatabaseFileChanged(const DatabaseTable& table) {
  FileIdentity now;
  const bool there = FileIdentityOf(table.file, &now);
  // Covers a file that appeared, vanished or was replaced. One missing both then and now is
  // unchanged, which lets a save create it.
  return there != table.exists || (there && !(now == table.loaded));
}

bool ReapplyDatabaseEdits(const std::vector<std::string>& opened_lines, DatabaseTable* table,
                          std::string* reason) {
  // Loaded into a separate table, so a failed read leaves the caller's rows and edits as they
  // were.
  DatabaseTable now;
  if (!LoadDatabaseTable(table->kind, table->file, table->long_names, &now)) {
    *reason = now.reason;
    return false;
  }
  // The opened lines are included so that a line the user edited or deleted does not return. If
  // "DIP14 TTL" was changed to CMOS, the TTL line still in the file is known and skipped.
  std::unordered_set<std::string> known(opened_lines.begin(), opened_lines.end());
  for (const std::string& line : DatabaseTableLines(*table)) known.insert(line);
  for (DatabaseRow& row : now.rows) {
    // insert reports false for a known line, and it also records each added one, so a line that
    // occurs twice in the file is added once. Lines are compared as exact text.
    if (known.insert(row.line).second) table->rows.push_back(std::move(row));
  }
  table->exists = now.exists;
  // Taking over the new identity is what lets the next SaveDatabaseTable pass its check for a
  // changed file.
  table->loaded = now.loaded;
  LintDatabaseTable(table);
  return true;
}

std::string DatabaseCountNote(const DatabaseTable& table, std::size_t shown) {
  const std::size_t total = table.rows.size();
  // The noun follows the total, not the number shown: "1 of 2 packages".
  std::string note = shown < total ? std::to_string(shown) + " of " : std::string();
  note += table.kind == DatabaseKind::kLibraryMap    ? Plural(total, "package", "packages")
          : table.kind == DatabaseKind::kFamilyRules ? Plural(total, "rule line", "rule lines")
                                                     : Plural(total, "pin definition",
                                                              "pin definitions");
  // Counted over the whole table, hidden rows included: "2 of 6 packages, 4 problem lines".
  const std::size_t problems = DatabaseProblemCount(table);
  if (problems > 0) note += ", " + Plural(problems, "problem line", "problem lines");
  return note;
}

}  // namespace skelvane
