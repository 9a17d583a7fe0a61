// Changing settings in the settings file: the key lines of one section get new values, and every
// other byte of the file (comments, other sections, the templates, line ends) stays as it was.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace skelvane {

using SettingValues = std::vector<std::pair<std::string, std::string>>;  // key, value

// The settings file text with each key of values set in the first section named section, as
// the reader finds it (headers and keys trimmed and compared without regard to case). The first
// key line of a key in that section keeps everything up to its first "=" and gets the new value
// after it; a key the section lacks is added as "Key=value" after the section's last key line
// (or its header). A missing section is added at the end of the file with its keys. Added lines
// end with CR LF; a last line without a line end gets one when lines follow it. A value holding
// a line end is cut there, so that it cannot become lines of its own.
std::string WithSettings(std::string_view text, std::string_view section,
                         const SettingValues& values);

// Sets the values in the settings file at path (one that does not exist is created) and
// replaces it atomically. Returns false with the system's reason in *reason when the file
// cannot be read or replaced; it is then as it was.
[[nodiscard]] bool WriteSettings(const std::string& path, std::string_view section,
                                 const SettingValues& values, std::string* reason);

}  // namespace skelvane
