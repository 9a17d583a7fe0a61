// The pin definitions: the pin number of a named pin, by the component's type and package and the
// pin's name, from the report, from the database, or from the user, who is asked once.
#pragma once

#include <cstdint>
#include <cstdint>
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

  // Look-ups that keep a big board linear: the first entry of each key and pin name, and the
  // fields of the first component of each upper-cased reference, kept together so that one
  // look-up gives them.
  struct PartFields {
    std::uint8_t reference_size = 0;
    std::uint8_t form_size = 0;
    std::uint8_t type_size = 0;
    char reference[10];  // upper case
    char form[20];
    char type[30];
    std::string_view Reference() const { return {reference, reference_size}; }
    std::string_view Form() const { return {form, form_size}; }
    std::string_view Type() const { return {type, type_size}; }
  };
  TextIndex first_entry;
  std::vector<PartFields> parts;
  // An open-addressing index of parts by reference, at most half full: each slot holds the
  // upper half of the reference's hash and its position in parts plus one; 0 is a free slot.
  std::vector<std::uint64_t> part_slots;
  std::vector<std::int32_t> values;  // the integer value of each entry's pin number, or 0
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
