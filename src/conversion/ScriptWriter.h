// The commands of the layout-editor script: the one place that knows their syntax and how report
// text is quoted in them. A new output command is added here.
#pragma once

#include <cstdint>
#include <string_view>

namespace skelvane {

class TextWriter;

// Writes script lines to a text file, each ended by CR LF. A line holds at most 255 bytes, as a
// ShortText would, and a command is never cut to fit: the callers leave out what AddFits and
// PinFits refuse (a signal's net name is the one field cut, see Signal). A line that would pass
// 255 bytes all the same is written whole, for the check of the script to tell.
//
// Report text is quoted so that no field can end a command and start another in the layout
// editor. A field that stands inside apostrophes (the reference of an add line, the net of a
// signal line, both fields of a pin line) has every apostrophe doubled. A field that stands
// unquoted (the library, the form, the reference and the type of a value line) is written inside
// apostrophes, its apostrophes doubled, when it holds an apostrophe, a semicolon or a control
// byte (0x00-0x1F, 0x7F), or a blank in any of them but the type; otherwise as it stands.
class ScriptWriter {
 public:
  // Requires: out is open and outlives the writer.
  explicit ScriptWriter(TextWriter& out) : out_(out) {}

  // Use LIBRARY;
  void UseLibrary(std::string_view library);
  // Add FORM 'REFERENCE' ROTATION (X Y);   with the rotation as it stands
  // Requires: AddFits(form, reference, rotation).
  void Add(std::string_view form, std::string_view reference, std::string_view rotation,
           std::int32_t x, std::int32_t y);
  // Value REFERENCE TYPE;
  void Value(std::string_view reference, std::string_view type);
  // SIGNAL 'NET'   A long name is cut, never inside a doubled apostrophe, so that the closing
  // apostrophe is always written.
  void Signal(std::string_view net);
  //    'REFERENCE' 'NUMBER'   Requires: PinFits(reference, number).
  void Pin(std::string_view reference, std::string_view number);
  //    ;   which closes the open signal
  void EndSignal();
  // A line of a template section, as it stands.
  void TemplateLine(std::string_view line);

  // True when the Add line of a part fits 255 bytes wherever the grid puts it (with the longest
  // coordinates), its fields quoted as Add quotes them. The library and the value of a part
  // always fit: their lines are short for any record.
  static bool AddFits(std::string_view form, std::string_view reference,
                      std::string_view rotation);
  // True when the pin line of reference and number fits 255 bytes, apostrophes doubled.
  static bool PinFits(std::string_view reference, std::string_view number);

 private:
  TextWriter& out_;
};

}  // namespace skelvane
