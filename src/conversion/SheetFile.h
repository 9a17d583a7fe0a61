// The resolution sheet's text: every question a conversion would ask, in the order asked, as one
// tab-separated table that a user or a program fills in and gives back as the run's answers. Here
// its lines are written and read; the runs that make and take a sheet are in ResolutionSheet.h.
//
//   kind	package	type	pin	references	suggestion	why	answer
//   library	SOT-23			Q1, Q2	SOT23	like package SOT23
//   pin	GT-USB-7082B	GT-USB-7082B	VBUS	J5_1
//
// A tab, CR, LF or backslash inside a field is written \t, \r, \n, \\.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/Questions.h"
#include "conversion/SheetAnswerTable.h"

namespace skelvane {

inline constexpr std::string_view kSheetHeader =
    "kind\tpackage\ttype\tpin\treferences\tsuggestion\twhy\tanswer";

struct SheetRow {
  QuestionKind kind = QuestionKind::kLibrary;
  std::string package;
  std::string type;  // empty in a library row
  std::string pin;   // empty in a library row
  std::vector<std::string> references;
  std::string suggestion;
  std::string why;
  std::string answer;
  std::int32_t line = 0;  // where a row read from a file stands in it
  QuestionContext question;  // what the question showed, for a row made by a check
};

// A field as the sheet writes it, and back. UnescapeField returns false for a backslash that is
// not followed by t, r, n or a backslash.
std::string EscapeField(std::string_view field);
[[nodiscard]] bool UnescapeField(std::string_view field, std::string* text);

// The header line and one line per row, each ended by an LF.
std::string WriteSheet(const std::vector<SheetRow>& rows);
// WriteSheet into a file, replacing it atomically. Returns false when it cannot be written.
[[nodiscard]] bool WriteSheetFile(const std::string& name, const std::vector<SheetRow>& rows);

// The kind field of a row: "library" or "pin".
std::string_view KindName(QuestionKind kind);

// Reads a sheet: the header line first (a line starting with # anywhere is a comment, a blank
// line is skipped), then rows in any order. Returns false with *error set to "LINE: REASON" at
// the first line that is no row. Rows keep their line numbers; rows without an answer are kept.
[[nodiscard]] bool ReadSheet(std::string_view text, std::vector<SheetRow>* rows,
                             std::string* error);
// ReadSheet on a file, read line by line: the header is looked for at its first lines, so that a
// file that is no sheet fails there, whatever its size. A UTF-8 byte order mark before the header
// is skipped. A file that cannot be opened (missing, no regular file, no permission) or whose read
// fails gives *error " REASON" (with a blank in front, so that NAME + ":" + *error reads as
// "NAME: REASON" in both cases).
[[nodiscard]] bool ReadSheetFile(const std::string& name, std::vector<SheetRow>* rows,
                                 std::string* error);
// The same, keeping only the answers, compact: what a batch run takes from a sheet. A second
// answer to one question is refused as ReadSheet refuses it.
// *read_failed, when given, says whether the file opened and a read then failed.
[[nodiscard]] bool ReadSheetAnswers(const std::string& name, SheetAnswerTable* answers,
                                    std::string* error, bool* read_failed = nullptr);

}  // namespace skelvane
