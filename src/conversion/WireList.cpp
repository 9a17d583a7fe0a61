#include "conversion/WireList.h"

#include <cstring>
#include <string>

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

// The position of the "]" of a header line (one that does not start with a blank), or npos for
// any other line.
std::size_t HeaderClose(std::string_view line) {
  return line[0] == ' ' ? std::string_view::npos : line.find(']');
}

// Copies text to at with every apostrophe doubled; returns the end of the copy.
char* CopyDoubled(char* at, std::string_view text) {
  for (char c : text) {
    *at++ = c;
    if (c == '\'') *at++ = c;
  }
  return at;
}

// The line that names a pin:    'REFERENCE' 'NUMBER'. Both fields are short (a reference is cut
// to 16 characters by the report's columns, a number has at most 11), so the line is made
// without a check per character; longer fields go the general way.
constexpr std::size_t kShortField = 16;
constexpr std::size_t kPinLineRoom = 4 + 2 * kShortField + 3 + 2 * kShortField + 1;
bool ShortPinFields(std::string_view reference, std::string_view number) {
  return reference.size() <= kShortField && number.size() <= kShortField;
}
char* MakePinLine(char* at, std::string_view reference, std::string_view number) {
  std::memcpy(at, "   '", 4);
  at = CopyDoubled(at + 4, reference);
  std::memcpy(at, "' '", 3);
  at = CopyDoubled(at + 3, number);
  *at++ = '\'';
  return at;
}
ShortText PinLine(std::string_view reference, std::string_view number) {
  ShortText line = "   '";
  AppendDoubled(line, reference);
  line += "' '";
  AppendDoubled(line, number);
  line += '\'';
  return line;
}

void WritePinLine(TextWriter& out, std::string_view reference, std::string_view number) {
  if (!ShortPinFields(reference, number)) {
    out.WriteLine(PinLine(reference, number));
    return;
  }
  out.EndLine(MakePinLine(out.BeginLine(kPinLineRoom), reference, number));
}

PinFields SplitPin(const ConversionState& state, std::string_view line) {
  return state.Layout == ReportLayout::kWide ? SplitWidePin(line) : SplitNarrowPin(line);
}

// The wire pass, one line of the wire section at a time.
class InOrder {
 public:
  InOrder(ConversionState& state, UserServices& services, PinDefinitionState& pins)
      : state_(state), services_(services), pins_(pins) {}

  bool open() const { return open_; }

  // Handles a line that follows the wire marker. Returns false when the user stopped the run.
  [[nodiscard]] bool Line(std::string_view text) {
    if (TrimView(text).empty()) return true;
    std::size_t close = HeaderClose(text);
    if (close != std::string_view::npos) {
      if (open_) state_.OutFile.WriteLine(kEndLine);
      // A net without any name is skipped with its pins.
      std::string_view name = NetName(text, close);
      open_ = !name.empty();
      if (open_) state_.OutFile.WriteLine(QuotedLine("SIGNAL ", name));
      return true;
    }
    if (!open_) return true;
    PinFields pin = SplitPin(state_, text);
    if (!GetPin(state_, services_, pins_, pin.reference, pin.number, pin.name, &number_)) {
      return false;
    }
    WritePinLine(state_.OutFile, pin.reference, number_);
    return true;
  }

 private:
  ConversionState& state_;
  UserServices& services_;
  PinDefinitionState& pins_;
  bool open_ = false;  // a net's signal command is open
  ShortText number_;
};

}  // namespace

bool ProcessNodes(ConversionState& state, UserServices& services) {
  services.Log("Processing nodes ");
  PinDefinitionState pins;
  ResetPinDefinitions(pins);
  InOrder in_order(state, services, pins);
  std::string_view line;
  bool inside = false;
  while (!inside && state.InFile.ReadLine(&line)) {
    std::string_view trimmed = TrimView(line);
    inside = !trimmed.empty() && IsMarker(trimmed, kWireMarker);
  }
  while (inside && state.InFile.ReadLine(&line)) {
    if (!in_order.Line(line)) return false;
  }
  if (in_order.open()) state.OutFile.WriteLine(kEndLine);
  SavePinDefinitions(state, services, pins);
  return true;
}

}  // namespace skelvane
