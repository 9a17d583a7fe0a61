// The pin definitions: the pin number of a named pin, by the component's type and package and the
// pin's name, from the report, from the database, or from the user, who is asked once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
  StringChain PinNumbers;  // decimal
  bool Loaded = false;     // the chains hold the file
  bool Modified = false;   // an answer was added in this pass

  // The look-ups that keep a big board linear. Every component's type and form pair is a kind;
  // the first component of each upper-cased reference is found through a table of references
  // that gives its kind in one probe, and each kind knows the number of its key, so that an
  // entry is found by that number and the pin name.
  struct Kind {
    std::uint8_t form_size = 0;
    std::uint8_t type_size = 0;
    std::int32_t key = 0;  // in keys
    char form[20];
    char type[30];
    std::string_view Form() const { return {form, form_size}; }
    std::string_view Type() const { return {type, type_size}; }
  };
  // A slot of the reference table: the reference packed into the first twelve bytes (its size
  // and a mark of use in the last two), and its kind plus one; all zero when free.
  struct ReferenceSlot {
    std::uint64_t low = 0;
    std::uint32_t high = 0;
    std::uint32_t kind = 0;
  };
  // Most references are a few letters and a number (R12, U7, TP3): those of each prefix are
  // found by their number in a list of kinds plus one (0: none), which for a big board stays in
  // the processor's cache. The lists together hold at most `series_room` more entries; a
  // reference that does not fit goes into the reference table, and is found there because its
  // list can then never grow long enough to hold it.
  struct Series {
    std::uint64_t prefix = 0;  // its bytes and its size
    std::vector<std::uint32_t> kinds;
  };
  std::vector<Series> series;
  std::size_t series_room = 0;
  std::vector<Kind> kinds;  // kind 0 has neither type nor form: the kind of a missing component
  TextIndex kind_index;     // size of the type, type, form -> kind
  std::vector<ReferenceSlot> references;
  TextIndex keys;         // upper-case key text -> its number
  TextIndex first_entry;  // key number (4 bytes) + pin name -> first entry
  // The integer value of each entry's pin number (0 when it is none) as decimal text, as a
  // look-up gives it.
  struct Value {
    std::uint8_t size = 0;
    char text[11];
    std::string_view Text() const { return {text, size}; }
  };
  std::vector<Value> values;
};

// Clears both flags and every entry, for a new pass.
void ResetPinDefinitions(PinDefinitionState& pins);

// Sets *number to the pin number as decimal text: the pin number field when it is an integer (or,
// in a wide report, the pad's name when the field is one),
// else the number the definitions give for the reference's type and form and the pin name, else
// the user's answer, which is then remembered. Leaves one line in the debug log. Returns false
// when the user stopped the run at the prompt.
[[nodiscard]] bool GetPin(ConversionState& state, UserServices& services, PinDefinitionState& pins,
                          std::string_view reference, std::string_view pin_number_field,
                          std::string_view pin_name_field, ShortText* number);

// Reads the definitions file once per pass; a missing file gives no entries.
void LoadPinDefinitions(ConversionState& state, PinDefinitionState& pins);
// Rewrites the file when the pass added entries.
void SavePinDefinitions(ConversionState& state, UserServices& services, PinDefinitionState& pins);

// The trimmed form and type of the first component whose upper-cased reference is reference;
// empty when there is none. Requires: LoadPinDefinitions.
ShortText FindPartForm(const ConversionState& state, const PinDefinitionState& pins,
                       std::string_view reference);
ShortText FindPartType(const ConversionState& state, const PinDefinitionState& pins,
                       std::string_view reference);
// The pin number of the first entry for the type, form and pin name, compared upper-cased; empty
// when there is none.
ShortText FindPinNumber(const PinDefinitionState& pins, std::string_view type,
                        std::string_view form, std::string_view pin_name);

}  // namespace skelvane
