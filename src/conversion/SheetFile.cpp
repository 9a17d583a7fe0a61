/*
 * Turns rows into escaped, tab-separated lines and back. Text in memory and files read line by
 * line both go through ParseSheetLine, whose caller carries the header flag from one line to the
 * next. ReadSheet and ReadSheetFile keep whole rows and look up each answered question in a map,
 * so a second answer stops them at its line. ReadSheetAnswers passes the rows to a
 * SheetAnswerTable instead and learns of a second answer when the table is finished, after the
 * last line.
 */
#include "conversion/SheetFile.h"

#include <functional>
#include <unordered_map>
#include <utility>

#include "support/AtomicFiles.h"
#include "support/FileSystem.h"
#include "support/LineReader.h"

namespace skelvane {

namespace {

// The number of columns in kSheetHeader. A new column has to be added there, to the array in
// WriteSheet and to the assignments in ParseSheetLine, in the same place in each.
constexpr std::size_t kFields = 8;
constexpr std::string_view kKindLibrary = "library";
constexpr std::string_view kKindPin = "pin";
// A UTF-8 byte order mark, which some editors put in front of a file they save.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string JoinReferences(const std::vector<std::string>& references) {
  std::string joined;
  for (const std::string& reference : references) {
    if (!joined.empty()) joined += ", ";
    joined += reference;
  }
  return joined;
}

// The references of a field: separated by a comma and a blank, since a reference may hold a
// blank. No reference is empty: what stands between two separators with nothing is none.
std::vector<std::string> SplitReferences(std::string_view field) {
  std::vector<std::string> references;
  while (!field.empty()) {
    std::size_t end = field.find(", ");
    // "Q1, , Q2" is cut at 2, then at 0, where nothing is added, and then has no separator left,
    // so substr takes the rest: Q1 and Q2. "Q1,Q2" without the blank stays one reference.
    if (end != 0) references.emplace_back(field.substr(0, end));
    field.remove_prefix(end == std::string_view::npos ? field.size() : end + 2);
  }
  return references;
}

std::vector<std::string_view> SplitTabs(std::string_view line) {
  std::vector<std::string_view> fields;
  for (;;) {
    std::size_t tab = line.find('\t');
    // A line with n tabs gives n + 1 fields, empty ones included, so a row whose answer is empty
    // still has its last field. The fields are views into line and last no longer than its text.
    fields.push_back(line.substr(0, tab));
    if (tab == std::string_view::npos) return fields;
    line.remove_prefix(tab + 1);
  }
}

std::string AtLine(std::int32_t line, std::string_view reason) {
  return std::to_string(line) + ": " + std::string(reason);
}

}  // namespace

std::string EscapeField(std::string_view field) {
  std::string escaped;
  for (char c : field) {
    switch (c) {
      case '\t': escaped += "\\t"; break;
      case '\r': escaped += "\\r"; break;
      case '\n': escaped += "\\n"; break;
      case '\\': escaped += "\\\\"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

bool UnescapeField(std::string_view field, std::string* text) {
  text->clear();
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\') {
      *text += field[i];
      continue;
    }
    // Steps onto the character after the backslash; a backslash that ends the field has none. On
    // failure *text holds what was decoded so far.
    if (++i == field.size()) return false;
    switch (field[i]) {
      case 't': *text += '\t'; break;
      case 'r': *text += '\r'; break;
      case 'n': *text += '\n'; break;
      case '\\': *text += '\\'; break;
      default: return false;
    }
  }
  return true;
}

std::string WriteSheet(const std::vector<SheetRow>& rows) {
  std::string sheet(kSheetHeader);
  sheet += '\n';
  for (const SheetRow& row : rows) {
    const std::string fields[kFields] = {
        std::string(KindName(row.kind)),
        row.package, row.type, row.pin, JoinReferences(row.references), row.suggestion, row.why,
        row.answer};
    // The separators are the only raw tabs in the line, since EscapeField rewrites those inside a
    // field; that is why SplitTabs can cut without looking at backslashes.
    for (std::size_t i = 0; i < kFields; ++i) {
      if (i > 0) sheet += '\t';
      sheet += EscapeField(fields[i]);
    }
    sheet += '\n';
  }
  return sheet;
}

bool WriteSheetFile(const std::string& name, const std::vector<SheetRow>& rows) {
  std::string reason;
  return ReplaceFile(name, WriteSheet(rows), &reason);
}

std::string_view KindName(QuestionKind kind) {
  switch (kind) {
    case QuestionKind::kLibrary:
      return kKindLibrary;
    case QuestionKind::kPin:
      return kKindPin;
    case QuestionKind::kConfirm:
      break;  // no row of the sheet
  }
  return {};
}

namespace {

// What a line of a sheet is: nothing (a comment or a blank line), the header, or a row.
enum class SheetLine { kSkipped, kHeader, kRow };

// Reads line `number` of a sheet. Requires: header says whether the header was read already.
// Returns false, with *error "LINE: REASON", when the line is no row (or, before the header, not
// the header).
bool ParseSheetLine(std::string_view line, std::int32_t number, bool header, SheetRow* row,
                    SheetLine* what, std::string* error) {
  if (number == 1 && line.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    line.remove_prefix(kByteOrderMark.size());
  }
  // A CR that belongs to a field is written \r, so a raw one at the end is part of a CR LF line
  // end. Left in place it would become part of the answer, the last field.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  *what = SheetLine::kSkipped;
  // Tested before the header, so comments and blank lines may also stand above it.
  if (line.empty() || line[0] == '#') return true;
  if (!header) {
    if (line != kSheetHeader) {
      *error = AtLine(number, "the header line must come first: " + EscapeField(kSheetHeader));
      return false;
    }
    *what = SheetLine::kHeader;
    return true;
  }
  std::vector<std::string_view> raw = SplitTabs(line);
  // Must come before the loop below, which reads raw[0] to raw[7] unchecked.
  if (raw.size() != kFields) {
    *error = AtLine(number, std::to_string(kFields) + " fields expected, found " +
                                std::to_string(raw.size()));
    return false;
  }
  std::string fields[kFields];
  for (std::size_t i = 0; i < kFields; ++i) {
    // Unescaping comes after the split: a tab written as \t inside a package must not start a new
    // field.
    if (!UnescapeField(raw[i], &fields[i])) {
      *error = AtLine(number, "a backslash must be followed by t, r, n or a backslash");
      return false;
    }
  }
  *row = SheetRow();
  if (fields[0] == kKindLibrary) {
    row->kind = QuestionKind::kLibrary;
    if (!fields[2].empty() || !fields[3].empty()) {
      *error = AtLine(number, "a library row has no type and no pin");
      return false;
    }
  } else if (fields[0] == kKindPin) {
    row->kind = QuestionKind::kPin;
  } else {
    *error = AtLine(number, "the kind must be library or pin");
    return false;
  }
  row->package = std::move(fields[1]);
  row->type = std::move(fields[2]);
  row->pin = std::move(fields[3]);
  row->references = SplitReferences(fields[4]);
  row->suggestion = std::move(fields[5]);
  row->why = std::move(fields[6]);
  row->answer = std::move(fields[7]);
  row->line = number;
  *what = SheetLine::kRow;
  return true;
}

std::string NoHeader() {
  return AtLine(1, "the header line must come first: " + EscapeField(kSheetHeader));
}

// Reads the sheet file name line by line, the header first, and hands each row to take. Before
// the header a line longer than any header or comment needs is not read to its end: a file that
// is no sheet fails at its first line, however big. Returns false with *error as ReadSheetFile
// sets it.
bool StreamSheetFile(const std::string& name, const std::function<bool(SheetRow&&)>& take,
                     std::string* error, bool* read_failed = nullptr) {
  TextReader file;
  std::string reason;
  if (file.OpenFor(name, &reason) != OpenResult::kOpened) {
    *error = " " + reason;
    return false;
  }
  // Room for the mark, the header and a CR: 3 + 54 + 1 = 58 bytes.
  const std::size_t before_header = kByteOrderMark.size() + kSheetHeader.size() + 1;
  bool header = false;
  std::string line;
  SheetRow row;
  bool cut = false;
  for (std::int32_t number = 1;
       file.ReadWholeLine(&line, header ? std::string::npos : before_header, &cut); ++number) {
    std::string_view start = line;
    if (number == 1 && start.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
      start.remove_prefix(kByteOrderMark.size());
    }
    // A line cut at the limit is too long to be the header, so it may only be a comment. The mark
    // is skipped in start alone; ParseSheetLine gets the full line and removes it itself.
    if (cut && (start.empty() || start[0] != '#')) {
      *error = AtLine(number, "the header line must come first: " + EscapeField(kSheetHeader));
      return false;
    }
    SheetLine what;
    if (!ParseSheetLine(line, number, header, &row, &what, error)) return false;
    header = header || what == SheetLine::kHeader;
    // A false from take means a second answer to a question. The message cannot name the earlier
    // line, which take alone knows; ReadSheetFile puts its own in place of it.
    if (what == SheetLine::kRow && !take(std::move(row))) {
      *error = AtLine(number, "answered already on an earlier line");
      return false;
    }
  }
  // The loop ends in the same way at the end of the file and at a failed read, so this is asked
  // before a missing header is reported.
  if (file.Failed()) {
    *error = " " + file.Reason();
    if (read_failed != nullptr) *read_failed = true;
    return false;
  }
  if (!header) {
    *error = NoHeader();
    return false;
  }
  return true;
}

}  // namespace

bool ReadSheet(std::string_view text, std::vector<SheetRow>* rows, std::string* error) {
  rows->clear();
  bool header = false;
  std::unordered_map<std::string, std::int32_t> answered;  // question key -> line
  SheetRow row;
  for (std::int32_t number = 1; !text.empty(); ++number) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Drops the line with its LF. Text that ends in an LF gives no extra blank line, and a last
    // line without one is still read.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    SheetLine what;
    if (!ParseSheetLine(line, number, header, &row, &what, error)) return false;
    header = header || what == SheetLine::kHeader;
    if (what != SheetLine::kRow) continue;
    // Rows without an answer stay out of the map, so a question may be repeated as long as one row
    // at most answers it.
    if (!row.answer.empty()) {
      auto [first, added] =
          answered.try_emplace(QuestionKey(row.kind, row.package, row.type, row.pin), number);
      if (!added) {
        *error = AtLine(number, "answered already on line " + std::to_string(first->second));
        return false;
      }
    }
    // The move comes last, since the key above is built from the row's fields. ParseSheetLine
    // resets row before it fills it again.
    rows->push_back(std::move(row));
  }
  if (!header) {
    *error = NoHeader();
    return false;
  }
  return true;
}

bool ReadSheetFile(const std::string& name, std::vector<SheetRow>* rows, std::string* error) {
  rows->clear();
  std::unordered_map<std::string, std::int32_t> answered;  // question key -> line
  std::int32_t twice = 0;
  std::int32_t first_line = 0;
  bool read = StreamSheetFile(
      name,
      [&](SheetRow&& row) {
        if (!row.answer.empty()) {
          auto [first, added] =
              answered.try_emplace(QuestionKey(row.kind, row.package, row.type, row.pin), row.line);
          if (!added) {
            twice = row.line;
            first_line = first->second;
            return false;
          }
        }
        rows->push_back(std::move(row));
        return true;
      },
      error);
  // Line numbers start at 1, so 0 means that no second answer was met and *error stays as
  // StreamSheetFile set it.
  if (twice > 0) *error = AtLine(twice, "answered already on line " + std::to_string(first_line));
  // ReadSheet, in contrast, leaves the rows before the bad line in *rows.
  if (!read) rows->clear();
  return read;
}

bool ReadSheetAnswers(const std::string& name, SheetAnswerTable* table, std::string* error,
                      bool* read_failed) {
  if (read_failed != nullptr) *read_failed = false;
  *table = SheetAnswerTable();
  FileIdentity file;
  // The size serves only to reserve memory; without it the table grows as rows are added.
  if (FileIdentityOf(name, &file)) table->Reserve(file.size);
  bool read = StreamSheetFile(
      name,
      [table](SheetRow&& row) {
        table->Add(row);
        return true;
      },
      error, read_failed);
  std::int32_t twice = 0;
  std::int32_t first = 0;
  // Finish runs only after a complete read, so a malformed line is reported ahead of a second
  // answer, even one that stands earlier in the file.
  if (read && !table->Finish(&twice, &first)) {
    *error = AtLine(twice, "answered already on line " + std::to_string(first));
    read = false;
  }
  if (!read) *table = SheetAnswerTable();
  return read;
}

}  // namespace skelvane
