// How the check reads the script: once, command by command. The placements go to PartsCheck.
// Then written net k is compared with intended net k as it is read, pin by pin in their order;
// when the two turn out to have different counts of pins, the warnings of single pins given for
// the net are taken back and one for the counts stands instead. Each written pin is kept, as
// the numbers of its reference and pin number, in the place of the pin meant there (PinsCheck),
// and only the names of the nets that were written otherwise than meant are kept as text.

#include "conversion/ConnectivityCheck.h"

#include <algorithm>
#include <unordered_map>

#include "conversion/CheckParts.h"
#include "conversion/CheckPins.h"
#include "conversion/PartRecord.h"
#include "conversion/ConversionState.h"
#include "conversion/IntendedScript.h"
#include "settings/SettingsFile.h"
#include "support/AtomicFiles.h"
#include "support/LineReader.h"
#include "support/ShortText.h"
#include "support/StringChain.h"

namespace skelvane {

namespace {


class Check {
 public:
  // use_up: the index of the references is let go of, and what only the placements need once
  // they are compared.
  Check(IntendedScript* intended, const StringChain& records, ScriptReader* script, bool use_up)
      : use_up_(use_up),
        intended_(intended),
        script_(script),
        parts_(intended, records, &warnings_),
        pins_(intended, &parts_, &warnings_) {
    if (intended_->BelowOnePins().empty()) next_below_pin_ = kNoPin;
  }

  std::vector<CheckWarning> Run(ScriptCounts* counts) {
    for (const LeftOutNet& net : intended_->LeftOutNets()) {
      if (net.pins == 0) continue;
      warnings_.Add(CheckPhase::kNameless, "nameless-net", net.line,
                    [&] { return sentence::NamelessNet(net.pins); });
    }
    // A script written as meant looks up no reference: the pins are compared with the texts.
    if (use_up_) intended_->ReleaseReferenceIndex();
    bool more = Placements();
    parts_.Finish();
    if (use_up_) intended_->ReleaseParts();
    std::size_t k = 0;
    for (; more; ++k) more = ReadNet(k);
    for (; k < intended_->Nets().size(); ++k) {
      std::string_view name = intended_->NetName(k);
      warnings_.Add(CheckPhase::kMissingNet, "missing-net", intended_->NetLine(k),
                    [&] { return sentence::MissingNet(name); });
    }
    NameHazards();
    SinglePins();
    pins_.Finish([this](std::uint32_t net) { return NetText(net); });
    for (std::int32_t line : unread_lines_) {
      warnings_.Add(CheckPhase::kScriptLine, "script-line", 0,
                    [&] { return sentence::ScriptLine(line); });
    }
    counts_.parts = parts_.Parts();
    counts_.libraries = parts_.Libraries();
    *counts = counts_;
    return warnings_.Take();
  }

 private:
  // Reads the placements up to the first signal command; false when the script ends first.
  bool Placements() {
    while (script_->Next(&command_)) {
      if (command_.kind == ScriptCommand::Kind::kSignal) return true;
      if (command_.kind == ScriptCommand::Kind::kUnread) unread_lines_.push_back(command_.line);
      parts_.Command(command_);
    }
    return false;
  }

  bool Meant(std::size_t k) const { return k < intended_->Nets().size(); }
  std::string_view MeantName(std::size_t k) const { return intended_->NetName(k); }
  // The name written net k has.
  std::string_view NetText(std::uint32_t k) const {
    if (written_names_.empty()) return MeantName(k);
    auto written = written_names_.find(k);
    return written != written_names_.end() ? std::string_view(written->second) : MeantName(k);
  }

  // Reads the signal command that command_ opens as written net k, against intended net k.
  // False when the net is the script's last.
  bool ReadNet(std::size_t k) {
    using Kind = ScriptCommand::Kind;
    bool meant = Meant(k);
    std::string name(command_.first);
    std::int32_t signal_line = command_.line;
    // The header's line is found only for what names it.
    std::int32_t header_line = -1;
    auto line = [&] {
      if (header_line < 0) header_line = NetLine(k);
      return header_line;
    };
    ++counts_.nets;
    if (!meant) {
      warnings_.Add(CheckPhase::kExtraNet, "extra-net", 0,
                    [&] { return sentence::ExtraNet(name, signal_line); });
      written_names_.emplace(static_cast<std::uint32_t>(k), name);
    } else if (name != MeantName(k)) {
      warnings_.Add(CheckPhase::kNet, "renamed-net", line(),
                    [&] { return sentence::RenamedNet(MeantName(k), name); });
      written_names_.emplace(static_cast<std::uint32_t>(k), name);
    }
    std::size_t first = meant ? next_first_pin_ : 0;
    std::size_t meant_pins = meant ? intended_->PinCount(k) : 0;
    next_first_pin_ += meant_pins;
    std::size_t written = 0;
    bool closed = false;
    bool more = false;
    warnings_.Mark();
    for (;;) {
      // Nearly every line is a plain pin line, read in the reader's loop and compared in place;
      // the rest one by one, and any other than a pin line or the end line by Next. The pin's
      // comparison stands written twice: as one lambda for both, it is no longer inlined in the
      // reader's loop (13 M instructions more on the 100,000-part board).
      script_->PlainPins([&](std::string_view reference, std::string_view number) {
        if (written < meant_pins) {
          ComparePin(k, first + written, reference, number);
        } else {
          pins_.Extra(parts_.ReferenceId(reference), intended_->Numbers().Key(number), line());
        }
        ++written;
      });
      std::string_view reference, number;
      bool ended = false;
      if (!script_->NextPin(&reference, &number, &ended)) {
        if (ended) {
          closed = true;
          continue;
        }
        if (!script_->Next(&command_)) break;
        if (command_.kind == Kind::kSignal) {
          more = true;
          break;
        }
        if (command_.kind == Kind::kEnd) {
          closed = true;
        } else if (command_.kind == Kind::kUnread) {
          unread_lines_.push_back(command_.line);
        }
        if (command_.kind != Kind::kPin) continue;
        reference = command_.first;
        number = command_.second;
      }
      if (written < meant_pins) {
        ComparePin(k, first + written, reference, number);
      } else {
        pins_.Extra(parts_.ReferenceId(reference), intended_->Numbers().Key(number), line());
      }
      ++written;
    }
    counts_.pin_lines += static_cast<std::int64_t>(written);
    bool changed = meant && written != meant_pins;
    if (changed) {
      warnings_.Restore();
      warnings_.Add(CheckPhase::kNet, "changed-net", line(),
                    [&] { return sentence::ChangedNet(MeantName(k), meant_pins, written); });
    }
    pins_.Net(std::min(written, meant_pins), changed);
    if (!closed) {
      warnings_.Add(CheckPhase::kNetName, "script-line", line(),
                    [&] { return sentence::UnclosedSignal(name, signal_line); });
    }
    if (written == 1) {
      if (single_++ == 0) single_line_ = line();
      if (single_names_.size() < sentence::kNetsNamed) single_names_.push_back(name);
    }
    ++written_nets_;
    return more;
  }

  // Written pin reference.number in the place of intended pin p of net k. The warnings' paths
  // stand apart, so that this stays small enough for the net's loop.
  void ComparePin(std::size_t k, std::size_t p, std::string_view reference,
                  std::string_view number) {
    const IntendedPin meant = intended_->Pins()[p];
    std::uint32_t key = intended_->Numbers().Key(number);
    if (key != meant.number || !SameText(parts_.MeantReference(meant.reference), reference))
        [[unlikely]] {
      ChangedPin(k, p, meant, reference, number, key);
      return;
    }
    if (p >= next_below_pin_) [[unlikely]] {
      BelowOne(k, p, reference, number);
    }
    // A pin written as meant, of a script that placed the parts as meant, is already in place.
    if (!parts_.AsMeant()) pins_.Keep(p, parts_.ReferenceId(reference), key);
  }

  // Pin p was meant otherwise than written. Its report line is decoded only for the warning.
  [[gnu::noinline]] void ChangedPin(std::size_t k, std::size_t p, IntendedPin meant,
                                    std::string_view reference, std::string_view number,
                                    std::uint32_t key) {
    std::string_view meant_reference = parts_.MeantReference(meant.reference);
    warnings_.Save();
    warnings_.Add(CheckPhase::kNet, "changed-pin", intended_->PinLine(p), [&] {
      std::string buffer;
      return sentence::ChangedPin(MeantName(k), meant_reference,
                                  intended_->Numbers().Text(meant.number, &buffer), reference,
                                  number);
    });
    pins_.Keep(p, parts_.ReferenceId(reference), key);
  }

  // Pin p, written as meant, may be one that a pin definition or an answer numbered below one.
  [[gnu::noinline]] void BelowOne(std::size_t k, std::size_t p, std::string_view reference,
                                  std::string_view number) {
    const std::vector<BelowOnePin>& below = intended_->BelowOnePins();
    while (below_next_ < below.size() && below[below_next_].pin < p) ++below_next_;
    next_below_pin_ = below_next_ < below.size() ? below[below_next_].pin : kNoPin;
    if (below_next_ == below.size() || below[below_next_].pin != p) return;
    std::int32_t n = 0;
    if (ParseIntegerField(number, &n) && n <= 0) {
      warnings_.Save();
      warnings_.Add(CheckPhase::kNet, "pin-zero", intended_->PinLine(p), [&] {
        return sentence::PinBelowOne(MeantName(k), below[below_next_].name, reference,
                                     std::to_string(n));
      });
    }
  }

  std::int32_t NetLine(std::size_t k) const { return Meant(k) ? intended_->NetLine(k) : 0; }

  // Names that stand twice and names that differ only in case. The written nets whose
  // upper-cased names may be equal are sorted by their upper-cased names, then their names, then
  // their order: in each group of one upper-cased name the first net is the one the others
  // differ from only in case, and in each group of one name the first is the one the others
  // repeat.
  void NameHazards() {
    std::vector<FoldedEntry> sorted = SharedFoldedEntries(
        written_nets_,
        [this](std::uint32_t k, std::uint32_t* hash) {
          *hash = FoldedHash(NetText(k));
          return true;
        },
        [this](std::uint32_t a, std::uint32_t b) {
          int c = CompareFolded(NetText(a), NetText(b));
          if (c == 0) c = NetText(a).compare(NetText(b));
          return c != 0 ? c < 0 : a < b;
        });
    auto id = [&sorted](std::size_t i) { return sorted[i].id; };
    // By net: the earlier net of its name (repeated) or of its upper-cased name (case).
    struct Earlier {
      std::uint32_t net, first;
      bool repeated;
      bool operator<(const Earlier& other) const { return net < other.net; }
    };
    std::vector<Earlier> earlier;
    for (std::size_t g = 0; g < sorted.size();) {
      std::size_t end = g + 1;
      std::uint32_t folded_first = id(g);
      for (; end < sorted.size() && CompareFolded(NetText(id(g)), NetText(id(end))) == 0; ++end) {
        folded_first = std::min(folded_first, id(end));
      }
      std::size_t h = g;
      while (h < end) {
        std::uint32_t first = id(h);
        if (first != folded_first) earlier.push_back({first, folded_first, false});
        for (++h; h < end && NetText(id(h)) == NetText(first); ++h) {
          earlier.push_back({id(h), first, true});
        }
      }
      g = h;
    }
    std::vector<FoldedEntry>().swap(sorted);
    std::sort(earlier.begin(), earlier.end());
    for (const Earlier& e : earlier) {
      std::string_view name = NetText(e.net);
      std::int32_t line = NetLine(e.net);
      if (e.repeated) {
        SameName(e.first, e.net, name, line);
      } else {
        warnings_.Add(CheckPhase::kNetName, "case-net", line,
                      [&] { return sentence::CaseNet(NetText(e.first), name); });
      }
    }
  }

  // Written net k has the name of an earlier one, net first: the editor makes one net of them.
  void SameName(std::size_t first, std::size_t k, std::string_view name, std::int32_t line) {
    bool a = Meant(first);
    bool b = Meant(k);
    std::int32_t first_line = NetLine(first);
    if (a && b) {
      std::string_view a_name = intended_->NetName(first);
      std::string_view b_name = intended_->NetName(k);
      if (a_name != b_name) {
        warnings_.Add(CheckPhase::kNetName, "cut-net-name", line,
                      [&] { return sentence::CutToOneName(a_name, b_name, name); });
        return;
      }
      if (intended_->NetCut(first) || intended_->NetCut(k)) {
        warnings_.Add(CheckPhase::kNetName, "cut-net-name", line,
                      [&] { return sentence::CutByReportLines(name, first_line, line); });
        return;
      }
    }
    warnings_.Add(CheckPhase::kNetName, "duplicate-net", line,
                  [&] { return sentence::DuplicateNet(name, first_line); });
  }

  void SinglePins() {
    if (single_ == 0) return;
    warnings_.Add(CheckPhase::kSinglePin, "single-pin-nets", single_line_,
                  [&] { return sentence::SinglePinNets(single_, single_names_); });
  }

  bool use_up_;
  IntendedScript* intended_;
  ScriptReader* script_;
  CheckWarnings warnings_;
  PartsCheck parts_;
  PinsCheck pins_;
  ScriptCounts counts_;
  ScriptCommand command_;
  std::vector<std::int32_t> unread_lines_;
  static constexpr std::size_t kNoPin = ~std::size_t{0};
  std::size_t next_first_pin_ = 0;  // of the next net meant
  std::size_t below_next_ = 0;  // the first of the pins numbered below one not yet passed
  std::size_t next_below_pin_ = 0;  // its place among the pins, kNoPin past the last

  std::uint32_t written_nets_ = 0;
  std::unordered_map<std::uint32_t, std::string> written_names_;  // written otherwise than meant
  std::size_t single_ = 0;
  std::vector<std::string> single_names_;
  std::int32_t single_line_ = 0;
};

}  // namespace

namespace {

bool Checked(IntendedScript* intended, const StringChain& records, ScriptReader* script,
             bool use_up, std::vector<CheckWarning>* warnings, ScriptCounts* counts,
             std::string* reason) {
  ScriptCounts held;
  std::vector<CheckWarning> found = Check(intended, records, script, use_up).Run(&held);
  if (script->Failed()) {
    *reason = "could not be read back to be checked";
    return false;
  }
  *warnings = std::move(found);
  if (counts != nullptr) *counts = held;
  return true;
}

}  // namespace

bool CheckScript(IntendedScript* intended, const StringChain& records, ScriptReader* script,
                 std::vector<CheckWarning>* warnings, ScriptCounts* counts, std::string* reason) {
  return Checked(intended, records, script, false, warnings, counts, reason);
}

std::string ReportLineText(const std::string& path, std::int32_t number) {
  TextReader file;
  if (number <= 0 || !file.Open(path)) return {};
  std::string_view line;
  for (std::int32_t n = 1; file.ReadLine(&line); ++n) {
    if (n == number) return std::string(line);
  }
  return {};
}

ScriptSections SectionsOf(const ConversionState& state) {
  auto lines_of = [&state](std::string_view section) {
    std::int32_t n = 0;
    while (!ReadSetting(state.Settings, section, ("L" + IntToStr(n)).view()).empty()) ++n;
    return n;
  };
  ScriptSections sections;
  sections.header0 = lines_of("Header0");
  sections.footer1 = lines_of("Footer1");
  std::int32_t parts = state.PartsDb.Count();
  if (parts == 0) return sections;
  sections.footer0 = lines_of("Footer0");
  sections.header1 = lines_of("Header1");
  // A Use line before each run of parts of one library (none for a first run without one), an
  // Add and a Value line for each part.
  sections.placements = state.Intended.UseLines();
  sections.placements += 2 * parts;
  // A signal line, a pin line for each of its pins and an end line for each net meant.
  sections.signal_lines = static_cast<std::int32_t>(2 * state.Intended.Nets().size() +
                                               state.Intended.Pins().size());
  return sections;
}

bool CheckWrittenScript(ConversionState& state, const Replacement& written, std::string* reason) {
  state.Warnings.clear();
  state.Counts = ScriptCounts();
  TextReader file;
  if (!file.OpenWritten(written)) {
    *reason = "could not be read back to be checked";
    return false;
  }
  ScriptReader script(&file, SectionsOf(state));
  return Checked(&state.Intended, state.PartsDb, &script, true, &state.Warnings, &state.Counts,
                 reason);
}

}  // namespace skelvane
