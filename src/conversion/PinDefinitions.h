// The pin definitions: the pin number of a named pin, by the component's type and package and the
// pin's name, from the report, from the database, or from the user, who is asked once.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "conversion/DatabaseCommit.h"
#include "support/Prefetch.h"
#include "support/ShortText.h"
#include "support/StringChain.h"
#include "support/TextIndex.h"

namespace skelvane {

struct ConversionState;
class UserServices;

// The state of one wire pass. Entry i is record i of the three chains.
struct PinDefinitionState {
  StringChain Keys;        // type + "~" + form, upper case
  StringChain PinNames;    // upper case
  StringChain PinNumbers;  // as read or answered
  bool Loaded = false;     // the chains hold the file
  bool Modified = false;   // an answer was added in this pass
  std::int32_t read_count = 0;  // the entries before it came from the file
  FileStamp read_stamp;         // the file as it was read
  bool read_ok = true;          // false: the file exists but could not be read, and is not used
  std::string read_error;       // why the file failed part way through; empty when it did not
  bool link_refused = false;    // the file is a link not followed, not yet said

  // The look-ups that keep a big board linear, filled by LoadPinDefinitions and kept by the
  // functions below. A big board has many parts but few kinds of them (a type and a form), so
  // each upper-cased reference leads to the kind of its first part, and a look-up touches little
  // memory; an entry is found by its key and pin name.
  struct PartKind {
    std::string type;
    std::string form;
    // How the look-up text of its entries begins: the size of the key in a byte and the key,
    // Trim(type) + "~" + Trim(form) upper-cased, made once for the kind rather than per pin.
    std::string entry_key;
  };
  std::vector<PartKind> kinds;
  TextIndex kind_of_text;  // type and form -> kind
  TextIndex first_part;    // upper-cased reference -> the record of its first part
  std::vector<std::int32_t> kind_of_record;  // by record of the parts
  TextIndex first_entry;   // key and pin name, upper-cased -> the first entry with a number
  // By part written (the first of its exact reference): the kind that its upper-cased reference
  // leads to, -1 for none, kKindNotLooked before the first named pin of that part looks it up.
  // A pin's reference is then looked up once in a run, by the wire pass, not a second time here.
  static constexpr std::int32_t kKindNotLooked = -2;
  std::vector<std::int32_t> kind_of_part;
  // The reference last looked up and the kind found for it (-1: none): the named pins of a
  // reference that no written part has, one after another, need one look-up.
  mutable ShortText last_reference;
  mutable std::int32_t last_kind = -1;
};

// Clears both flags and every entry, for a new pass.
void ResetPinDefinitions(PinDefinitionState& pins);

// Sets *number to the pin number as decimal text: the pin number field when it is an integer (or,
// in a wide report, the pad's name when the field is one), else the number the definitions give
// for the reference's type and form and the pin name, else the user's answer, which is then
// remembered. part: the first part written (as IntendedScript numbers them) whose reference is
// exactly reference, or -1 when none is or it is not known. Leaves one line in the debug log.
// Returns false when the user stopped the run at the prompt.
[[nodiscard]] bool GetPin(ConversionState& state, UserServices& services, PinDefinitionState& pins,
                          std::string_view reference, std::int64_t part,
                          std::string_view pin_number_field, std::string_view pin_name_field,
                          ShortText* number);

// Fetches what a GetPin of part soon after reads first, when its pin is named: the part's kind
// (TextIndex::Prefetch tells why). part as GetPin takes it; changes nothing.
inline void FetchPinOfPart(const PinDefinitionState& pins, std::int64_t part) {
  if (part >= 0 && static_cast<std::size_t>(part) < pins.kind_of_part.size()) {
    PrefetchAddress(&pins.kind_of_part[static_cast<std::size_t>(part)]);
  }
}

// True when the pin number field gives the number by itself (GetPin then asks nothing).
bool NumberFromField(const ConversionState& state, std::string_view pin_number_field);

// Reads the definitions file once per pass; a missing file gives no entries.
void LoadPinDefinitions(ConversionState& state, PinDefinitionState& pins);
// Rewrites the file when the pass added entries.
void SavePinDefinitions(ConversionState& state, UserServices& services, PinDefinitionState& pins);

// The kind (the trimmed type and form) of the first component whose upper-cased reference is
// reference, or null when there is none; valid until the definitions are reset. Requires:
// LoadPinDefinitions.
const PinDefinitionState::PartKind* FindPart(const PinDefinitionState& pins,
                                             std::string_view reference);
// The pin number of the first entry for the type, form and pin name (compared upper-cased) that
// has a number text; empty when there is none. The view is valid until an entry is added.
std::string_view FindPinNumber(const PinDefinitionState& pins, std::string_view type,
                               std::string_view form, std::string_view pin_name);

}  // namespace skelvane
