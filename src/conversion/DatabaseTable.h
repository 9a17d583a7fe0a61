// A database (the library map or the pin definitions) as a table to edit: one row per line of
// the file, in file order, with the fields a run reads from it and the reason when a run ignores
// the line or it can never help. Saving writes every row that was not changed from its line as
// it was read, and a changed row in the columns a run writes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "support/FileSystem.h"

namespace skelvane {

struct ConversionState;

// kFamilyRules: the rules for families (SKELVANE.rules), the second table of Info/Libraries.
enum class DatabaseKind { kLibraryMap, kPinDefinitions, kFamilyRules };

// The columns of the fields. The library map: package, library. The pin definitions: type,
// package, pin name, number (the key of the line is type + "~" + package).
enum DatabaseColumn : std::size_t {
  kMapPackage = 0,
  kMapLibrary = 1,
  kRulePattern = 0,
  kRuleLibrary = 1,
  kPinType = 0,
  kPinPackage = 1,
  kPinName = 2,
  kPinNumber = 3,
};

std::size_t DatabaseColumnCount(DatabaseKind kind);
// The title of a field's column ("Package", "Pin name", ...).
const char* DatabaseColumnTitle(DatabaseKind kind, std::size_t column);

struct DatabaseRow {
  std::string line;                 // the line as read (or as last saved); empty for a new row
  std::vector<std::string> fields;  // DatabaseColumnCount of them
  bool changed = false;             // written from fields rather than from line
  // Why a run ignores the line or it can never help; empty when the line is sound.
  std::string problem;
  // The line that replaces a problem line in a repair; empty when the repair drops it.
  std::string repair;
};

struct DatabaseTable {
  DatabaseKind kind = DatabaseKind::kLibraryMap;
  std::string file;
  bool long_names = false;  // the LongNames setting the lines are read and written with
  bool exists = false;      // the file existed when loaded (or has been saved)
  bool read_only = false;   // the file exists but could not be read: it cannot be saved
  std::string reason;       // why it is read-only: the system's reason
  std::vector<DatabaseRow> rows;
  // The home's lock file, taken while the table is saved so that no run commits meanwhile; empty
  // for a table loaded from a file alone.
  std::string lock_file;
  // The file as it stood when loaded (or last saved): Save refuses to write over a file that a
  // run changed since, which would lose what that run learned.
  FileIdentity loaded;
};

// Reads file into *table, one row per line as a run reads it, and marks the problem lines. A
// missing file gives an empty table that Save creates. Returns false when the file exists but
// cannot be read: the table is then empty and read-only, with the reason.
[[nodiscard]] bool LoadDatabaseTable(DatabaseKind kind, const std::string& file, bool long_names,
                                     DatabaseTable* table);
// The same for the database of a home, found as a run finds it and read with the LongNames
// setting of its settings file.
[[nodiscard]] bool OpenDatabaseTable(const ConversionState& state, DatabaseKind kind,
                                     DatabaseTable* table);

// The row of a line as read: its fields as a run reads them (the columns of a line that a run
// ignores, as far as it has them), not changed.
DatabaseRow DatabaseRowOf(const DatabaseTable& table, std::string_view line);
// A new row with empty fields, to be filled in. It is a problem line until it is.
DatabaseRow NewDatabaseRow(const DatabaseTable& table);

// Sets a field of a row to text as a run would store it: trimmed and upper-cased, a number as
// its decimal value, and without LongNames a package or library cut to its columns. The row is
// changed unless its fields end as they were read from its line. Does not mark the problems
// (LintDatabaseTable). Requires: row and column exist.
void SetDatabaseField(DatabaseTable* table, std::size_t row, std::size_t column,
                      std::string_view text);

// The line a row is saved as: its line when not changed, otherwise the line a run writes for its
// fields (a long line only where a field does not fit and LongNames allows, or the row was read
// from a long line).
std::string DatabaseRowLine(const DatabaseTable& table, const DatabaseRow& row);
// The lines of every row, in order: what Save writes.
std::vector<std::string> DatabaseTableLines(const DatabaseTable& table);

// Marks the problem of every row anew, from the lines as they would be saved: the findings of
// the database lint, and for a changed pin definition without LongNames a key or pin name that
// is cut to its columns when saved and so never matches.
void LintDatabaseTable(DatabaseTable* table);
std::size_t DatabaseProblemCount(const DatabaseTable& table);
// Drops every problem row, or replaces it by its repair (the lint's repair of the lines). Returns
// how many rows were dropped or mended; marks the problems anew.
std::size_t RepairDatabaseTable(DatabaseTable* table);

// Writes the lines of the table to its file, replacing the old one at once (written beside it,
// then renamed over it). Afterwards every row is as read from its new line. Returns false, with
// the system's reason in *reason, when the table is read-only or the file cannot be written; the
// file then stays as it was.
[[nodiscard]] bool SaveDatabaseTable(DatabaseTable* table, std::string* reason);

// True when the file of table is no longer the file it was loaded (or last saved) as: a run
// committed to it since, and Save refuses.
bool DatabaseFileChanged(const DatabaseTable& table);

// For a table whose file changed since it was loaded: reads the file as it is now and applies
// the table's edits to it again. The table keeps its rows as they stand, and gains each line
// that the file holds now and neither held when loaded (opened_lines) nor holds as a row: what
// a run learned meanwhile. It then counts as loaded from the file as it is now, so that Save
// writes both. Returns false, changing nothing, with *reason, when the file cannot be read now.
[[nodiscard]] bool ReapplyDatabaseEdits(const std::vector<std::string>& opened_lines,
                                        DatabaseTable* table, std::string* reason);

// The count for a view that shows `shown` rows: "61 packages, 2 with problems", or
// "3 of 61 packages, 2 with problems" when it shows fewer than all.
std::string DatabaseCountNote(const DatabaseTable& table, std::size_t shown);

}  // namespace skelvane
