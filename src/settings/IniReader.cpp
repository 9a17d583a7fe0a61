/*
 * Looks up one value in a sectioned text file by reading it line by line. The steps share the
 * reader's position: FindSection leaves it just after a header and FindKey goes on from there, so
 * the section must be found first.
 */
#include "settings/IniReader.h"

#include "support/LineReader.h"

namespace skelvane {

bool IsSectionHeader(std::string_view line) {
  if (line.empty() || line[0] != '[') return false;
  // The "[" at the start is no blank, so the trimmed text is not empty and back() is valid.
  std::string_view right = TrimRightView(line);
  return right.back() == ']';
}

ShortText SectionName(std::string_view header) {
  std::size_t close = header.find(']');
  return UpperCase(TrimView(header.substr(1, close - 1)));
}

bool FindSection(TextReader& file, const ShortText& section) {
  ShortText line;
  while (file.ReadLine(&line)) {
    if (IsSectionHeader(line) && SectionName(line) == section) return true;
  }
  return false;
}

bool FindKey(TextReader& file, bool stop_at_next_section, const ShortText& key,
             ShortText* value) {
  ShortText line;
  ShortText line_key;
  while (file.ReadLine(&line)) {
    if (line.empty()) continue;
    if (IsSectionHeader(line)) {
      if (stop_at_next_section) return false;
      continue;
    }
    // value is overwritten by each line with "=" that is tried, matching or not, so it counts only
    // when true is returned.
    if (SplitKeyValue(line, &line_key, value) && line_key == key) return true;
  }
  return false;
}

bool SplitKeyValue(std::string_view line, ShortText* key, ShortText* value) {
  std::size_t p = line.find('=');
  if (p == std::string_view::npos) return false;
  *key = UpperCase(TrimView(line.substr(0, p)));
  *value = line.substr(p + 1);
  return true;
}

ShortText ReadIniString(const std::string& file_name, std::string_view section,
                        std::string_view key) {
  // A line "=x" has an empty key, so an empty wanted key would match it.
  if (file_name.empty() || key.empty()) return {};
  ShortText wanted_section = UpperCase(TrimView(section));
  ShortText wanted_key = UpperCase(TrimView(key));
  TextReader file;
  if (!file.Open(file_name)) return {};
  if (!wanted_section.empty() && !FindSection(file, wanted_section)) return {};
  ShortText value;
  if (!FindKey(file, !wanted_section.empty(), wanted_key, &value)) return {};
  return value;
}

}  // namespace skelvane
