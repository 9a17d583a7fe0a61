#include "conversion/LibraryMap.h"

#include "support/LineReader.h"

namespace skelvane {

bool ParseLibraryMapLine(std::string_view line, LibraryMapEntry* entry) {
  std::string_view t = TrimView(line);
  if (t.size() <= kMapFormWidth) return false;
  entry->form = UpperCase(TrimView(Columns(t, 1, kMapFormWidth)));
  entry->library = UpperCase(TrimView(Columns(t, kMapFormWidth + 1, kMapLibraryWidth)));
  return true;
}

ShortText LibraryMapLine(const LibraryMapEntry& entry) {
  return PadRight(entry.form, kMapFormWidth) + entry.library;
}

bool ReadLibraryMap(const std::string& name,
                    const std::function<void(const LibraryMapEntry&)>& take) {
  TextReader file;
  if (!file.Open(name)) return false;
  std::string_view line;
  LibraryMapEntry entry;
  while (file.ReadLine(&line)) {
    if (ParseLibraryMapLine(line, &entry)) take(entry);
  }
  return true;
}

}  // namespace skelvane
