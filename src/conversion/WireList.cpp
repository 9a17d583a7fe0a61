#include "conversion/WireList.h"

#include <string>

#include "conversion/CheckWarnings.h"
#include "conversion/Conversion.h"
#include "conversion/ConversionState.h"
#include "conversion/PadLists.h"
#include "conversion/PinDefinitions.h"
#include "conversion/ReportReader.h"
#include "conversion/ScriptWriter.h"
#include "conversion/UserServices.h"
#include "support/AtomicFiles.h"
#include "support/TextIndex.h"

namespace skelvane {

namespace {

// The wire pass, one line of the wire section at a time.
class WireSection {
 public:
  WireSection(ConversionState& state, UserServices& services, PinDefinitionState& pins)
      : state_(state), services_(services), pins_(pins), script_(state.OutFile) {}

  // Closes the signal that is still open, and counts the pins left out past those told.
  void Finish() {
    if (open_) script_.EndSignal();
    open_ = false;
    if (too_long_ > kMostTold) {
      CheckWarning more;
      more.kind = "too-long";
      more.report_line = first_untold_;
      more.text = std::to_string(too_long_ - kMostTold) +
                  " more pin lines would pass 255 bytes: left out";
      state_.ReadWarnings.push_back(std::move(more));
    }
  }

  // Handles a line of the wire section. Returns false when the user stopped the run.
  [[nodiscard]] bool Line(const WireLine& line) {
    line_ = line.line;
    FetchAhead(line);
    if (line.kind == WireLine::kNet) {
      if (open_) script_.EndSignal();
      // A net without any name is skipped with its pins.
      open_ = !line.name.empty();
      if (open_) {
        net_ = line.name;
        script_.Signal(line.name);
        state_.Intended.Net(line.name, line.line, line.cut);
      } else {
        state_.Intended.LeftOut(line.line);
      }
      return true;
    }
    if (!open_) {
      std::size_t pads = line.pad_list ? 0 : 1;
      if (line.pad_list) EachPad(line.pin.number, [&pads](std::string_view) { ++pads; });
      state_.Intended.LeftOutPins(pads);
      return true;
    }
    const PinFields& pin = line.pin;
    // The pins of a part that is not placed are left out.
    if (state_.LeftOut.TakesPin(pin.reference)) return true;
    // The reference is looked up once, for the check and for the pin definitions: the part it
    // names was found when it was read ahead.
    const Ahead& ahead = ahead_[at_];
    bool found = ahead.part >= 0 && Same(ahead.reference, pin.reference);
    reference_ = found ? static_cast<std::uint32_t>(ahead.part)
                       : state_.Intended.ReferenceOf(HashedAhead(ahead.reference, pin.reference));
    part_ = reference_ < state_.Intended.PartCount() ? static_cast<std::int64_t>(reference_) : -1;
    if (line.pad_list) return PadLines(pin);
    if (!GetPin(state_, services_, pins_, pin.reference, part_, pin.number, pin.name, &number_)) {
      return false;
    }
    // A stored answer may list several pads: one pin line for each.
    EachPad(number_, [this, &pin](std::string_view pad) { WritePin(pin, pad, pin.number); });
    return true;
  }

  // A pin line for pad, which GetPin gave for the report's field. A pad too long for a line of
  // the script (a pin definition or an answer of some 250 bytes) is left out and told.
  void WritePin(const PinFields& pin, std::string_view pad, std::string_view field) {
    if (!ScriptWriter::PinFits(pin.reference, pad)) {
      TooLong(pin);
      return;
    }
    script_.Pin(pin.reference, pad);
    ++state_.PinLines;
    state_.Intended.Pin(reference_, pad, line_);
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
      going = going &&
              GetPin(state_, services_, pins_, pin.reference, part_, pad, pin.name, &number_);
      if (going) WritePin(pin, number_.view(), pad);
    });
    return going;
  }

 private:
  // Of the pins too long, those told one by one, as of every kind of warning.
  static constexpr std::int64_t kMostTold = CheckWarnings::kMostOfAKind;

  // The reference text, with the hash made when it was read ahead if that was of this very text.
  static TextIndex::Hashed HashedAhead(const TextIndex::Hashed& ahead, std::string_view text) {
    return Same(ahead, text) ? ahead : TextIndex::HashOf(text);
  }
  static bool Same(const TextIndex::Hashed& ahead, std::string_view text) {
    return ahead.text.data() == text.data() && ahead.text.size() == text.size();
  }

  // On a big board each pin's look-ups are misses of the cache, so they are made ready ahead,
  // in two steps: the index slot of the reference kFetchAhead lines on is fetched, and the
  // reference kLookUpAhead lines on, whose slot came some lines before, is looked up for its
  // part, whose kind in the pin definitions is fetched.
  void FetchAhead(const WireLine& line) {
    at_ = (at_ + 1) & (kWindow - 1);
    Ahead& far = ahead_[(at_ + kFetchAhead) & (kWindow - 1)];
    far = {};
    std::string_view text = line.ahead;
    if (!text.empty()) {
      far.reference = TextIndex::HashOf(text);
      state_.Intended.PrefetchReference(far.reference);
    }
    Ahead& near = ahead_[(at_ + kLookUpAhead) & (kWindow - 1)];
    if (!near.reference.text.empty()) {
      near.part = state_.Intended.FirstPart(near.reference);
      FetchPinOfPart(pins_, near.part);
    }
  }

  void TooLong(const PinFields& pin) {
    if (++too_long_ > kMostTold) {
      if (first_untold_ == 0) first_untold_ = line_;
      return;
    }
    CheckWarning warning;
    warning.kind = "too-long";
    warning.report_line = line_;
    std::string reference(pin.reference);
    warning.text = "pin " + std::string(pin.name) + " of " + reference + " in net " + net_ +
                   ": its pin line would pass 255 bytes: left out";
    warning.references.push_back(reference);
    warning.nets.push_back(net_);
    state_.ReadWarnings.push_back(std::move(warning));
  }

  ConversionState& state_;
  UserServices& services_;
  PinDefinitionState& pins_;
  ScriptWriter script_;
  bool open_ = false;  // a net's signal command is open
  std::int32_t line_ = 0;  // the report line being read
  std::uint32_t reference_ = 0;  // the pin's reference, as IntendedScript numbers it
  std::int64_t part_ = -1;       // the first part written of exactly that reference, or -1
  ShortText number_;
  // The references of this line and of the lines after it, hashed as they were read ahead, and
  // the first parts of those looked up already (-1 for none or not known): ahead_[at_] is this
  // line's, ahead_[(at_ + k) % kWindow] the one k lines on.
  static constexpr int kFetchAhead = WireLine::kAhead;
  static constexpr int kLookUpAhead = kFetchAhead / 2;
  static constexpr unsigned kWindow = 16;
  static_assert(kLookUpAhead >= 1 && kLookUpAhead < kFetchAhead && kFetchAhead < kWindow &&
                (kWindow & (kWindow - 1)) == 0);
  struct Ahead {
    TextIndex::Hashed reference;
    std::int32_t part = -1;
  };
  Ahead ahead_[kWindow];
  unsigned at_ = 0;
  std::string net_;  // of the open signal
  std::int64_t too_long_ = 0;  // pin lines left out as too long
  std::int32_t first_untold_ = 0;
};

}  // namespace

bool ProcessNodes(ConversionState& state, UserServices& services) {
  services.Log("Processing nodes ");
  state.PinLines = 0;
  PinDefinitionState pins;
  ResetPinDefinitions(pins);
  WireSection section(state, services, pins);
  // The stop flag is looked at every 256 lines; a stop at a prompt comes from the line itself.
  std::uint32_t n = 1;
  for (const WireLine* line; (line = state.Report.NextWireLine()) != nullptr; ++n) {
    if (((n & 0xFF) == 0 && services.StopRequested()) || !section.Line(*line)) {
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
