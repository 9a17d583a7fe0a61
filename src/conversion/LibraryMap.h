// The library map file (SKELVANE.ldf): one line per package, the package's form name in columns
// 1-20 and the layout library that holds it in columns 21-28.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "support/ShortText.h"

namespace skelvane {

inline constexpr std::size_t kMapFormWidth = 20;
inline constexpr std::size_t kMapLibraryWidth = 8;

struct LibraryMapEntry {
  ShortText form;     // upper case
  ShortText library;  // upper case, at most 8 characters
};

// Parses one line of the file. The line is trimmed first; one of 20 characters or fewer holds no
// library and is ignored (false). Otherwise the form is columns 1-20 and the library columns
// 21-28, each trimmed and upper-cased.
[[nodiscard]] bool ParseLibraryMapLine(std::string_view line, LibraryMapEntry* entry);

// The line that stores an entry: the form padded to 20 characters, then the library.
ShortText LibraryMapLine(const LibraryMapEntry& entry);

// Calls take for every entry of the file, in file order, skipping ignored lines. Returns false
// when the file cannot be opened.
bool ReadLibraryMap(const std::string& name, const std::function<void(const LibraryMapEntry&)>& take);

}  // namespace skelvane
