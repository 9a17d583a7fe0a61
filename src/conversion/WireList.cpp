#include "conversion/WireList.h"

#include <cstring>

#include "conversion/ConversionState.h"
#include "conversion/PinDefinitions.h"
#include "conversion/ReportLayout.h"
#include "conversion/ReportText.h"
#include "conversion/UserServices.h"
#include "support/TextFile.h"

namespace skelvane {

namespace {

constexpr std::string_view kEndLine = "   ;";

// The name of the net a header line opens: the text after its first "]". A bare header such as
// "[00007]" is named by the text inside its brackets, so that its pins are not lost.
std::string_view NetName(std::string_view header, std::size_t close) {
  std::string_view name = TrimView(header.substr(close + 1));
  if (!name.empty()) return name;
  std::string_view inside = header.substr(0, close);
  if (!inside.empty() && inside[0] == '[') inside.remove_prefix(1);
  return TrimView(inside);
}

// Copies text to at with every apostrophe doubled; returns the end of the copy.
char* CopyDoubled(char* at, std::string_view text) {
  for (char c : text) {
    *at++ = c;
    if (c == '\'') *at++ = c;
  }
  return at;
}

// Writes the line that names a pin:    'REFERENCE' 'NUMBER'. Both fields are short (a reference
// is cut to 16 characters by the report's columns, a number has at most 11), so the line is
// written in place in the file's buffer; longer fields would go the general way.
void WritePinLine(TextWriter& out, std::string_view reference, std::string_view number) {
  constexpr std::size_t kShort = 16;
  if (reference.size() > kShort || number.size() > kShort) {
    ShortText line = "   '";
    AppendDoubled(line, reference);
    line += "' '";
    AppendDoubled(line, number);
    line += '\'';
    out.WriteLine(line);
    return;
  }
  char* at = out.BeginLine(4 + 2 * kShort + 3 + 2 * kShort + 1);
  std::memcpy(at, "   '", 4);
  at = CopyDoubled(at + 4, reference);
  std::memcpy(at, "' '", 3);
  at = CopyDoubled(at + 3, number);
  *at++ = '\'';
  out.EndLine(at);
}

}  // namespace

bool ProcessNodes(ConversionState& state, UserServices& services) {
  services.Log("Processing nodes ");
  PinDefinitionState pins;
  ResetPinDefinitions(pins);
  bool inside = false;
  ShortText signal;  // the net whose command is open; empty when none is
  std::string_view text;
  ShortText number;
  while (state.InFile.ReadLine(&text)) {
    std::string_view trimmed = TrimView(text);
    if (trimmed.empty()) continue;
    if (!inside) {
      inside = IsMarker(trimmed, kWireMarker);
      continue;
    }
    if (text[0] != ' ') {
      std::size_t close = text.find(']');
      if (close != std::string_view::npos) {
        if (!signal.empty()) state.OutFile.WriteLine(kEndLine);
        // A net without any name is skipped with its pins.
        signal = NetName(text, close);
        if (!signal.empty()) state.OutFile.WriteLine(QuotedLine("SIGNAL ", signal));
        continue;
      }
    }
    if (signal.empty()) continue;
    PinFields pin = state.Layout == ReportLayout::kWide ? SplitWidePin(text) : SplitNarrowPin(text);
    if (!GetPin(state, services, pins, pin.reference, pin.number, pin.name, &number)) {
      return false;
    }
    WritePinLine(state.OutFile, pin.reference, number);
  }
  if (!signal.empty()) state.OutFile.WriteLine(kEndLine);
  SavePinDefinitions(state, services, pins);
  return true;
}

}  // namespace skelvane
