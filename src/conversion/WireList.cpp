#include "conversion/WireList.h"

#include "conversion/ConversionState.h"
#include "conversion/PinDefinitions.h"
#include "conversion/ReportLayout.h"
#include "conversion/ReportText.h"
#include "conversion/UserServices.h"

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

}  // namespace

bool ProcessNodes(ConversionState& state, UserServices& services) {
  services.Log("Processing nodes ");
  PinDefinitionState pins;
  ResetPinDefinitions(pins);
  bool inside = false;
  ShortText signal;  // the net whose command is open; empty when none is
  ShortText line;
  ShortText number;
  while (state.InFile.ReadLine(&line)) {
    std::string_view text = line.view();
    std::string_view trimmed = TrimView(text);
    if (trimmed.empty()) continue;
    if (!inside) {
      inside = IsMarker(trimmed, kWireMarker);
      continue;
    }
    std::size_t close = text.find(']');
    if (text[0] != ' ' && close != std::string_view::npos) {
      if (!signal.empty()) state.OutFile.WriteLine(kEndLine);
      // A net without any name is skipped with its pins.
      signal = NetName(text, close);
      if (!signal.empty()) state.OutFile.WriteLine(QuotedLine("SIGNAL ", signal));
      continue;
    }
    if (signal.empty()) continue;
    PinFields pin = state.Layout == ReportLayout::kWide ? SplitWidePin(text) : SplitNarrowPin(text);
    if (!GetPin(state, services, pins, pin.reference, pin.number, pin.name, &number)) {
      return false;
    }
    ShortText out = "   '" + DoubleApostrophes(pin.reference);
    out += "' '";
    out += DoubleApostrophes(number);
    out += "'";
    state.OutFile.WriteLine(out);
  }
  if (!signal.empty()) state.OutFile.WriteLine(kEndLine);
  SavePinDefinitions(state, services, pins);
  return true;
}

}  // namespace skelvane
