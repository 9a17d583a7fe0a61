/*
 * Collects the warnings of a check run and builds the wording of each. Add, in the header, looks
 * up a counter through KindOf and appends to one list; Take sorts that list, adds a closing line
 * for each kind that overflowed, and empties the collector. Save and Restore let a run of Add
 * calls be undone, so Save has to come before the first Add that may be taken back. The functions
 * in the sentence namespace share no state: they turn names and numbers into text plus lists of
 * names, and Add then fills in the kind and the report line.
 */
#include "conversion/CheckWarnings.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace skelvane {

void CheckWarnings::Save() {
  // Later calls must not overwrite the first snapshot, or Restore would keep the warnings added
  // between the two calls.
  if (saved_) return;
  saved_ = true;
  // Add only appends, so a length is enough to undo the list; the kinds are copied whole because
  // their counters change in place.
  saved_size_ = list_.size();
  saved_kinds_ = kinds_;
}

void CheckWarnings::Restore() {
  if (!saved_) return;
  // This only ever shortens the list, as long as no Take came between Save and Restore.
  list_.resize(saved_size_);
  // Takes back the given and left-out counts too, so undone warnings do not use up their kind's
  // quota, and a kind first seen after Save disappears.
  kinds_ = saved_kinds_;
  // Makes a second Restore do nothing until Save has run again.
  saved_ = false;
}

// Finds a kind by its name alone, so a later warning of the same name with another phase keeps the
// first one's phase. The search is linear over the distinct kinds. The reference returned holds
// only until another new kind is added, since growing the vector may move its elements.
CheckWarnings::Kind& CheckWarnings::KindOf(std::string_view name, CheckPhase phase) {
  for (Kind& k : kinds_) {
    if (k.name == name) return k;
  }
  kinds_.push_back({std::string(name), phase});
  return kinds_.back();
}

std::vector<CheckWarning> CheckWarnings::Take() {
  auto key = [](const Given& g) {
    std::int32_t line = g.warning.report_line;
    return std::make_tuple(line <= 0, line, g.phase, g.order);
  };
  std::sort(list_.begin(), list_.end(),
            [&key](const Given& a, const Given& b) { return key(a) < key(b); });
  std::vector<CheckWarning> warnings;
  warnings.reserve(list_.size());
  for (Given& g : list_) warnings.push_back(std::move(g.warning));
  // Stable, so kinds of the same phase stay in the order in which they first appeared.
  std::stable_sort(kinds_.begin(), kinds_.end(),
                   [](const Kind& a, const Kind& b) { return a.phase < b.phase; });
  for (const Kind& k : kinds_) {
    if (k.left_out == 0) continue;
    // With 30 warnings of kind "short", 25 stand in the list and this line reads "5 more warnings
    // of the kind short are left out". Its report line is that of the first one left out in order
    // of arrival, yet it stands after all single warnings.
    warnings.push_back({k.name,
                        std::to_string(k.left_out) + " more warnings of the kind " + k.name +
                            " are left out",
                        {},
                        {},
                        k.first_left_out});
  }
  list_.clear();
  kinds_.clear();
  return warnings;
}

namespace sentence {

namespace {

// A long name shortened for a sentence.
std::string Shown(std::string_view text) {
  // Counted in bytes, dots included: a name of 40 stays whole, one of 41 becomes its first 37 and
  // "...". Only the sentence is shortened; the name lists of a warning carry the full text.
  constexpr std::size_t kLongest = 40;
  if (text.size() <= kLongest) return std::string(text);
  return std::string(text.substr(0, kLongest - 3)) + "...";
}

// Each half is shortened by itself, so a long reference cannot push the pin number out of the
// sentence.
std::string Pin(std::string_view reference, std::string_view number) {
  return Shown(reference) + "." + Shown(number);
}

std::string Number(std::int64_t n) { return std::to_string(n); }

CheckWarning Of(std::string text, std::vector<std::string> references,
                std::vector<std::string> nets) {
  CheckWarning w;
  w.text = std::move(text);
  w.references = std::move(references);
  w.nets = std::move(nets);
  return w;
}

// Copies the name, so the warning does not depend on the caller's buffer staying alive.
std::vector<std::string> One(std::string_view name) { return {std::string(name)}; }

}  // namespace

CheckWarning MissingPart(std::string_view reference) {
  return Of("part " + Shown(reference) + " of the report is not added by the script",
            One(reference), {});
}

CheckWarning NoValue(std::string_view reference) {
  return Of("the script sets no value for " + Shown(reference), One(reference), {});
}

CheckWarning ChangedPart(std::string_view reference, std::string_view form, std::string_view value,
                         std::string_view meant_form, std::string_view meant_value) {
  return Of("the script adds " + Shown(reference) + " as " + Shown(form) + " " + Shown(value) +
                ", the report gives " + Shown(meant_form) + " " + Shown(meant_value),
            One(reference), {});
}

CheckWarning ChangedLibrary(std::string_view reference, std::string_view library,
                            std::string_view meant_library) {
  return Of("the script takes " + Shown(reference) + " from library " + Shown(library) +
                ", the run chose " + Shown(meant_library),
            One(reference), {});
}

CheckWarning ExtraPart(std::string_view reference, std::int32_t script_line) {
  // The script line goes into the sentence because the warning's own line field refers to the
  // report.
  return Of("the script adds " + Shown(reference) +
                ", which the report does not list (script line " + Number(script_line) + ")",
            One(reference), {});
}

CheckWarning DuplicateReference(std::string_view reference) {
  return Of(Shown(reference) + " is added twice: the editor keeps only one part of that name",
            One(reference), {});
}

CheckWarning CaseReference(std::string_view first, std::string_view reference) {
  return Of("references " + Shown(first) + " and " + Shown(reference) +
                " differ only in case: an editor that ignores case takes them for one part",
            {std::string(first), std::string(reference)}, {});
}

CheckWarning EmptyPackage(std::string_view reference) {
  return Of(Shown(reference) + " has no package: the editor cannot add it", One(reference), {});
}

CheckWarning EmptyLibrary(std::string_view reference, std::string_view form) {
  return Of(Shown(reference) + " (package " + Shown(form) +
                ") has no library: no Use line selects one for it",
            One(reference), {});
}

CheckWarning NamelessNet(std::size_t pins) {
  return Of("the net header has no name, so its " + Number(static_cast<std::int64_t>(pins)) +
                " pins are left out of the script",
            {}, {});
}

CheckWarning MissingNet(std::string_view name) {
  return Of("net " + Shown(name) + " is not in the script", {}, One(name));
}

CheckWarning ExtraNet(std::string_view name, std::int32_t script_line) {
  return Of("the script wires net " + Shown(name) +
                ", which the report does not have (script line " + Number(script_line) + ")",
            {}, One(name));
}

CheckWarning RenamedNet(std::string_view meant, std::string_view written) {
  // True when the written name is a beginning of the meant one: "DATA" for "DATA_BUS" is a cut,
  // "DATA1" is not. A written name longer than the meant one compares unequal, as substr stops at
  // the end.
  bool cut = meant.substr(0, written.size()) == written;
  return Of("net " + Shown(meant) + " is written as " + Shown(written) +
                (cut ? ": its name is cut to fit the script's 255-byte line" : ""),
            {}, {std::string(meant), std::string(written)});
}

CheckWarning ChangedNet(std::string_view name, std::size_t meant_pins, std::size_t written_pins) {
  return Of("net " + Shown(name) + " has " + Number(static_cast<std::int64_t>(meant_pins)) +
                " pins in the report and " + Number(static_cast<std::int64_t>(written_pins)) +
                " in the script",
            {}, One(name));
}

CheckWarning ChangedPin(std::string_view net, std::string_view reference, std::string_view number,
                        std::string_view written_reference, std::string_view written_number) {
  return Of("pin " + Pin(reference, number) + " of net " + Shown(net) + " is written as " +
                Pin(written_reference, written_number),
            One(reference), One(net));
}

CheckWarning PinBelowOne(std::string_view net, std::string_view pin_name,
                         std::string_view reference, std::string_view number) {
  return Of("pin " + Shown(pin_name) + " of " + Shown(reference) + " in net " + Shown(net) +
                " is numbered " + std::string(number) +
                " by a pin definition or an answer: no pad has that number",
            One(reference), One(net));
}

CheckWarning UnclosedSignal(std::string_view name, std::int32_t script_line) {
  return Of("the signal command of net " + Shown(name) + " at script line " +
                Number(script_line) + " is not closed",
            {}, One(name));
}

CheckWarning CaseNet(std::string_view first, std::string_view name) {
  return Of("nets " + Shown(first) + " and " + Shown(name) +
                " differ only in case: an editor that ignores case joins them",
            {}, {std::string(first), std::string(name)});
}

CheckWarning CutToOneName(std::string_view a, std::string_view b, std::string_view written) {
  return Of("nets " + Shown(a) + " and " + Shown(b) + " are both written as " + Shown(written) +
                " (cut to the script's 255-byte line): the editor makes one net of them",
            {}, {std::string(a), std::string(b)});
}

CheckWarning CutByReportLines(std::string_view written, std::int32_t first_line,
                              std::int32_t line) {
  return Of("the names of the nets at report lines " + Number(first_line) + " and " +
                Number(line) +
                " are cut to the same text by the report's 255-byte lines: the editor makes one "
                "net of them",
            {}, One(written));
}

CheckWarning DuplicateNet(std::string_view name, std::int32_t first_line) {
  return Of("net " + Shown(name) + " stands twice (first at report line " + Number(first_line) +
                "): the editor makes one net of them",
            {}, One(name));
}

CheckWarning SinglePinNets(std::size_t count, std::vector<std::string> names) {
  std::string text = count == 1 ? "1 net has a single pin: "
                                : Number(static_cast<std::int64_t>(count)) +
                                      " nets have a single pin: ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += ", ";
    text += Shown(names[i]);
  }
  // count is the full total and names may hold fewer: 7 nets with 5 names give five names followed
  // by ", ...".
  if (count > names.size()) text += ", ...";
  return Of(std::move(text), {}, std::move(names));
}

CheckWarning UnknownReference(std::string_view reference, std::string_view number,
                              std::string_view net, std::size_t pins, std::string_view has) {
  // The bracket opened here is closed only after the optional pin total, as in "u1 is wired (pin
  // u1.3 in net GND, 4 pins in all), but the component list has no u1 (it has U1)".
  std::string text = Shown(reference) + " is wired (pin " + Pin(reference, number) + " in net " +
                     Shown(net);
  if (pins > 1) text += ", " + Number(static_cast<std::int64_t>(pins)) + " pins in all";
  text += "), but the component list has no " + Shown(reference);
  if (!has.empty()) text += " (it has " + Shown(has) + ")";
  return Of(std::move(text), One(reference), One(net));
}

CheckWarning Short(std::string_view reference, std::string_view number,
                   std::vector<std::string> nets, std::size_t count) {
  std::string text = "pin " + Pin(reference, number) + " stands in ";
  // Fewer names than nets means the list was capped, so the total is told: 25 nets with 20 names
  // read "25 nets, among them ...".
  if (count > nets.size()) {
    text += Number(static_cast<std::int64_t>(count)) + " nets, among them ";
    for (std::size_t n = 0; n < nets.size(); ++n) text += (n > 0 ? ", " : "") + Shown(nets[n]);
  } else {
    text += "nets ";
    for (std::size_t n = 0; n < nets.size(); ++n) {
      // Puts "and" before the last name only: two nets read "A and B", three read "A, B and C".
      if (n > 0) text += n + 1 == nets.size() ? " and " : ", ";
      text += Shown(nets[n]);
    }
  }
  text += ": the editor joins them, a short";
  // The names are moved out only here, after the loops above have read them.
  return Of(std::move(text), One(reference), std::move(nets));
}

CheckWarning ScriptLine(std::int32_t script_line) {
  return Of("script line " + Number(script_line) +
                " is not one of the commands written in its place",
            {}, {});
}

}  // namespace sentence

}  // namespace skelvane
