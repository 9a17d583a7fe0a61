#include "conversion/WireList.h"

#include <string>

#include "conversion/ConversionState.h"
#include "conversion/PadLists.h"
#include "conversion/PinDefinitions.h"
#include "conversion/ReportFormat.h"
#include "conversion/ScriptWriter.h"
#include "conversion/UserServices.h"
#include "support/AtomicFiles.h"

namespace skelvane {

namespace {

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

// The wire pass, one line of the wire section at a time.
class WireSection {
 public:
  WireSection(ConversionState& state, UserServices& services, PinDefinitionState& pins)
      : state_(state), services_(services), pins_(pins), script_(state.OutFile) {}

  // Closes the signal that is still open.
  void Finish() {
    if (open_) script_.EndSignal();
    open_ = false;
  }

  // Handles line number of the report, which follows the wire marker. Returns false when the
  // user stopped the run.
  [[nodiscard]] bool Line(std::string_view text, std::int32_t number) {
    if (TrimView(text).empty()) return true;
    line_ = number;
    std::size_t close = HeaderClose(text);
    if (close != std::string_view::npos) {
      if (open_) script_.EndSignal();
      // A net without any name is skipped with its pins.
      std::string_view name = NetName(text, close);
      open_ = !name.empty();
      if (open_) {
        script_.Signal(name);
        state_.Intended.Net(name, number, text.size() >= kMaxTextLength);
      } else {
        state_.Intended.LeftOut(number);
        left_out_ = true;
      }
      return true;
    }
    if (!open_) {
      if (left_out_) LeftOutPins(text);
      return true;
    }
    PinFields pin = state_.Format.SplitPin(text);
    if (state_.Format.wide() && IsWholePadList(pin.number)) return PadLines(pin);
    if (!GetPin(state_, services_, pins_, pin.reference, pin.number, pin.name, &number_)) {
      return false;
    }
    // A stored answer may list several pads: one pin line for each.
    EachPad(number_, [this, &pin](std::string_view pad) { WritePin(pin, pad, pin.number); });
    return true;
  }

  // The pins of a line after a header without a name, which are left out.
  void LeftOutPins(std::string_view text) {
    PinFields pin = state_.Format.SplitPin(text);
    std::size_t pads = 1;
    if (state_.Format.wide() && IsWholePadList(pin.number)) {
      pads = 0;
      EachPad(pin.number, [&pads](std::string_view) { ++pads; });
    }
    state_.Intended.LeftOutPins(pads);
  }

  // A pin line for pad, which GetPin gave for the report's field.
  void WritePin(const PinFields& pin, std::string_view pad, std::string_view field) {
    script_.Pin(pin.reference, pad);
    ++state_.PinLines;
    state_.Intended.Pin(pin.reference, pad, line_);
    std::int32_t n = 0;
    if (!pad.empty() && (pad[0] == '0' || pad[0] == '-') && ParseIntegerField(pad, &n) &&
        n <= 0 && !NumberFromField(state_, field)) {
      state_.Intended.BelowOne(pin.name);
    }
  }

  // A wide pin whose field lists its pads whole: one pin line per pad, each looked up (and
  // logged) as a pin of its own.
  [[nodiscard]] bool PadLines(const PinFields& pin) {
    bool going = true;
    EachPad(pin.number, [this, &pin, &going](std::string_view pad) {
      going = going && GetPin(state_, services_, pins_, pin.reference, pad, pin.name, &number_);
      if (going) WritePin(pin, number_.view(), pad);
    });
    return going;
  }

 private:
  ConversionState& state_;
  UserServices& services_;
  PinDefinitionState& pins_;
  ScriptWriter script_;
  bool open_ = false;  // a net's signal command is open
  bool left_out_ = false;  // a header without a name came before
  std::int32_t line_ = 0;  // the report line being read
  ShortText number_;
};

}  // namespace

bool ProcessNodes(ConversionState& state, UserServices& services) {
  services.Log("Processing nodes ");
  state.PinLines = 0;
  PinDefinitionState pins;
  ResetPinDefinitions(pins);
  WireSection section(state, services, pins);
  std::string_view line;
  bool inside = false;
  std::int32_t number = 0;
  while (!inside && state.InFile.ReadLine(&line)) {
    ++number;
    std::string_view trimmed = TrimView(line);
    inside = !trimmed.empty() && IsMarker(trimmed, kWireMarker);
  }
  // The stop flag is looked at every 256 lines; a stop at a prompt comes from the line itself.
  for (std::uint32_t n = 1; inside && state.InFile.ReadLine(&line); ++n) {
    if (((n & 0xFF) == 0 && services.StopRequested()) || !section.Line(line, ++number)) {
      // A stopped run keeps the answers taken so far when its user says so.
      if (pins.Modified && KeepAnswersOfStop(state, services)) {
        SavePinDefinitions(state, services, pins);
      }
      return false;
    }
  }
  section.Finish();
  SavePinDefinitions(state, services, pins);
  return true;
}

}  // namespace skelvane
