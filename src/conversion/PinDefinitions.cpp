#include "conversion/PinDefinitions.h"

#include <cstring>
#include <functional>

#include "conversion/Components.h"
#include "conversion/ConversionState.h"
#include "conversion/UserServices.h"
#include "support/TextFile.h"

namespace skelvane {

namespace {

// A definitions line: the key (type~form) in columns 1-40, the pin name in 41-56 and the pin
// number from column 57 on, of which five characters are read back.
constexpr std::size_t kKeyWidth = 40;
constexpr std::size_t kPinNameWidth = 16;
constexpr std::size_t kNumberColumn = kKeyWidth + kPinNameWidth + 1;
constexpr std::size_t kNumberWidth = 5;

// Key and pin name joined without ambiguity: the key's length first.
std::string EntryKey(std::string_view key, std::string_view pin_name) {
  std::string joined;
  joined.reserve(1 + key.size() + pin_name.size());
  joined += static_cast<char>(key.size());
  joined += key;
  joined += pin_name;
  return joined;
}

ShortText PartKey(std::string_view type, std::string_view form) {
  return UpperCase((Trim(type) + "~" + TrimView(form)).view());
}

void AddEntry(PinDefinitionState& pins, const ShortText& key, const ShortText& pin_name,
              const ShortText& number) {
  pins.first_entry.emplace(EntryKey(key, pin_name), pins.Keys.Count());
  pins.Keys.Add(key);
  pins.PinNames.Add(pin_name);
  pins.PinNumbers.Add(number);
  std::int32_t value = 0;
  if (!ParseIntegerField(number, &value)) value = 0;
  pins.values.push_back(value);
}

// The position of the first entry for the type, form and pin name, compared upper-cased; -1 when
// there is none.
std::int32_t FindEntry(const PinDefinitionState& pins, std::string_view type,
                       std::string_view form, std::string_view pin_name) {
  ShortText key = PartKey(type, form);
  ShortText name = UpperCase(pin_name);
  char joined[1 + 2 * kMaxTextLength];
  joined[0] = static_cast<char>(key.size());
  std::memcpy(joined + 1, key.data(), key.size());
  std::memcpy(joined + 1 + key.size(), name.data(), name.size());
  auto it = pins.first_entry.find(std::string_view(joined, 1 + key.size() + name.size()));
  return it == pins.first_entry.end() ? -1 : it->second;
}

std::uint64_t HashOf(std::string_view text) { return std::hash<std::string_view>()(text); }

// The slot of reference in the part index: the one that holds it, or the free one where it
// would go. Requires: the index has a free slot.
std::size_t PartSlot(const PinDefinitionState& pins, std::string_view reference) {
  std::uint64_t hash = HashOf(reference);
  std::uint64_t tag = hash >> 32;
  std::size_t mask = pins.part_slots.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    std::uint64_t slot = pins.part_slots[i];
    if (slot == 0) return i;
    if ((slot >> 32) == tag && pins.parts[(slot & 0xFFFFFFFFu) - 1].Reference() == reference) {
      return i;
    }
  }
}

const PinDefinitionState::PartFields* FindPart(const PinDefinitionState& pins,
                                               std::string_view reference) {
  if (pins.part_slots.empty()) return nullptr;
  std::uint64_t slot = pins.part_slots[PartSlot(pins, reference)];
  return slot == 0 ? nullptr : &pins.parts[(slot & 0xFFFFFFFFu) - 1];
}

void CopyField(std::string_view field, char* to, std::size_t width, std::uint8_t* size) {
  field = field.substr(0, width);
  std::memcpy(to, field.data(), field.size());
  *size = static_cast<std::uint8_t>(field.size());
}

// Indexes the first component of each reference. Requires: the index has room for all parts.
void AddPart(PinDefinitionState& pins, std::string_view record) {
  PinDefinitionState::PartFields part;
  ShortText reference = UpperCase(RecordReference(record));
  CopyField(reference, part.reference, sizeof part.reference, &part.reference_size);
  std::size_t at = PartSlot(pins, part.Reference());
  if (pins.part_slots[at] != 0) return;
  CopyField(RecordForm(record), part.form, sizeof part.form, &part.form_size);
  CopyField(RecordType(record), part.type, sizeof part.type, &part.type_size);
  pins.parts.push_back(part);
  pins.part_slots[at] = (HashOf(part.Reference()) >> 32 << 32) | pins.parts.size();
}

// Asks until the answer is a whole integer. Returns false when the user stops the run.
[[nodiscard]] bool AskPinNumber(UserServices& services, const ShortText& prompt,
                                std::int32_t* n) {
  ShortText answer;
  for (;;) {
    if (!services.AskText("Enter PIN number", prompt, &answer)) return false;
    if (ParseIntegerField(answer, n)) return true;
  }
}

}  // namespace

void ResetPinDefinitions(PinDefinitionState& pins) {
  pins.Keys.Clear();
  pins.PinNames.Clear();
  pins.PinNumbers.Clear();
  pins.first_entry.clear();
  pins.parts.clear();
  pins.part_slots.clear();
  pins.values.clear();
  pins.Loaded = false;
  pins.Modified = false;
}

void LoadPinDefinitions(ConversionState& state, PinDefinitionState& pins) {
  if (pins.Loaded) return;
  ResetPinDefinitions(pins);
  pins.Loaded = true;
  // The parts do not change during the wire pass, so their references are indexed once here.
  std::size_t slots = 16;
  while (slots < 2 * static_cast<std::size_t>(state.PartsDb.Count())) slots *= 2;
  pins.part_slots.assign(slots, 0);
  for (std::int32_t i = 0; i < state.PartsDb.Count(); ++i) AddPart(pins, state.PartsDb.View(i));
  TextReader file;
  if (!file.Open(PinDefinitionsFileName(state))) return;
  ShortText line;
  while (file.ReadLine(&line)) {
    std::string_view t = TrimView(line);
    if (t.size() < kNumberColumn) continue;
    AddEntry(pins, UpperCase(TrimView(Columns(t, 1, kKeyWidth))),
             UpperCase(TrimView(Columns(t, kKeyWidth + 1, kPinNameWidth))),
             UpperCase(TrimView(Columns(t, kNumberColumn, kNumberWidth))));
  }
}

void SavePinDefinitions(ConversionState& state, UserServices& services, PinDefinitionState& pins) {
  if (pins.Modified) {
    services.DebugLog("Saving New Pin Definitions");
    std::string name = PinDefinitionsFileName(state);
    TextWriter file;
    if (CreateDatabase(services, name, &file)) {
      for (std::int32_t i = 0; i < pins.Keys.Count(); ++i) {
        ShortText line = PadRight(pins.Keys.Get(i), kKeyWidth);
        line += PadRight(pins.PinNames.Get(i), kPinNameWidth);
        line += pins.PinNumbers.Get(i);
        services.DebugLog(("   " + line).view());
        file.WriteLine(line);
      }
      FinishDatabase(state, services, name, &file);
    }
    services.DebugLog("Done Saving Pin Definitions");
  }
  if (pins.Loaded) ResetPinDefinitions(pins);
}

ShortText FindPartForm(const ConversionState&, const PinDefinitionState& pins,
                       std::string_view reference) {
  const PinDefinitionState::PartFields* part = FindPart(pins, reference);
  return part == nullptr ? ShortText() : ShortText(part->Form());
}

ShortText FindPartType(const ConversionState&, const PinDefinitionState& pins,
                       std::string_view reference) {
  const PinDefinitionState::PartFields* part = FindPart(pins, reference);
  return part == nullptr ? ShortText() : ShortText(part->Type());
}

ShortText FindPinNumber(const PinDefinitionState& pins, std::string_view type,
                        std::string_view form, std::string_view pin_name) {
  std::int32_t i = FindEntry(pins, type, form, pin_name);
  return i < 0 ? ShortText() : pins.PinNumbers.Get(i);
}

bool GetPin(ConversionState& state, UserServices& services, PinDefinitionState& pins,
            std::string_view reference, std::string_view pin_number_field,
            std::string_view pin_name_field, ShortText* number) {
  ShortText entry = "GetPin : \"";
  entry += reference;
  entry += "|";
  entry += pin_number_field;
  entry += "|";
  entry += pin_name_field;
  entry += "\"  ";
  // A wide report names pads by letters and digits (AA24, EP); such a pad stands as it is.
  if (state.Layout == ReportLayout::kWide && IsPadName(pin_number_field)) {
    *number = pin_number_field;
    entry += "->  ";
    entry += *number;
    services.DebugLog(entry);
    return true;
  }
  std::int32_t n = 0;
  if (!ParseIntegerField(pin_number_field, &n)) {
    LoadPinDefinitions(state, pins);
    ShortText part = UpperCase(TrimView(reference));
    const PinDefinitionState::PartFields* found_part = FindPart(pins, part);
    std::string_view form = found_part == nullptr ? std::string_view() : found_part->Form();
    std::string_view type = found_part == nullptr ? std::string_view() : found_part->Type();
    entry += "Form=\"";
    entry += form;
    entry += "\"  Type=\"";
    entry += type;
    entry += "\"  ";
    std::int32_t found = FindEntry(pins, type, form, pin_name_field);
    if (found >= 0) {
      n = pins.values[static_cast<std::size_t>(found)];
    } else {
      entry += "UserInput  ";
      ShortText prompt = "Pin '" + ShortText(pin_name_field);
      prompt += "' ";
      prompt += part;
      prompt += " (";
      prompt += type;
      prompt += " ";
      prompt += form;
      prompt += ")";
      if (!AskPinNumber(services, prompt, &n)) return false;
      AddEntry(pins, PartKey(type, form), UpperCase(pin_name_field), IntToStr(n));
      pins.Modified = true;
    }
  }
  *number = IntToStr(n);
  entry += "->  ";
  entry += *number;
  services.DebugLog(entry);
  return true;
}

}  // namespace skelvane
