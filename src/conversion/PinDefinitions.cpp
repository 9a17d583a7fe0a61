#include "conversion/PinDefinitions.h"

#include <cstring>

#include "conversion/Components.h"
#include "conversion/ConversionState.h"
#include "conversion/PinDefinitionFile.h"
#include "conversion/ReportFormat.h"
#include "conversion/UserServices.h"
#include "support/TextFile.h"

namespace skelvane {

namespace {

// Room for an entry's look-up text: a key and a pin name, each of at most 255 bytes.
using EntryBuffer = char[1 + 2 * kMaxTextLength];

// Appends text upper-cased at *at, as far as end.
void AppendUpper(std::string_view text, char** at, const char* end) {
  for (char c : text) {
    if (*at == end) return;
    *(*at)++ = UpCaseChar(c);
  }
}

// The text by which the first entry of a key and a pin name is indexed: the key's size in one
// byte, the key, and the pin name, all upper-cased. A key holds at most 255 bytes, as a
// ShortText would.
std::string_view EntryText(std::string_view key, std::string_view pin_name, EntryBuffer& buffer) {
  char* at = buffer + 1;
  AppendUpper(key, &at, at + kMaxTextLength);
  buffer[0] = static_cast<char>(at - buffer - 1);
  AppendUpper(pin_name, &at, at + kMaxTextLength);
  return std::string_view(buffer, static_cast<std::size_t>(at - buffer));
}

// The same for the key of a type and form, Trim(type) + "~" + Trim(form), made in place.
std::string_view EntryText(std::string_view type, std::string_view form,
                           std::string_view pin_name, EntryBuffer& buffer) {
  char* at = buffer + 1;
  const char* key_end = at + kMaxTextLength;
  AppendUpper(TrimView(type), &at, key_end);
  AppendUpper("~", &at, key_end);
  AppendUpper(TrimView(form), &at, key_end);
  buffer[0] = static_cast<char>(at - buffer - 1);
  AppendUpper(pin_name, &at, at + kMaxTextLength);
  return std::string_view(buffer, static_cast<std::size_t>(at - buffer));
}

// The key of a type and form: Trim(type) + "~" + Trim(form), upper-cased, as a ShortText holds it.
ShortText PartKey(std::string_view type, std::string_view form) {
  return UpperCase((Trim(type) + "~" + TrimView(form)).view());
}

// Adds an entry. Only an entry with a number text can answer a look-up: one whose number columns
// are blank (a number written past them, a line cut short by hand) is kept, and rewritten, but
// its pin is asked, and the answer then answers the look-ups after it.
void AddEntry(PinDefinitionState& pins, const ShortText& key, const ShortText& pin_name,
              const ShortText& number) {
  EntryBuffer buffer;
  if (!number.empty()) pins.first_entry.Add(EntryText(key, pin_name, buffer), pins.Keys.Count());
  pins.Keys.Add(key);
  pins.PinNames.Add(pin_name);
  pins.PinNumbers.Add(number);
}

// The kind of the first part whose upper-cased reference is reference, or null.
const PinDefinitionState::PartKind* FindPart(const PinDefinitionState& pins,
                                             std::string_view reference) {
  std::int32_t kind = pins.first_part.Find(reference);
  return kind < 0 ? nullptr : &pins.kinds[static_cast<std::size_t>(kind)];
}

// Indexes the first record of each upper-cased reference. The parts do not change during the
// wire pass, so this is done once, when the definitions are loaded.
void IndexParts(const StringChain& parts, PinDefinitionState& pins) {
  ShortText text;
  for (std::int32_t i = 0; i < parts.Count(); ++i) {
    std::string_view record = parts.View(i);
    std::string_view type = RecordType(record);
    std::string_view form = RecordForm(record);
    text.Clear();
    text += static_cast<char>(type.size());
    text += type;
    text += form;
    std::int32_t kind = pins.kind_of_text.Find(text);
    if (kind < 0) {
      kind = static_cast<std::int32_t>(pins.kinds.size());
      pins.kinds.push_back({std::string(type), std::string(form)});
      pins.kind_of_text.Add(text, kind);
    }
    pins.first_part.Add(UpperCase(RecordReference(record)), kind);
  }
}

// The pin number field as the number it gives, as decimal text; false when it gives none. In a
// wide report a pad's name (AA24, EP) stands as it is.
bool NumberOfField(const ConversionState& state, std::string_view pin_number_field,
                   ShortText* number) {
  if (state.Format.StandsAsPad(pin_number_field)) {
    *number = pin_number_field;
    return true;
  }
  std::int32_t n = 0;
  if (!ParseIntegerField(pin_number_field, &n)) return false;
  *number = IntToStr(n);
  return true;
}

// Asks until the answer is a whole integer. Returns false when the user stops the run.
[[nodiscard]] bool AskPinNumber(UserServices& services, const ShortText& prompt, std::int32_t* n) {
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
  pins.kinds.clear();
  pins.kind_of_text.Clear();
  pins.first_part.Clear();
  pins.first_entry.Clear();
  pins.Loaded = false;
  pins.Modified = false;
  pins.read_count = 0;
  pins.read_stamp = {};
  pins.read_ok = true;
}

void LoadPinDefinitions(ConversionState& state, PinDefinitionState& pins) {
  if (pins.Loaded) return;
  ResetPinDefinitions(pins);
  pins.Loaded = true;
  IndexParts(state.PartsDb, pins);
  std::string name = PinDefinitionsFileName(state);
  pins.read_stamp = StampFile(name);
  // Only a file that does not exist is missing: one that exists but cannot be read is left out
  // of the run, and never replaced.
  if (!ReadPinDefinitionFile(
          name,
          [&pins](const PinDefinition& d) { AddEntry(pins, d.key, d.pin_name, d.number); },
          state.LongNames) &&
      pins.read_stamp.exists) {
    pins.Keys.Clear();
    pins.PinNames.Clear();
    pins.PinNumbers.Clear();
    pins.first_entry.Clear();
    pins.read_ok = false;
  }
  pins.read_count = pins.Keys.Count();
}

void SavePinDefinitions(ConversionState& state, UserServices& services, PinDefinitionState& pins) {
  if (pins.Modified) {
    services.DebugLog("Saving New Pin Definitions");
    std::string name = PinDefinitionsFileName(state);
    TextWriter file;
    if (CreateDatabase(state, services, name, pins.read_ok, &file)) {
      DatabaseUpdate update{DatabaseUpdate::Kind::kPinDefinitions, name, pins.read_stamp, {}};
      for (std::int32_t i = 0; i < pins.Keys.Count(); ++i) {
        // An entry read from a long line stays one; a new one is kept whole under LongNames
        // only, and otherwise cut to the columns as it always was.
        bool allow_long = state.LongNames || i < pins.read_count;
        ShortText line = PinDefinitionLine(pins.Keys.View(i), pins.PinNames.View(i),
                                           pins.PinNumbers.View(i), allow_long);
        services.DebugLog(("   " + line).view());
        file.WriteLine(line);
        if (i >= pins.read_count) {
          update.added.push_back({pins.Keys.Get(i), pins.PinNames.Get(i), pins.PinNumbers.Get(i)});
        }
      }
      FinishDatabase(state, services, &file, std::move(update));
    }
    services.DebugLog("Done Saving Pin Definitions");
  }
  if (pins.Loaded) ResetPinDefinitions(pins);
}

ShortText FindPartForm(const ConversionState&, const PinDefinitionState& pins,
                       std::string_view reference) {
  const PinDefinitionState::PartKind* part = FindPart(pins, reference);
  return part == nullptr ? ShortText() : ShortText(part->form);
}

ShortText FindPartType(const ConversionState&, const PinDefinitionState& pins,
                       std::string_view reference) {
  const PinDefinitionState::PartKind* part = FindPart(pins, reference);
  return part == nullptr ? ShortText() : ShortText(part->type);
}

ShortText FindPinNumber(const PinDefinitionState& pins, std::string_view type,
                        std::string_view form, std::string_view pin_name) {
  EntryBuffer buffer;
  std::int32_t i = pins.first_entry.Find(EntryText(type, form, pin_name, buffer));
  return i < 0 ? ShortText() : pins.PinNumbers.Get(i);
}

// The number comes from the report's pin number field when it is one; otherwise from the first
// definition of the component's type and form and the pin name; otherwise from the user.
bool GetPin(ConversionState& state, UserServices& services, PinDefinitionState& pins,
            std::string_view reference, std::string_view pin_number_field,
            std::string_view pin_name_field, ShortText* number) {
  ShortText entry = "GetPin : \"";
  entry += reference;
  entry += '|';
  entry += pin_number_field;
  entry += '|';
  entry += pin_name_field;
  entry += "\"  ";
  if (!NumberOfField(state, pin_number_field, number)) {
    LoadPinDefinitions(state, pins);
    ShortText upper_reference = UpperCase(TrimView(reference));
    ShortText form = FindPartForm(state, pins, upper_reference);
    ShortText type = FindPartType(state, pins, upper_reference);
    entry += "Form=\"";
    entry += form;
    entry += "\"  Type=\"";
    entry += type;
    entry += "\"  ";
    std::int32_t n = 0;
    ShortText found = FindPinNumber(pins, type, form, pin_name_field);
    if (!found.empty()) {
      if (!ParseIntegerField(found, &n)) n = 0;  // a text that is no number gives 0
    } else {
      entry += "UserInput  ";
      ShortText prompt = "Pin '" + ShortText(pin_name_field);
      prompt += "' ";
      prompt += upper_reference;
      prompt += " (";
      prompt += type;
      prompt += " ";
      prompt += form;
      prompt += ")";
      if (!AskPinNumber(services, prompt, &n)) return false;
      AddEntry(pins, PartKey(type, form), UpperCase(pin_name_field), IntToStr(n));
      pins.Modified = true;
    }
    *number = IntToStr(n);
  }
  entry += "->  ";
  entry += *number;
  services.DebugLog(entry.view());
  return true;
}

}  // namespace skelvane
