#include "conversion/PinDefinitionFile.h"

#include "support/LineReader.h"

namespace skelvane {

bool ParsePinDefinitionLine(std::string_view line, PinDefinition* definition) {
  std::string_view t = TrimView(line);
  if (t.size() < kPinNumberColumn) return false;
  definition->key = UpperCase(TrimView(Columns(t, 1, kPinKeyWidth)));
  definition->pin_name = UpperCase(TrimView(Columns(t, kPinKeyWidth + 1, kPinNameWidth)));
  definition->number = UpperCase(TrimView(Columns(t, kPinNumberColumn, kPinNumberWidth)));
  return true;
}

ShortText PinDefinitionLine(std::string_view key, std::string_view pin_name,
                            std::string_view number) {
  ShortText line = PadRight(key, kPinKeyWidth);
  line += PadRight(pin_name, kPinNameWidth);
  line += number;
  return line;
}

bool ReadPinDefinitionFile(const std::string& name,
                           const std::function<void(const PinDefinition&)>& take) {
  TextReader file;
  if (!file.Open(name)) return false;
  std::string_view line;
  PinDefinition definition;
  while (file.ReadLine(&line)) {
    if (ParsePinDefinitionLine(line, &definition)) take(definition);
  }
  return true;
}

}  // namespace skelvane
