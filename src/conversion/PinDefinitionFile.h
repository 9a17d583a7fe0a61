// The pin definitions file (SKELVANE.pdf): one line per pin, the key (type~form) in columns 1-40,
// the pin name in columns 41-56 and the pin number from column 57 on.
//
// A definition that does not fit those columns (kept whole under the LongNames setting: a key
// longer than 40, a pin name longer than 16, a number longer than the 5 columns read back) is
// written as a long line instead: a TAB, the key, a TAB, the pin name, a TAB, the number
// ("\tKEY\tPINNAME\tNUMBER"). This reader reads such a line whole, whatever the setting. A reader
// of the columns alone keeps the TAB, so the key it reads begins with a TAB and matches no
// component: it ignores the line rather than misreading it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "support/ShortText.h"

namespace skelvane {

inline constexpr std::size_t kPinKeyWidth = 40;
inline constexpr std::size_t kPinNameWidth = 16;
inline constexpr std::size_t kPinNumberColumn = kPinKeyWidth + kPinNameWidth + 1;
inline constexpr std::size_t kPinNumberWidth = 5;  // of the number, read back

struct PinDefinition {
  ShortText key;       // type + "~" + form, upper case
  ShortText pin_name;  // upper case
  ShortText number;    // as written; may be empty or no number
};

// Parses one line of the file. The line is trimmed first. A long line (a TAB, then exactly three
// TAB-separated fields, the key not empty) gives its fields whole. Otherwise a line shorter than
// 57 characters is ignored (false), and the key is columns 1-40, the pin name 41-56 and the
// number 57-61 (with long_names, column 57 to the end), each trimmed and upper-cased.
[[nodiscard]] bool ParsePinDefinitionLine(std::string_view line, PinDefinition* definition,
                                          bool long_names = false);

// The fields of a line that ParsePinDefinitionLine ignores, as far as the line has them: the key
// and the pin name of its columns, no number.
PinDefinition IgnoredPinDefinitionLine(std::string_view line);

// True when a columns line (no long line) holds text after the columns a run reads its number
// from, which the run does not read; under long_names the number runs to the end of the line.
bool PinDefinitionLineIsCut(std::string_view line, bool long_names);

// True when a columns line holds a key that fills its columns: a longer key was cut to them.
bool PinDefinitionKeyFillsColumns(std::string_view line, const PinDefinition& definition);

// The line that stores a definition: the key padded (or cut) to 40 characters, the pin name to
// 16, then the number. With allow_long, a definition that does not fit those columns is written
// as the long line, unless a field holds a TAB or the long line would pass 255 bytes.
ShortText PinDefinitionLine(std::string_view key, std::string_view pin_name,
                            std::string_view number, bool allow_long = false);

// Calls take for every definition of the file, in file order, skipping ignored lines. Returns
// false when the file cannot be opened, or when a read fails (after the definitions before it).
bool ReadPinDefinitionFile(const std::string& name,
                           const std::function<void(const PinDefinition&)>& take,
                           bool long_names = false);

}  // namespace skelvane
