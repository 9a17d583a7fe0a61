// What the report's two sections are recognised by, and the quoting of report text that reaches
// a command of the script.
#pragma once

#include <string_view>

#include "support/ShortText.h"

namespace skelvane {

inline constexpr std::string_view kComponentMarker = "<<< COMPONENT LIST >>>";
inline constexpr std::string_view kWireMarker = "<<< WIRE LIST >>>";

// True when the trimmed text, upper-cased, is the marker.
bool IsMarker(std::string_view trimmed, std::string_view marker);

// A field that stands unquoted in a command, such as the form of an add line. Text that holds an
// apostrophe or a semicolon (or, when blanks_count, a blank) could end the command and start
// another in the layout editor, so it is written inside apostrophes with every apostrophe doubled.
// Other text is written as it stands.
ShortText UnquotedField(std::string_view text, bool blanks_count);
// Appends UnquotedField(text, blanks_count) to line, as far as it fits.
void AppendUnquoted(ShortText& line, std::string_view text, bool blanks_count);

// A field that stands inside apostrophes: every apostrophe doubled.
ShortText DoubleApostrophes(std::string_view text);
// Appends text to line with every apostrophe doubled, as far as it fits.
void AppendDoubled(ShortText& line, std::string_view text);

// prefix + "'" + field with doubled apostrophes + "'". When that would pass 255 bytes the field is
// cut, never inside a doubled apostrophe, so that the closing apostrophe is always written.
ShortText QuotedLine(std::string_view prefix, std::string_view field);

}  // namespace skelvane
