/*
 * Reads and writes the entries of the library map, trying the TAB-separated form of a line first
 * and falling back to fixed columns. ReadLibraryMap passes each line through ParseLibraryMapLine,
 * and LibraryMapLine does the reverse for one entry. Both directions share the same widths and TAB
 * mark, so these must change together.
 */
#include "conversion/LibraryMap.h"

#include "support/LineReader.h"

namespace skelvane {

bool SplitLongLine(std::string_view trimmed, std::size_t count, std::string_view* fields) {
  if (trimmed.empty() || trimmed[0] != kLongLineMark) return false;
  std::string_view rest = trimmed.substr(1);
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t tab = rest.find(kLongLineMark);
    bool last = i + 1 == count;
    // A TAB must end every field but the last. For two fields, a line with one field fails in the
    // first round and one with three in the second, when fields[0] is already set.
    if (last != (tab == std::string_view::npos)) return false;
    fields[i] = TrimView(rest.substr(0, tab));
    if (!last) rest.remove_prefix(tab + 1);
  }
  return true;
}

bool FitsLongLine(std::initializer_list<std::string_view> fields) {
  std::size_t size = 0;
  for (std::string_view field : fields) {
    if (field.find(kLongLineMark) != std::string_view::npos) return false;
    // Each field costs its length and the TAB before it: 200 and 60 characters make 262, too long
    // for 255.
    size += 1 + field.size();
  }
  return size <= kMaxTextLength;
}

bool ParseLibraryMapLine(std::string_view line, LibraryMapEntry* entry, bool long_names) {
  std::string_view t = TrimView(line);
  std::string_view fields[2];
  if (SplitLongLine(t, 2, fields) && !fields[0].empty()) {
    entry->form = UpperCase(fields[0]);
    entry->library = UpperCase(fields[1]);
    return true;
  }
  // When this returns false, entry is left as it was.
  if (t.size() <= kMapFormWidth) return false;
  entry->form = UpperCase(TrimView(Columns(t, 1, kMapFormWidth)));
  std::size_t width = long_names ? kMaxTextLength : kMapLibraryWidth;
  entry->library = UpperCase(TrimView(Columns(t, kMapFormWidth + 1, width)));
  return true;
}

LibraryMapEntry IgnoredLibraryMapLine(std::string_view line) {
  return {UpperCase(TrimView(Columns(TrimView(line), 1, kMapFormWidth))), ShortText()};
}

bool LibraryMapLineIsCut(std::string_view line, bool long_names) {
  std::string_view t = TrimView(line);
  std::string_view fields[2];
  if (long_names || SplitLongLine(t, 2, fields)) return false;
  return t.size() > kMapFormWidth + kMapLibraryWidth;
}

ShortText LibraryMapLine(const LibraryMapEntry& entry) {
  bool fits = entry.form.size() <= kMapFormWidth && entry.library.size() <= kMapLibraryWidth;
  if (!fits && FitsLongLine({entry.form.view(), entry.library.view()})) {
    ShortText line(std::string_view(&kLongLineMark, 1));
    line += entry.form;
    line += kLongLineMark;
    line += entry.library;
    return line;
  }
  // PadRight also cuts a longer form to 20 characters, but the library is appended whole: 200 and
  // 60 characters give a line of 80.
  return PadRight(entry.form, kMapFormWidth) + entry.library;
}

bool ReadLibraryMap(const std::string& name,
                    const std::function<void(const LibraryMapEntry&)>& take, bool long_names) {
  TextReader file;
  if (!file.Open(name)) return false;
  std::string_view line;
  LibraryMapEntry entry;
  while (file.ReadLine(&line)) {
    if (ParseLibraryMapLine(line, &entry, long_names)) take(entry);
  }
  // ReadLine also stops on a read error, so Failed tells that from the end of the file. The
  // entries before it have already been taken.
  return !file.Failed();
}

}  // namespace skelvane
