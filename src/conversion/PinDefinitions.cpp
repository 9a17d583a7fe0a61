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

ShortText PartKey(std::string_view type, std::string_view form) {
  return UpperCase((Trim(type) + "~" + TrimView(form)).view());
}

// The text by which the first entry of a key and a pin name is indexed: the key's size in one
// byte, the key, and the pin name, all upper-cased (a key holds at most 255 bytes).
ShortText EntryText(std::string_view key, std::string_view pin_name) {
  ShortText text;
  text += static_cast<char>(key.size());
  text += key;
  text += pin_name;
  return UpperCase(text.view());
}

// Adds an entry. Only an entry with a number text can answer a look-up: one whose number columns
// are blank (a number written past them, a line cut short by hand) is kept, and rewritten, but
// its pin is asked, and the answer then answers the look-ups after it.
void AddEntry(PinDefinitionState& pins, const ShortText& key, const ShortText& pin_name,
              const ShortText& number) {
  if (!number.empty()) pins.first_entry.Add(EntryText(key, pin_name), pins.Keys.Count());
  pins.Keys.Add(key);
  pins.PinNames.Add(pin_name);
  pins.PinNumbers.Add(number);
}

// The PartsDb position of the first record whose upper-cased reference is reference, or -1.
std::int32_t FindPart(const PinDefinitionState& pins, std::string_view reference) {
  return pins.first_part.Find(reference);
}

// Indexes the first record of each upper-cased reference. The parts do not change during the
// wire pass, so this is done once, when the definitions are loaded.
void IndexParts(const StringChain& parts, PinDefinitionState& pins) {
  for (std::int32_t i = 0; i < parts.Count(); ++i) {
    pins.first_part.Add(UpperCase(RecordReference(parts.View(i))), i);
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

// The position of the first entry for the type, form and pin name, compared upper-cased; -1
// when there is none.
std::int32_t FindEntry(const PinDefinitionState& pins, std::string_view type,
                       std::string_view form, std::string_view pin_name) {
  return pins.first_entry.Find(EntryText(PartKey(type, form), pin_name));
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
  pins.first_part.Clear();
  pins.first_entry.Clear();
  pins.Loaded = false;
  pins.Modified = false;
}

void LoadPinDefinitions(ConversionState& state, PinDefinitionState& pins) {
  if (pins.Loaded) return;
  ResetPinDefinitions(pins);
  pins.Loaded = true;
  IndexParts(state.PartsDb, pins);
  (void)ReadPinDefinitionFile(PinDefinitionsFileName(state), [&pins](const PinDefinition& d) {
    AddEntry(pins, d.key, d.pin_name, d.number);
  });
}

void SavePinDefinitions(ConversionState& state, UserServices& services, PinDefinitionState& pins) {
  if (pins.Modified) {
    services.DebugLog("Saving New Pin Definitions");
    std::string name = PinDefinitionsFileName(state);
    TextWriter file;
    if (CreateDatabase(services, name, &file)) {
      for (std::int32_t i = 0; i < pins.Keys.Count(); ++i) {
        ShortText line =
            PinDefinitionLine(pins.Keys.View(i), pins.PinNames.View(i), pins.PinNumbers.View(i));
        services.DebugLog(("   " + line).view());
        file.WriteLine(line);
      }
      FinishDatabase(state, services, name, &file);
    }
    services.DebugLog("Done Saving Pin Definitions");
  }
  if (pins.Loaded) ResetPinDefinitions(pins);
}

ShortText FindPartForm(const ConversionState& state, const PinDefinitionState& pins,
                       std::string_view reference) {
  std::int32_t i = FindPart(pins, reference);
  return i < 0 ? ShortText() : ShortText(RecordForm(state.PartsDb.View(i)));
}

ShortText FindPartType(const ConversionState& state, const PinDefinitionState& pins,
                       std::string_view reference) {
  std::int32_t i = FindPart(pins, reference);
  return i < 0 ? ShortText() : ShortText(RecordType(state.PartsDb.View(i)));
}

ShortText FindPinNumber(const PinDefinitionState& pins, std::string_view type,
                        std::string_view form, std::string_view pin_name) {
  std::int32_t i = FindEntry(pins, type, form, pin_name);
  return i < 0 ? ShortText() : pins.PinNumbers.Get(i);
}

// The number comes from the report's pin number field when it is one; otherwise from the first
// definition of the component's type and form and the pin name; otherwise from the user.
bool GetPin(ConversionState& state, UserServices& services, PinDefinitionState& pins,
            std::string_view reference, std::string_view pin_number_field,
            std::string_view pin_name_field, ShortText* number) {
  // The trail is built only for a log that keeps it: on a big board it is a line per pin.
  bool trail = services.WantsDebugLog();
  ShortText entry;
  if (trail) {
    entry = "GetPin : \"";
    entry += reference;
    entry += '|';
    entry += pin_number_field;
    entry += '|';
    entry += pin_name_field;
    entry += "\"  ";
  }
  if (!NumberOfField(state, pin_number_field, number)) {
    LoadPinDefinitions(state, pins);
    ShortText upper_reference = UpperCase(TrimView(reference));
    ShortText form = FindPartForm(state, pins, upper_reference);
    ShortText type = FindPartType(state, pins, upper_reference);
    if (trail) {
      entry += "Form=\"";
      entry += form;
      entry += "\"  Type=\"";
      entry += type;
      entry += "\"  ";
    }
    std::int32_t n = 0;
    ShortText found = FindPinNumber(pins, type, form, pin_name_field);
    if (!found.empty()) {
      if (!ParseIntegerField(found, &n)) n = 0;  // a text that is no number gives 0
    } else {
      if (trail) entry += "UserInput  ";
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
  if (trail) {
    entry += "->  ";
    entry += *number;
    services.DebugLog(entry.view());
  }
  return true;
}

}  // namespace skelvane
