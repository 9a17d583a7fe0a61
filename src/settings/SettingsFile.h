// The settings file read once, at the start of a run, and kept as an index: every look-up then
// answers from that reading, as ReadIniString would have answered from the file as it was read.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "support/ShortText.h"

namespace skelvane {

// Hashes a text as a whole, so that a std::string key can be found by a std::string_view.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const {
    return std::hash<std::string_view>{}(text);
  }
};

// Keys (trimmed, upper-cased) to the value of their first key line, unchanged.
using SettingKeys = std::unordered_map<std::string, std::string, TextHash, std::equal_to<>>;

struct SettingsFile {
  // For each section name (trimmed, upper-cased), the key lines of its first section, up to the
  // next header. A later section of the same name is never searched.
  std::unordered_map<std::string, SettingKeys, TextHash, std::equal_to<>> sections;
  // The key lines of the whole file, headers aside: what a look-up without a section finds.
  SettingKeys whole_file;
};

// Reads the settings file at path into *settings, which is first made empty. Returns true when
// the file was read, or when it does not exist (an empty path included): *settings then stays
// empty, as for a file without lines. Returns false when the file exists but cannot be opened or
// read (not a regular file, no permission, the open-file limit, an I/O error): *settings is then
// empty too, and *reason says why in the system's words ("Permission denied"); *read_failed,
// when given, says whether the file opened and a read then failed part way.
[[nodiscard]] bool LoadSettings(const std::string& path, SettingsFile* settings,
                                std::string* reason, bool* read_failed = nullptr);

// The value of the first key line named key in the first section named section of the file that
// was read, or the empty text when the section or the key is missing or key is empty. Section
// names and keys are trimmed and compared without regard to case; the value keeps its case and
// its blanks. With an empty section name the first matching key line of the whole file is found.
// Gives what ReadIniString gives on the same file.
ShortText ReadSetting(const SettingsFile& settings, std::string_view section, std::string_view key);

}  // namespace skelvane
