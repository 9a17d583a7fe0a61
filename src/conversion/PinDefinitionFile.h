// The pin definitions file (SKELVANE.pdf): one line per pin, the key (type~form) in columns 1-40,
// the pin name in columns 41-56 and the pin number from column 57 on.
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

// Parses one line of the file. The line is trimmed first; one shorter than 57 characters is
// ignored (false). Otherwise the key is columns 1-40, the pin name 41-56 and the number 57-61,
// each trimmed and upper-cased.
[[nodiscard]] bool ParsePinDefinitionLine(std::string_view line, PinDefinition* definition);

// The line that stores a definition: the key padded (or cut) to 40 characters, the pin name to
// 16, then the number.
ShortText PinDefinitionLine(std::string_view key, std::string_view pin_name,
                            std::string_view number);

// Calls take for every definition of the file, in file order, skipping ignored lines. Returns
// false when the file cannot be opened.
bool ReadPinDefinitionFile(const std::string& name,
                           const std::function<void(const PinDefinition&)>& take);

}  // namespace skelvane
