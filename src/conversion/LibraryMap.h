// The library map file (SKELVANE.ldf): one line per package, the package's form name in columns
// 1-20 and the layout library that holds it in columns 21-28.
//
// An entry that does not fit those columns (kept whole under the LongNames setting) is written as
// a long line instead: a TAB, the form, a TAB, the library ("\tFORM\tLIBRARY"). This reader reads
// such a line whole, whatever the setting. A reader of the columns alone keeps the TAB, so the
// form it reads begins with a TAB and matches no package of a report: it ignores the line rather
// than misreading it.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "support/ShortText.h"

namespace skelvane {

inline constexpr std::size_t kMapFormWidth = 20;
inline constexpr std::size_t kMapLibraryWidth = 8;
inline constexpr char kLongLineMark = '\t';

struct LibraryMapEntry {
  ShortText form;     // upper case
  ShortText library;  // upper case; at most 8 characters unless long names are kept
};

// Parses one line of the file. The line is trimmed first. A long line (a TAB, then exactly two
// TAB-separated fields, the form not empty) gives its fields whole. Otherwise a line of 20
// characters or fewer holds no library and is ignored (false), and the form is columns 1-20 and
// the library columns 21-28 (with long_names, column 21 to the end), each trimmed and upper-cased.
[[nodiscard]] bool ParseLibraryMapLine(std::string_view line, LibraryMapEntry* entry,
                                       bool long_names = false);

// The fields of a line that ParseLibraryMapLine ignores, as far as the line has them: the form
// of its columns, no library.
LibraryMapEntry IgnoredLibraryMapLine(std::string_view line);

// True when a columns line (no long line) holds text after the columns a run reads its library
// from, which the run does not read; under long_names the library runs to the end of the line.
bool LibraryMapLineIsCut(std::string_view line, bool long_names);

// The line that stores an entry: the form padded to 20 characters, then the library; when the
// form is longer than 20 or the library longer than 8, the long line, unless a field holds a TAB
// or the long line would pass 255 bytes (then the columns, cut).
ShortText LibraryMapLine(const LibraryMapEntry& entry);

// Calls take for every entry of the file, in file order, skipping ignored lines. Returns false
// when the file cannot be opened, or when a read fails (after the entries before it).
bool ReadLibraryMap(const std::string& name, const std::function<void(const LibraryMapEntry&)>& take,
                    bool long_names = false);

// Splits a long line (trimmed, beginning with kLongLineMark) into exactly count TAB-separated
// fields, each trimmed. Returns false when the line is no long line or has another number of fields.
[[nodiscard]] bool SplitLongLine(std::string_view trimmed, std::size_t count, std::string_view* fields);

// True when a long line of these fields fits a text of 255 bytes and no field holds a TAB.
bool FitsLongLine(std::initializer_list<std::string_view> fields);

}  // namespace skelvane
