#include "conversion/PinDefinitions.h"

#include <algorithm>
#include <cstring>

#include "conversion/Components.h"
#include "conversion/ConversionState.h"
#include "conversion/ReportText.h"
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

constexpr std::size_t kMaxReference = 10;  // the width of the reference in a record

ShortText PartKey(std::string_view type, std::string_view form) {
  return UpperCase((Trim(type) + "~" + TrimView(form)).view());
}

// The number of a key text, given a new one when the text is new.
std::int32_t KeyNumber(PinDefinitionState& pins, std::string_view key) {
  std::int32_t number = pins.keys.Find(key);
  if (number < 0) {
    number = static_cast<std::int32_t>(pins.keys.Count());
    pins.keys.Add(key, number);
  }
  return number;
}

// An entry's look-up text: the key's number in four bytes, then the pin name upper-cased.
std::string_view EntryText(std::int32_t key, std::string_view pin_name,
                           char (&buffer)[4 + kMaxTextLength]) {
  std::memcpy(buffer, &key, 4);
  std::size_t n = std::min(pin_name.size(), kMaxTextLength);
  for (std::size_t i = 0; i < n; ++i) buffer[4 + i] = UpCaseChar(pin_name[i]);
  return std::string_view(buffer, 4 + n);
}

void AddEntry(PinDefinitionState& pins, const ShortText& key, const ShortText& pin_name,
              const ShortText& number) {
  char buffer[4 + kMaxTextLength];
  pins.first_entry.Add(EntryText(KeyNumber(pins, key), pin_name, buffer), pins.Keys.Count());
  pins.Keys.Add(key);
  pins.PinNames.Add(pin_name);
  pins.PinNumbers.Add(number);
  std::int32_t n = 0;
  if (!ParseIntegerField(number, &n)) n = 0;
  ShortText text = IntToStr(n);
  PinDefinitionState::Value value;
  CopyText(value.text, text);
  value.size = static_cast<std::uint8_t>(text.size());
  pins.values.push_back(value);
}

// The position of the first entry for the key number and the pin name, compared upper-cased;
// -1 when there is none.
std::int32_t FindEntry(const PinDefinitionState& pins, std::int32_t key,
                       std::string_view pin_name) {
  char buffer[4 + kMaxTextLength];
  return pins.first_entry.Find(EntryText(key, pin_name, buffer));
}

// A reference packed as the reference table holds it; false when it is longer than any
// component's reference can be.
bool PackReference(std::string_view reference, PinDefinitionState::ReferenceSlot* slot) {
  if (reference.size() > kMaxReference) return false;
  char bytes[12] = {};
  CopyText(bytes, reference);
  bytes[10] = static_cast<char>(reference.size());
  bytes[11] = 1;  // in use
  std::memcpy(&slot->low, bytes, 8);
  std::memcpy(&slot->high, bytes + 8, 4);
  return true;
}

// The slot that holds the packed reference, or the free one where it would go. Requires: the
// table has a free slot.
std::size_t ReferenceSlotOf(const PinDefinitionState& pins,
                            const PinDefinitionState::ReferenceSlot& key) {
  std::uint64_t hash =
      (key.low ^ (static_cast<std::uint64_t>(key.high) << 29)) * 0x9E3779B97F4A7C15u;
  hash ^= hash >> 32;
  std::size_t mask = pins.references.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const PinDefinitionState::ReferenceSlot& slot = pins.references[i];
    if (slot.high == 0 || (slot.low == key.low && slot.high == key.high)) return i;
  }
}

// A reference split into a prefix of one to four characters that are not digits and a number of
// one to seven digits without a leading zero; false for any other reference.
constexpr std::size_t kMaxSeries = 16;
bool SplitSeries(std::string_view reference, std::uint64_t* prefix, std::uint32_t* number) {
  std::size_t digits = 0;
  while (digits < reference.size() && reference[reference.size() - 1 - digits] >= '0' &&
         reference[reference.size() - 1 - digits] <= '9') {
    ++digits;
  }
  std::size_t letters = reference.size() - digits;
  if (letters == 0 || letters > 4 || digits == 0 || digits > 7) return false;
  if (reference[letters] == '0' && digits > 1) return false;
  std::uint32_t n = 0;
  for (std::size_t i = letters; i < reference.size(); ++i) n = n * 10 + (reference[i] - '0');
  std::uint64_t packed = letters;
  for (std::size_t i = 0; i < letters; ++i) {
    packed |= static_cast<std::uint64_t>(static_cast<unsigned char>(reference[i])) << (8 * (i + 1));
  }
  *prefix = packed;
  *number = n;
  return true;
}

PinDefinitionState::Series* FindSeries(std::vector<PinDefinitionState::Series>& series,
                                       std::uint64_t prefix) {
  for (PinDefinitionState::Series& s : series) {
    if (s.prefix == prefix) return &s;
  }
  return nullptr;
}
const PinDefinitionState::Series* FindSeries(const std::vector<PinDefinitionState::Series>& series,
                                             std::uint64_t prefix) {
  for (const PinDefinitionState::Series& s : series) {
    if (s.prefix == prefix) return &s;
  }
  return nullptr;
}

// The kind of the first component whose upper-cased reference is reference; kind 0 when there
// is none.
const PinDefinitionState::Kind& FindKind(const PinDefinitionState& pins,
                                         std::string_view reference) {
  std::uint64_t prefix;
  std::uint32_t number;
  if (SplitSeries(reference, &prefix, &number)) {
    const PinDefinitionState::Series* s = FindSeries(pins.series, prefix);
    if (s != nullptr && number < s->kinds.size()) {
      std::uint32_t kind = s->kinds[number];
      return pins.kinds[kind == 0 ? 0 : kind - 1];
    }
  }
  PinDefinitionState::ReferenceSlot key;
  if (pins.references.empty() || !PackReference(reference, &key)) return pins.kinds[0];
  const PinDefinitionState::ReferenceSlot& slot = pins.references[ReferenceSlotOf(pins, key)];
  return pins.kinds[slot.kind == 0 ? 0 : slot.kind - 1];
}

// FindKind for a reference as the report gives it: trimmed and upper-cased first.
const PinDefinitionState::Kind& FindKindOfField(const PinDefinitionState& pins,
                                                std::string_view reference) {
  reference = TrimView(reference);
  if (reference.size() > kMaxReference) return pins.kinds[0];  // longer than any component's
  char upper[kMaxReference];
  for (std::size_t i = 0; i < reference.size(); ++i) upper[i] = UpCaseChar(reference[i]);
  return FindKind(pins, std::string_view(upper, reference.size()));
}

// The place for the kind of a reference in its series (given split), made or lengthened when there
// is room; null when the reference belongs in the reference table.
std::uint32_t* SeriesPlace(PinDefinitionState& pins, std::uint64_t prefix, std::uint32_t number) {
  PinDefinitionState::Series* s = FindSeries(pins.series, prefix);
  if (s == nullptr) {
    if (pins.series.size() == kMaxSeries || number >= pins.series_room) return nullptr;
    pins.series.emplace_back();
    s = &pins.series.back();
    s->prefix = prefix;
  }
  if (number >= s->kinds.size()) {
    std::size_t growth = number + 1 - s->kinds.size();
    if (growth > pins.series_room) return nullptr;
    pins.series_room -= growth;
    s->kinds.resize(number + 1, 0);
  }
  return &s->kinds[number];
}

// The text that tells a type and form pair from every other, in buffer.
std::string_view KindText(std::string_view type, std::string_view form,
                          char (&buffer)[1 + sizeof PinDefinitionState::Kind::type +
                                         sizeof PinDefinitionState::Kind::form]) {
  type = type.substr(0, sizeof PinDefinitionState::Kind::type);
  form = form.substr(0, sizeof PinDefinitionState::Kind::form);
  buffer[0] = static_cast<char>(type.size());
  CopyText(CopyText(buffer + 1, type), form);
  return std::string_view(buffer, 1 + type.size() + form.size());
}

// The kind of a type and form, made when it is new.
std::uint32_t KindNumber(PinDefinitionState& pins, std::string_view type, std::string_view form) {
  type = type.substr(0, sizeof PinDefinitionState::Kind::type);
  form = form.substr(0, sizeof PinDefinitionState::Kind::form);
  char buffer[1 + sizeof PinDefinitionState::Kind::type + sizeof PinDefinitionState::Kind::form];
  std::string_view text = KindText(type, form, buffer);
  std::int32_t number = pins.kind_index.Find(text);
  if (number >= 0) return static_cast<std::uint32_t>(number);
  PinDefinitionState::Kind kind;
  CopyText(kind.type, type);
  kind.type_size = static_cast<std::uint8_t>(type.size());
  CopyText(kind.form, form);
  kind.form_size = static_cast<std::uint8_t>(form.size());
  kind.key = KeyNumber(pins, PartKey(type, form));
  number = static_cast<std::int32_t>(pins.kinds.size());
  pins.kinds.push_back(kind);
  pins.kind_index.Add(text, number);
  return static_cast<std::uint32_t>(number);
}

// What is found out about each part before the parts are indexed in their order: the work of
// one thread for one run of parts. A kind here is one of the run's own.
struct PartFacts {
  struct Fact {
    PinDefinitionState::ReferenceSlot key;  // the upper-case reference; kind: the run's kind + 1
    std::uint64_t prefix = 0;
    std::uint32_t number = 0;
    bool in_series = false;  // the reference is a prefix and a number
  };
  std::vector<Fact> facts;
  std::vector<PinDefinitionState::Kind> kinds;  // type and form only
  TextIndex kind_index;
};

void StudyParts(const StringChain& parts, std::int32_t begin, std::int32_t end, PartFacts* run) {
  run->facts.reserve(static_cast<std::size_t>(end - begin));
  char buffer[1 + sizeof PinDefinitionState::Kind::type + sizeof PinDefinitionState::Kind::form];
  for (std::int32_t i = begin; i < end; ++i) {
    std::string_view record = parts.View(i);
    ShortText reference = UpperCase(RecordReference(record));
    PartFacts::Fact fact;
    if (!PackReference(reference, &fact.key)) continue;  // longer than a record's reference
    fact.in_series = SplitSeries(reference, &fact.prefix, &fact.number);
    std::string_view type = RecordType(record).substr(0, sizeof PinDefinitionState::Kind::type);
    std::string_view form = RecordForm(record).substr(0, sizeof PinDefinitionState::Kind::form);
    std::string_view text = KindText(type, form, buffer);
    std::int32_t kind = run->kind_index.Find(text);
    if (kind < 0) {
      kind = static_cast<std::int32_t>(run->kinds.size());
      PinDefinitionState::Kind found;
      CopyText(found.type, type);
      found.type_size = static_cast<std::uint8_t>(type.size());
      CopyText(found.form, form);
      found.form_size = static_cast<std::uint8_t>(form.size());
      run->kinds.push_back(found);
      run->kind_index.Add(text, kind);
    }
    fact.key.kind = static_cast<std::uint32_t>(kind) + 1;
    run->facts.push_back(fact);
  }
}

// Indexes the first component of each upper-cased reference, in the order of the parts: in
// its series, or in the reference table. A big board's parts are studied by several threads
// first, each for a run of them.
void IndexParts(const ConversionState& state, PinDefinitionState& pins) {
  const StringChain& parts = state.PartsDb;
  std::int32_t count = parts.Count();
  std::vector<PartFacts> runs(1);
  StudyParts(parts, 0, count, &runs[0]);
  pins.series_room = 4 * static_cast<std::size_t>(count) + 1024;
  std::vector<PartFacts::Fact> others;
  std::vector<std::uint32_t> kind_of;
  for (PartFacts& run : runs) {
    kind_of.clear();
    for (const PinDefinitionState::Kind& kind : run.kinds) {
      kind_of.push_back(KindNumber(pins, kind.Type(), kind.Form()) + 1);
    }
    for (PartFacts::Fact& fact : run.facts) {
      fact.key.kind = kind_of[fact.key.kind - 1];
      std::uint32_t* place = fact.in_series ? SeriesPlace(pins, fact.prefix, fact.number) : nullptr;
      if (place == nullptr) {
        others.push_back(fact);
      } else if (*place == 0) {
        *place = fact.key.kind;
      }
    }
  }
  std::size_t slots = 16;
  while (slots < others.size() + others.size() / 2) slots *= 2;
  pins.references.assign(slots, {});
  for (const PartFacts::Fact& fact : others) {
    PinDefinitionState::ReferenceSlot& slot = pins.references[ReferenceSlotOf(pins, fact.key)];
    if (slot.high == 0) slot = fact.key;
  }
}

// True for the digits of a number from 0 to 999,999,999 without a leading zero: the text that
// IntToStr gives for the number it spells.
bool IsPlainNumber(std::string_view text) {
  if (text.empty() || text.size() > 9 || (text[0] == '0' && text.size() > 1)) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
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
  pins.kinds.emplace_back();  // the kind of a missing component: no type, no form
  pins.kind_index.Clear();
  pins.references.clear();
  pins.series.clear();
  pins.series_room = 0;
  pins.keys.Clear();
  pins.first_entry.Clear();
  pins.values.clear();
  pins.Loaded = false;
  pins.Modified = false;
}

void LoadPinDefinitions(ConversionState& state, PinDefinitionState& pins) {
  if (pins.Loaded) return;
  ResetPinDefinitions(pins);
  pins.Loaded = true;
  // The parts do not change during the wire pass, so their references are indexed once here.
  pins.kinds[0].key = KeyNumber(pins, PartKey({}, {}));
  IndexParts(state, pins);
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
  return FindKind(pins, reference).Form();
}

ShortText FindPartType(const ConversionState&, const PinDefinitionState& pins,
                       std::string_view reference) {
  return FindKind(pins, reference).Type();
}

ShortText FindPinNumber(const PinDefinitionState& pins, std::string_view type,
                        std::string_view form, std::string_view pin_name) {
  std::int32_t key = pins.keys.Find(PartKey(type, form));
  std::int32_t i = key < 0 ? -1 : FindEntry(pins, key, pin_name);
  return i < 0 ? ShortText() : pins.PinNumbers.Get(i);
}

namespace {

// A look-up as far as it goes without the user: sets *number, or returns false with *kind set
// when only the user can give the number. Adds to the trail line when it is not null.
// Requires: the definitions are loaded when the pin number field is not a number.
bool ResolvePin(const ConversionState& state, const PinDefinitionState& pins,
                std::string_view reference, std::string_view pin_number_field,
                std::string_view pin_name_field, LineMaker* trail, ShortText* number,
                const PinDefinitionState::Kind** kind) {
  if (trail != nullptr) {
    trail->Add("GetPin : \"");
    trail->Add(reference.substr(0, kMaxTextLength));
    trail->Add('|');
    trail->Add(pin_number_field.substr(0, kMaxTextLength));
    trail->Add('|');
    trail->Add(pin_name_field.substr(0, kMaxTextLength));
    trail->Add("\"  ");
  }
  std::int32_t n = 0;
  if (state.Layout == ReportLayout::kWide && IsPadName(pin_number_field)) {
    // A wide report names pads by letters and digits (AA24, EP); such a pad stands as it is.
    *number = pin_number_field;
  } else if (IsPlainNumber(pin_number_field)) {
    *number = pin_number_field;  // as IntToStr would write it
  } else if (ParseIntegerField(pin_number_field, &n)) {
    *number = IntToStr(n);
  } else {
    *kind = &FindKindOfField(pins, reference);
    if (trail != nullptr) {
      trail->Add("Form=\"");
      trail->Add((*kind)->Form());
      trail->Add("\"  Type=\"");
      trail->Add((*kind)->Type());
      trail->Add("\"  ");
    }
    std::int32_t found = FindEntry(pins, (*kind)->key, pin_name_field);
    if (found < 0) return false;
    *number = pins.values[static_cast<std::size_t>(found)].Text();
  }
  return true;
}

// True when the pin number field is no number, so that only the definitions can give one.
bool NeedsDefinitions(const ConversionState& state, std::string_view pin_number_field) {
  std::int32_t n;
  return !(state.Layout == ReportLayout::kWide && IsPadName(pin_number_field)) &&
         !IsPlainNumber(pin_number_field) && !ParseIntegerField(pin_number_field, &n);
}

}  // namespace

bool GetPin(ConversionState& state, UserServices& services, PinDefinitionState& pins,
            std::string_view reference, std::string_view pin_number_field,
            std::string_view pin_name_field, ShortText* number) {
  if (!pins.Loaded && NeedsDefinitions(state, pin_number_field)) {
    LoadPinDefinitions(state, pins);
  }
  // The trail is built only for a log that keeps it: on a big board it is a line per pin.
  bool trail = services.WantsDebugLog();
  LineMaker entry;
  const PinDefinitionState::Kind* kind = nullptr;
  if (!ResolvePin(state, pins, reference, pin_number_field, pin_name_field,
                  trail ? &entry : nullptr, number, &kind)) {
    if (trail) entry.Add("UserInput  ");
    std::string_view type = kind->Type();
    std::string_view form = kind->Form();
    ShortText prompt = "Pin '" + ShortText(pin_name_field);
    prompt += "' ";
    prompt += UpperCase(TrimView(reference));
    prompt += " (";
    prompt += type;
    prompt += " ";
    prompt += form;
    prompt += ")";
    std::int32_t n = 0;
    if (!AskPinNumber(services, prompt, &n)) return false;
    *number = IntToStr(n);
    AddEntry(pins, PartKey(type, form), UpperCase(pin_name_field), *number);
    pins.Modified = true;
  }
  if (trail) {
    entry.Add("->  ");
    entry.Add(number->view());
    services.DebugLog(entry.Text());
  }
  return true;
}

}  // namespace skelvane
