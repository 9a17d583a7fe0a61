#include "conversion/PinDefinitions.h"

#include <algorithm>
#include <cstring>

#include "conversion/DatabaseFiles.h"
#include "conversion/HomeFiles.h"
#include "conversion/PartRecord.h"
#include "conversion/ConversionState.h"
#include "conversion/PadLists.h"
#include "conversion/PinDefinitionFile.h"
#include "conversion/Questions.h"
#include "conversion/ReportFormat.h"
#include "conversion/UserServices.h"
#include "support/AtomicFiles.h"
#include "support/LineReader.h"

namespace skelvane {

namespace {

// Room for an entry's look-up text: a key and a pin name, each of at most 255 bytes.
using EntryBuffer = char[1 + 2 * kMaxTextLength];

// Appends text upper-cased at *at, as far as end.
void AppendUpper(std::string_view text, char** at, const char* end) {
  std::size_t n = std::min(text.size(), static_cast<std::size_t>(end - *at));
  for (std::size_t i = 0; i < n; ++i) (*at)[i] = UpCaseChar(text[i]);
  *at += n;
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

// The look-up text of a pin name under the beginning that EntryText gives a key (a kind's
// entry_key).
std::string_view EntryTextOfKey(std::string_view entry_key, std::string_view pin_name,
                                EntryBuffer& buffer) {
  std::memcpy(buffer, entry_key.data(), entry_key.size());
  char* at = buffer + entry_key.size();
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

}  // namespace

namespace {

// The kind of the first part of an upper-cased reference, -1 for none.
std::int32_t KindOfReference(const PinDefinitionState& pins, std::string_view upper_reference) {
  std::int32_t record = pins.first_part.Find(upper_reference);
  return record < 0 ? -1 : pins.kind_of_record[static_cast<std::size_t>(record)];
}

}  // namespace

const PinDefinitionState::PartKind* FindPart(const PinDefinitionState& pins,
                                             std::string_view reference) {
  if (pins.last_reference.empty() || pins.last_reference != reference) {
    pins.last_reference = reference;
    pins.last_kind = KindOfReference(pins, reference);
  }
  std::int32_t kind = pins.last_kind;
  return kind < 0 ? nullptr : &pins.kinds[static_cast<std::size_t>(kind)];
}

namespace {

// The kind of a written part, the first of its exact reference, found by reference the first
// time it is asked.
const PinDefinitionState::PartKind* KindOfPart(PinDefinitionState& pins, std::size_t part,
                                               std::string_view reference) {
  std::int32_t& kind = pins.kind_of_part[part];
  if (kind == PinDefinitionState::kKindNotLooked) {
    kind = KindOfReference(pins, UpperCase(TrimView(reference)));
  }
  return kind < 0 ? nullptr : &pins.kinds[static_cast<std::size_t>(kind)];
}

// Indexes, for each upper-cased reference, its first part in the report's component list: which
// part answers for a reference listed twice does not follow how the libraries sort the records,
// so that a dry run with placeholder libraries asks what the real run will. The parts do not
// change during the wire pass, so this is done once, when the definitions are loaded. The
// records are read in the order they are kept, one after another: read in report order, each
// was a miss of the cache on a big board (1,000,000 parts: some 0.25 s).
void IndexParts(const StringChain& parts, const IntendedScript& intended,
                PinDefinitionState& pins) {
  std::size_t count = static_cast<std::size_t>(parts.Count());
  // Where each record stands in the report, or the records' own order when that is not known.
  std::vector<std::int32_t> place(count);
  std::vector<bool> taken(count, false);
  bool known = true;
  for (std::size_t i = 0; i < count && known; ++i) {
    std::size_t at = static_cast<std::size_t>(intended.ReportIndex(i));
    known = at < count && !taken[at];
    if (known) taken[at] = true;
    place[i] = static_cast<std::int32_t>(at);
  }
  if (!known) {
    for (std::size_t i = 0; i < count; ++i) place[i] = static_cast<std::int32_t>(i);
  }
  pins.kind_of_record.resize(count);
  pins.first_part.Reserve(count);
  // Whether another record has the same upper-cased reference.
  std::vector<bool> shared(count, false);
  ShortText text;
  // The upper-cased references of a record and of the next, in turn, hashed: the next one's
  // slot is fetched while this record is indexed, as on a big board each slot is a miss of the
  // cache.
  ShortText upper[2];
  TextIndex::Hashed hashed[2];
  auto fetch = [&](std::size_t i) {
    if (i >= count) return;
    ShortText& reference = upper[i & 1];
    reference = UpperCase(RecordReference(parts.View(static_cast<std::int32_t>(i))));
    hashed[i & 1] = TextIndex::HashOf(reference.view());
    pins.first_part.Prefetch(hashed[i & 1]);
  };
  fetch(0);
  for (std::size_t i = 0; i < count; ++i) {
    fetch(i + 1);
    const TextIndex::Hashed& reference = hashed[i & 1];
    std::string_view record = parts.View(static_cast<std::int32_t>(i));
    std::string_view type = RecordType(record);
    std::string_view form = RecordForm(record);
    text.Clear();
    text += static_cast<char>(type.size());
    text += type;
    text += form;
    std::int32_t kind = pins.kind_of_text.Find(text);
    if (kind < 0) {
      kind = static_cast<std::int32_t>(pins.kinds.size());
      EntryBuffer buffer;
      pins.kinds.push_back(
          {std::string(type), std::string(form), std::string(EntryText(type, form, {}, buffer))});
      pins.kind_of_text.Add(text, kind);
    }
    pins.kind_of_record[i] = kind;
    std::int32_t value = static_cast<std::int32_t>(i);
    if (pins.first_part.Add(reference, value)) continue;
    // A reference listed twice: the part earlier in the report answers for it.
    std::int32_t held = pins.first_part.Find(reference);
    shared[i] = true;
    shared[static_cast<std::size_t>(held)] = true;
    if (place[i] < place[static_cast<std::size_t>(held)]) {
      pins.first_part.Set(reference.text, value);
    }
  }
  // A written part whose upper-cased reference no other record has is the first part of it: its
  // kind is known now, and its first named pin need not look its reference up.
  pins.kind_of_part.assign(intended.PartCount(), PinDefinitionState::kKindNotLooked);
  for (std::size_t part = 0; part < pins.kind_of_part.size(); ++part) {
    std::size_t record = static_cast<std::size_t>(intended.RecordOf(part));
    if (record < count && !shared[record]) pins.kind_of_part[part] = pins.kind_of_record[record];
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

// The pin number field as the number it gives, as decimal text; false when it gives none. In a
// wide report a pad's name (AA24, EP) stands as it is.
bool NumberOfField(const ConversionState& state, std::string_view pin_number_field,
                   ShortText* number) {
  if (state.Format.StandsAsPad(pin_number_field)) {
    *number = pin_number_field;
    return true;
  }
  if (IsPlainNumber(pin_number_field)) {
    *number = pin_number_field;  // as IntToStr would write it
    return true;
  }
  std::int32_t n = 0;
  if (!ParseIntegerField(pin_number_field, &n)) return false;
  *number = IntToStr(n);
  return true;
}

// The debug trail's line of one look-up, a line per pin of a big board: its pieces are copied
// without the cut that every append to a ShortText makes, and Text() gives what a ShortText would
// hold, the first 255 bytes. A line that nobody wants (wanted false) takes no pieces at all.
class TrailLine {
 public:
  explicit TrailLine(bool wanted) : wanted_(wanted) {}
  bool Wanted() const { return wanted_; }
  void Add(std::string_view piece) {
    if (!wanted_) return;
    std::size_t n = std::min(piece.size(), kRoom - size_);
    if (n > 0) std::memcpy(text_ + size_, piece.data(), n);
    size_ += n;
  }
  std::string_view Text() const { return std::string_view(text_, std::min(size_, kMaxTextLength)); }

 private:
  static constexpr std::size_t kRoom = 8 * kMaxTextLength;
  bool wanted_;
  std::size_t size_ = 0;
  char text_[kRoom];
};

// Asks until an answer is taken: a whole integer, or where the question takes them, pads. Sets
// *number to it as stored. Returns false when the run stops. *store is false for a question left
// open: *number is then a placeholder that is not stored.
[[nodiscard]] bool AskPinNumber(ConversionState& state, UserServices& services,
                                const QuestionContext& context, const ShortText& prompt,
                                ShortText* number, bool* store) {
  Question question{context, "Enter PIN number", prompt, {}, {}, state.LongNames};
  *store = true;
  switch (AskUntilTaken(services, question, number)) {
    case AskResult::kAnswered:
      ++state.AnswersTaken;
      return true;
    case AskResult::kLeftOpen:
      *store = false;
      *number = "0";
      return state.DryRun;
    case AskResult::kStopped:
      return false;
  }
  return false;
}

}  // namespace

bool NumberFromField(const ConversionState& state, std::string_view pin_number_field) {
  ShortText number;
  return NumberOfField(state, pin_number_field, &number);
}

void ResetPinDefinitions(PinDefinitionState& pins) {
  pins.Keys.Clear();
  pins.PinNames.Clear();
  pins.PinNumbers.Clear();
  pins.kinds.clear();
  pins.kind_of_text.Clear();
  pins.first_part.Clear();
  pins.first_entry.Clear();
  pins.kind_of_part.clear();
  pins.last_reference.Clear();
  pins.last_kind = -1;
  pins.Loaded = false;
  pins.Modified = false;
  pins.read_count = 0;
  pins.read_stamp = {};
  pins.read_ok = true;
  pins.read_error.clear();
  pins.link_refused = false;
}

void LoadPinDefinitions(ConversionState& state, PinDefinitionState& pins) {
  if (pins.Loaded) return;
  ResetPinDefinitions(pins);
  pins.Loaded = true;
  IndexParts(state.PartsDb, state.Intended, pins);
  std::string name = PinDefinitionsFileName(state);
  pins.read_stamp = StampFile(name);
  // Only a file that does not exist is missing: one that exists but cannot be opened is left out
  // of the run, and never replaced; one that fails part way is recorded for the run to stop.
  if (LinkNotFollowed(state, name)) {
    pins.link_refused = true;
    NotSaved(state, name, kLinkNotFollowed);
    pins.read_ok = false;
  } else if (!ReadPinDefinitionFile(
          name,
          [&pins](const PinDefinition& d) { AddEntry(pins, d.key, d.pin_name, d.number); },
          state.LongNames, &pins.read_error) &&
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

std::string_view FindPinNumber(const PinDefinitionState& pins, std::string_view type,
                               std::string_view form, std::string_view pin_name) {
  EntryBuffer buffer;
  std::int32_t i = pins.first_entry.Find(EntryText(type, form, pin_name, buffer));
  return i < 0 ? std::string_view() : pins.PinNumbers.View(i);
}

// The number comes from the report's pin number field when it is one; otherwise from the first
// definition of the component's type and form and the pin name; otherwise from the user.
bool GetPin(ConversionState& state, UserServices& services, PinDefinitionState& pins,
            std::string_view reference, std::int64_t part, std::string_view pin_number_field,
            std::string_view pin_name_field, ShortText* number) {
  TrailLine entry(services.WantsDebugLog());
  entry.Add("GetPin : \"");
  entry.Add(reference.substr(0, kMaxTextLength));
  entry.Add("|");
  entry.Add(pin_number_field.substr(0, kMaxTextLength));
  entry.Add("|");
  entry.Add(pin_name_field.substr(0, kMaxTextLength));
  entry.Add("\"  ");
  if (!NumberOfField(state, pin_number_field, number)) {
    LoadPinDefinitions(state, pins);
    if (pins.link_refused) {
      services.FileProblem(PinDefinitionsFileName(state), kLinkNotFollowed);
      pins.link_refused = false;
    }
    if (!pins.read_error.empty()) {
      // Pins that the lost part of the file answered would be asked again, or numbered wrong.
      services.FileProblem(PinDefinitionsFileName(state), pins.read_error);
      state.ReadFailed = true;
      return false;
    }
    const PinDefinitionState::PartKind* kind =
        part >= 0 && static_cast<std::size_t>(part) < pins.kind_of_part.size()
            ? KindOfPart(pins, static_cast<std::size_t>(part), reference)
            : FindPart(pins, UpperCase(TrimView(reference)));
    std::string_view form = kind == nullptr ? std::string_view() : std::string_view(kind->form);
    std::string_view type = kind == nullptr ? std::string_view() : std::string_view(kind->type);
    entry.Add("Form=\"");
    entry.Add(form);
    entry.Add("\"  Type=\"");
    entry.Add(type);
    entry.Add("\"  ");
    // A part of no kind is looked up under the key of an empty type and form.
    static constexpr char kNoKind[] = {1, '~'};
    std::string_view entry_key =
        kind == nullptr ? std::string_view(kNoKind, sizeof kNoKind) : kind->entry_key;
    EntryBuffer buffer;
    std::int32_t first = pins.first_entry.Find(EntryTextOfKey(entry_key, pin_name_field, buffer));
    std::string_view found = first < 0 ? std::string_view() : pins.PinNumbers.View(first);
    ReportLayout layout = state.Format.wide() ? ReportLayout::kWide : ReportLayout::kNarrow;
    if (!found.empty()) {
      if (state.Format.wide() && IsPadAnswer(found)) {
        // A wide report's pads may have names and come in lists: such a definition stands as
        // stored.
        *number = found;
      } else if (IsPlainNumber(found)) {
        *number = found;  // as IntToStr would write it
      } else {
        std::int32_t n = 0;
        if (!ParseIntegerField(found, &n)) n = 0;  // a text that is no number gives 0
        *number = IntToStr(n);
      }
      if (services.WantsNamedPins()) {
        services.NamedPin(
            PinQuestion(layout, type, form, pin_name_field, reference, pin_number_field));
      }
    } else {
      entry.Add("UserInput  ");
      ShortText prompt = "Pin '" + ShortText(pin_name_field);
      prompt += "' ";
      prompt += UpperCase(TrimView(reference));
      prompt += " (";
      prompt += type;
      prompt += " ";
      prompt += form;
      prompt += ")";
      QuestionContext context =
          PinQuestion(layout, type, form, pin_name_field, reference, pin_number_field);
      bool store = true;
      if (!AskPinNumber(state, services, context, prompt, number, &store)) return false;
      if (store) {
        AddEntry(pins, PartKey(type, form), UpperCase(pin_name_field), *number);
        pins.Modified = true;
      }
    }
  }
  entry.Add("->  ");
  entry.Add(*number);
  if (entry.Wanted()) services.DebugLog(entry.Text());
  return true;
}

}  // namespace skelvane
