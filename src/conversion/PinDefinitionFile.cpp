/*
 * Turns pin definitions into lines of text and back, in two shapes: fixed columns, or a long line
 * with TABs. ParsePinDefinitionLine tries the long shape first and falls back to the columns,
 * ReadPinDefinitionFile feeds it line by line, and two checks tell a caller what the columns may
 * have lost. Fields read come out upper-cased, while PinDefinitionLine writes them as given.
 */
#include "conversion/PinDefinitionFile.h"

#include "conversion/LibraryMap.h"
#include "support/LineReader.h"

namespace skelvane {

bool ParsePinDefinitionLine(std::string_view line, PinDefinition* definition, bool long_names) {
  std::string_view t = TrimView(line);
  std::string_view fields[3];
  if (SplitLongLine(t, 3, fields) && !fields[0].empty()) {
    definition->key = UpperCase(fields[0]);
    definition->pin_name = UpperCase(fields[1]);
    definition->number = UpperCase(fields[2]);
    return true;
  }
  // The trimmed line must reach column 57, so a definition with a blank number, 56 characters at
  // most, is refused too.
  if (t.size() < kPinNumberColumn) return false;
  definition->key = UpperCase(TrimView(Columns(t, 1, kPinKeyWidth)));
  definition->pin_name = UpperCase(TrimView(Columns(t, kPinKeyWidth + 1, kPinNameWidth)));
  std::size_t width = long_names ? kMaxTextLength : kPinNumberWidth;
  definition->number = UpperCase(TrimView(Columns(t, kPinNumberColumn, width)));
  return true;
}

PinDefinition IgnoredPinDefinitionLine(std::string_view line) {
  std::string_view t = TrimView(line);
  return {UpperCase(TrimView(Columns(t, 1, kPinKeyWidth))),
          UpperCase(TrimView(Columns(t, kPinKeyWidth + 1, kPinNameWidth))), ShortText()};
}

bool PinDefinitionLineIsCut(std::string_view line, bool long_names) {
  std::string_view t = TrimView(line);
  std::string_view fields[3];
  if (long_names || SplitLongLine(t, 3, fields)) return false;
  // The last column read is 57 - 1 + 5 = 61: a line of 61 characters is whole, one of 62 is cut.
  return t.size() > kPinNumberColumn - 1 + kPinNumberWidth;
}

bool PinDefinitionKeyFillsColumns(std::string_view line, const PinDefinition& definition) {
  std::string_view fields[3];
  return !SplitLongLine(TrimView(line), 3, fields) && definition.key.size() == kPinKeyWidth;
}

ShortText PinDefinitionLine(std::string_view key, std::string_view pin_name,
                            std::string_view number, bool allow_long) {
  bool fits = key.size() <= kPinKeyWidth && pin_name.size() <= kPinNameWidth &&
              number.size() <= kPinNumberWidth;
  if (allow_long && !fits && FitsLongLine({key, pin_name, number})) {
    ShortText line(std::string_view(&kLongLineMark, 1));
    line += key;
    line += kLongLineMark;
    line += pin_name;
    line += kLongLineMark;
    line += number;
    return line;
  }
  // The number is not cut here, so one longer than 5 characters still stands whole in the line.
  ShortText line = PadRight(key, kPinKeyWidth);
  line += PadRight(pin_name, kPinNameWidth);
  line += number;
  return line;
}

bool ReadPinDefinitionFile(const std::string& name,
                           const std::function<void(const PinDefinition&)>& take, bool long_names) {
  TextReader file;
  if (!file.Open(name)) return false;
  std::string_view line;
  // One object serves each line in turn, so take must copy what it wants to keep.
  PinDefinition definition;
  while (file.ReadLine(&line)) {
    if (ParsePinDefinitionLine(line, &definition, long_names)) take(definition);
  }
  return !file.Failed();
}

}  // namespace skelvane
