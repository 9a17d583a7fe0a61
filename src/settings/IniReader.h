// The reader of the sectioned settings file. Every lookup opens the file, scans it from the top
// and closes it again; nothing is kept between calls and nothing is ever written.
#pragma once

#include <string>
#include <string_view>

#include "support/ShortText.h"

namespace skelvane {

class TextReader;

// The value of the first line `key=value` in the first section [section] of the file, or the
// empty text when the file, the section or the key is missing. Section names and keys are
// compared without regard to case; the value keeps its case and its blanks. With an empty section
// name the first matching key line of the whole file is found.
ShortText ReadIniString(const std::string& file_name, std::string_view section,
                        std::string_view key);

// The steps of a lookup, each reading on from where the last one stopped.
// Reads until a header of the wanted (trimmed, upper-cased) section has been read.
[[nodiscard]] bool FindSection(TextReader& file, const ShortText& section);
// Reads until a key line with the wanted (trimmed, upper-cased) key, or, when
// stop_at_next_section is set, until the next section header.
[[nodiscard]] bool FindKey(TextReader& file, bool stop_at_next_section, const ShortText& key,
                           ShortText* value);
// Splits a line at its first "=": the key trimmed and upper-cased, the value unchanged.
// Returns false when the line holds no "=".
[[nodiscard]] bool SplitKeyValue(std::string_view line, ShortText* key, ShortText* value);
// A header starts with "[" and its last non-blank character is "]"; so an indented line is never
// a header.
bool IsSectionHeader(std::string_view line);
// The name of a header: the text between its "[" and its first "]", trimmed and upper-cased.
// Requires: IsSectionHeader(header).
ShortText SectionName(std::string_view header);

}  // namespace skelvane
