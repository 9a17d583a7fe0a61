#include "conversion/ConnectivityCheck.h"

#include <algorithm>
#include <string>
#include <utility>

#include "conversion/Components.h"
#include "conversion/ConversionState.h"
#include "conversion/PadLists.h"
#include "conversion/ReportFormat.h"
#include "settings/SettingsFile.h"
#include "support/ShortText.h"
#include "support/AtomicFiles.h"
#include "support/LineReader.h"

namespace skelvane {

namespace {

// The widths of the component record, to which the run cuts a part's fields.
constexpr std::size_t kRecordReference = 10;
constexpr std::size_t kRecordType = 30;
constexpr std::size_t kRecordForm = 20;

// Of each kind of warning this many are given one by one; one more counts the rest.
constexpr std::size_t kMostOfAKind = 25;
// A warning that gathers many nets names this many of them.
constexpr std::size_t kNamesShown = 5;

constexpr std::int32_t kNone = -1;

// What the run makes of a report field that goes into a component record.
std::string_view RecordField(std::string_view field, std::size_t width) {
  return TrimRightView(field.substr(0, width));
}

// The name a header line gives its net: the text after its first "]", or for a bare header the
// text inside its brackets. The run reads headers the same way.
std::string_view NetName(std::string_view header, std::size_t close) {
  std::string_view name = TrimView(header.substr(close + 1));
  if (!name.empty()) return name;
  std::string_view inside = header.substr(0, close);
  if (!inside.empty() && inside[0] == '[') inside.remove_prefix(1);
  return TrimView(inside);
}

// A long name shortened for a sentence.
std::string Shown(std::string_view text) {
  constexpr std::size_t kLongest = 40;
  if (text.size() <= kLongest) return std::string(text);
  return std::string(text.substr(0, kLongest - 3)) + "...";
}

std::string Pin(std::string_view reference, std::string_view number) {
  return Shown(reference) + "." + Shown(number);
}

std::string Number(std::size_t n) { return std::to_string(n); }

// Gathers the warnings, at most kMostOfAKind of each kind.
class Warnings {
 public:
  void Add(std::string kind, std::string text, std::vector<std::string> references,
           std::vector<std::string> nets, std::int32_t report_line) {
    Kind& k = KindOf(kind);
    if (k.given == kMostOfAKind) {
      if (k.left_out++ == 0) k.first_left_out = report_line;
      return;
    }
    ++k.given;
    list_.push_back(
        {std::move(kind), std::move(text), std::move(references), std::move(nets), report_line});
  }

  // The warnings in the order of their report lines (those seen nowhere in the report last),
  // then one for each kind that had more.
  std::vector<CheckWarning> Take() {
    std::stable_sort(list_.begin(), list_.end(), [](const CheckWarning& a, const CheckWarning& b) {
      bool a_nowhere = a.report_line <= 0;
      bool b_nowhere = b.report_line <= 0;
      if (a_nowhere != b_nowhere) return b_nowhere;
      return a.report_line < b.report_line;
    });
    for (const Kind& k : kinds_) {
      if (k.left_out == 0) continue;
      list_.push_back({k.name,
                       Number(k.left_out) + " more warnings of the kind " + k.name +
                           " are left out",
                       {},
                       {},
                       k.first_left_out});
    }
    return std::move(list_);
  }

 private:
  struct Kind {
    std::string name;
    std::size_t given = 0;
    std::size_t left_out = 0;
    std::int32_t first_left_out = 0;
  };
  Kind& KindOf(const std::string& name) {
    for (Kind& k : kinds_) {
      if (k.name == name) return k;
    }
    kinds_.push_back({name});
    return kinds_.back();
  }

  std::vector<CheckWarning> list_;
  std::vector<Kind> kinds_;
};

// The comparison of the two boards. Texts of the two boards are compared by their numbers: each
// text of the script is looked up once in the report's table.
class Check {
 public:
  Check(const ReportBoard& report, const ScriptBoard& script) : r_(report), s_(script) {
    to_report_.resize(s_.texts.Count());
    for (std::uint32_t id = 0; id < s_.texts.Count(); ++id) {
      to_report_[id] = r_.texts.Find(s_.texts.Get(id));
    }
    part_first_.assign(s_.texts.Count(), kNone);
  }

  std::vector<CheckWarning> Run() {
    Parts();
    Nets();
    Pins();
    for (std::int32_t line : s_.unread_lines) {
      warnings_.Add("script-line",
                    "script line " + Number(static_cast<std::size_t>(line)) +
                        " is not one of the commands written in its place",
                    {}, {}, 0);
    }
    return warnings_.Take();
  }

 private:
  std::string_view S(std::uint32_t id) const { return s_.texts.Get(id); }
  std::string_view R(std::uint32_t id) const { return r_.texts.Get(id); }

  std::int32_t PartLine(std::size_t script_part) const {
    std::int32_t r = matched_[script_part];
    return r == kNone ? 0 : r_.parts[static_cast<std::size_t>(r)].line;
  }

  // The report line of a pin of the script: its pin line, when its net has the same pins in
  // both, else the net's header line.
  std::int32_t PinLine(std::size_t script_pin) const {
    const ScriptPin& pin = s_.pins[script_pin];
    if (pin.net >= aligned_.size()) return 0;
    const ReportNet& net = r_.nets[aligned_[pin.net]];
    const ScriptNet& written = s_.nets[pin.net];
    if (net.pin_count != written.pin_count) return net.line;
    return r_.pins[net.first_pin + (script_pin - written.first_pin)].line;
  }
  std::int32_t NetLine(std::size_t script_net) const {
    return script_net < aligned_.size() ? r_.nets[aligned_[script_net]].line : 0;
  }

  void Parts() {
    std::size_t count = s_.parts.size();
    std::vector<std::int32_t> next_same(count, kNone);
    std::vector<std::int32_t> last_same(s_.texts.Count(), kNone);
    for (std::size_t i = 0; i < count; ++i) {
      std::uint32_t ref = s_.parts[i].reference;
      if (part_first_[ref] == kNone) {
        part_first_[ref] = static_cast<std::int32_t>(i);
      } else {
        next_same[static_cast<std::size_t>(last_same[ref])] = static_cast<std::int32_t>(i);
      }
      last_same[ref] = static_cast<std::int32_t>(i);
    }
    // Each part of the report takes the script's first part of its reference not yet taken,
    // preferring one with its form and value.
    matched_.assign(count, kNone);
    for (std::size_t r = 0; r < r_.parts.size(); ++r) {
      const ReportPart& part = r_.parts[r];
      std::string_view reference = RecordField(R(part.reference), kRecordReference);
      std::string_view type = RecordField(R(part.type), kRecordType);
      std::string_view form = RecordField(R(part.form), kRecordForm);
      std::uint32_t id = s_.texts.Find(reference);
      std::int32_t taken = kNone;
      if (id != TextTable::kMissing) {
        for (std::int32_t i = part_first_[id]; i != kNone; i = next_same[static_cast<std::size_t>(i)]) {
          const ScriptPart& written = s_.parts[static_cast<std::size_t>(i)];
          if (matched_[static_cast<std::size_t>(i)] != kNone) continue;
          if (taken == kNone) taken = i;
          if (S(written.form) == form && written.has_value && S(written.value) == type) {
            taken = i;
            break;
          }
        }
      }
      if (taken == kNone) {
        warnings_.Add("missing-part",
                      "part " + Shown(reference) + " of the report is not added by the script",
                      {std::string(reference)}, {}, part.line);
        continue;
      }
      matched_[static_cast<std::size_t>(taken)] = static_cast<std::int32_t>(r);
      const ScriptPart& written = s_.parts[static_cast<std::size_t>(taken)];
      if (!written.has_value) {
        warnings_.Add("changed-part", "the script sets no value for " + Shown(reference),
                      {std::string(reference)}, {}, part.line);
      } else if (S(written.form) != form || S(written.value) != type) {
        warnings_.Add("changed-part",
                      "the script adds " + Shown(reference) + " as " + Shown(S(written.form)) +
                          " " + Shown(S(written.value)) + ", the report gives " + Shown(form) +
                          " " + Shown(type),
                      {std::string(reference)}, {}, part.line);
      }
    }
    TextTable upper;
    // The first reference of each upper-cased text; the table's empty text comes first.
    std::vector<std::uint32_t> spelling(1, TextTable::kMissing);
    for (std::size_t i = 0; i < count; ++i) {
      const ScriptPart& part = s_.parts[i];
      std::string_view reference = S(part.reference);
      if (matched_[i] == kNone) {
        warnings_.Add("extra-part",
                      "the script adds " + Shown(reference) + ", which the report does not list (script line " +
                          Number(static_cast<std::size_t>(part.line)) + ")",
                      {std::string(reference)}, {}, 0);
      }
      if (part_first_[part.reference] != static_cast<std::int32_t>(i)) {
        warnings_.Add("duplicate-reference",
                      Shown(reference) + " is added twice: the editor keeps only one part of that name",
                      {std::string(reference)}, {}, PartLine(i));
      } else {
        std::uint32_t group = upper.Add(UpperCase(reference));
        if (group == spelling.size()) {
          spelling.push_back(part.reference);
        } else if (spelling[group] == TextTable::kMissing) {
          spelling[group] = part.reference;
        } else {
          std::string_view other = S(spelling[group]);
          warnings_.Add("case-reference",
                        "references " + Shown(other) + " and " + Shown(reference) +
                            " differ only in case: an editor that ignores case takes them for one part",
                        {std::string(other), std::string(reference)}, {}, PartLine(i));
        }
      }
      if (S(part.form).empty()) {
        warnings_.Add("empty-package",
                      Shown(reference) + " has no package: the editor cannot add it",
                      {std::string(reference)}, {}, PartLine(i));
      }
      if (S(part.library).empty()) {
        warnings_.Add("empty-library",
                      Shown(reference) + " (package " + Shown(S(part.form)) +
                          ") has no library: no Use line selects one for it",
                      {std::string(reference)}, {}, PartLine(i));
      }
    }
    upper_references_ = std::move(upper);
    reference_spelling_ = std::move(spelling);
  }

  void Nets() {
    std::vector<std::uint32_t> named;
    for (std::size_t i = 0; i < r_.nets.size(); ++i) {
      const ReportNet& net = r_.nets[i];
      if (net.name != 0) {
        named.push_back(static_cast<std::uint32_t>(i));
      } else if (net.pin_count > 0) {
        warnings_.Add("nameless-net",
                      "the net header has no name, so its " + Number(net.pin_count) +
                          " pins are left out of the script",
                      {}, {}, net.line);
      }
    }
    std::size_t both = std::min(named.size(), s_.nets.size());
    aligned_.assign(named.begin(), named.begin() + static_cast<std::ptrdiff_t>(both));
    for (std::size_t k = both; k < named.size(); ++k) {
      const ReportNet& net = r_.nets[named[k]];
      warnings_.Add("missing-net", "net " + Shown(R(net.name)) + " is not in the script", {},
                    {std::string(R(net.name))}, net.line);
    }
    for (std::size_t k = both; k < s_.nets.size(); ++k) {
      std::string_view name = S(s_.nets[k].name);
      warnings_.Add("extra-net",
                    "the script wires net " + Shown(name) + ", which the report does not have (script line " +
                        Number(static_cast<std::size_t>(s_.nets[k].line)) + ")",
                    {}, {std::string(name)}, 0);
    }
    for (std::size_t k = 0; k < both; ++k) CompareNet(k);

    std::vector<std::int32_t> net_first(s_.texts.Count(), kNone);
    TextTable upper;
    std::vector<std::uint32_t> spelling(1, TextTable::kMissing);
    std::size_t single = 0;
    std::vector<std::string> single_names;
    std::int32_t single_line = 0;
    for (std::size_t k = 0; k < s_.nets.size(); ++k) {
      const ScriptNet& net = s_.nets[k];
      std::string_view name = S(net.name);
      if (!net.closed) {
        warnings_.Add("script-line",
                      "the signal command of net " + Shown(name) + " at script line " +
                          Number(static_cast<std::size_t>(net.line)) + " is not closed",
                      {}, {std::string(name)}, NetLine(k));
      }
      if (net.pin_count == 1) {
        if (single++ == 0) single_line = NetLine(k);
        if (single_names.size() < kNamesShown) single_names.emplace_back(name);
      }
      std::int32_t& first = net_first[net.name];
      if (first != kNone) {
        SameName(static_cast<std::size_t>(first), k);
        continue;
      }
      first = static_cast<std::int32_t>(k);
      std::uint32_t group = upper.Add(UpperCase(name));
      if (group == spelling.size()) {
        spelling.push_back(net.name);
      } else if (spelling[group] == TextTable::kMissing) {
        spelling[group] = net.name;
      } else {
        std::string_view other = S(spelling[group]);
        warnings_.Add("case-net",
                      "nets " + Shown(other) + " and " + Shown(name) +
                          " differ only in case: an editor that ignores case joins them",
                      {}, {std::string(other), std::string(name)}, NetLine(k));
      }
    }
    if (single > 0) {
      std::string text = single == 1 ? "1 net has a single pin: " : Number(single) + " nets have a single pin: ";
      for (std::size_t i = 0; i < single_names.size(); ++i) {
        if (i > 0) text += ", ";
        text += Shown(single_names[i]);
      }
      if (single > single_names.size()) text += ", ...";
      warnings_.Add("single-pin-nets", text, {}, single_names, single_line);
    }
  }

  // Net k of the script and the report's k-th named net.
  void CompareNet(std::size_t k) {
    const ReportNet& net = r_.nets[aligned_[k]];
    const ScriptNet& written = s_.nets[k];
    std::string_view name = R(net.name);
    std::string_view written_name = S(written.name);
    if (to_report_[written.name] != net.name) {
      bool cut = name.substr(0, written_name.size()) == written_name;
      warnings_.Add("renamed-net",
                    "net " + Shown(name) + " is written as " + Shown(written_name) +
                        (cut ? ": its name is cut to fit the script's 255-byte line" : ""),
                    {}, {std::string(name), std::string(written_name)}, net.line);
    }
    if (net.pin_count != written.pin_count) {
      warnings_.Add("changed-net",
                    "net " + Shown(name) + " has " + Number(net.pin_count) + " pins in the report and " +
                        Number(written.pin_count) + " in the script",
                    {}, {std::string(name)}, net.line);
      return;
    }
    for (std::uint32_t j = 0; j < net.pin_count; ++j) {
      const ReportPin& pin = r_.pins[net.first_pin + j];
      const ScriptPin& wired = s_.pins[written.first_pin + j];
      bool from_report = false;
      std::uint32_t number = ExpectedNumber(pin.number, &from_report);
      if (to_report_[wired.reference] != pin.reference ||
          (from_report && number != wired.number)) {
        warnings_.Add("changed-pin",
                      "pin " + Pin(R(pin.reference), R(pin.number)) + " of net " + Shown(name) +
                          " is written as " + Pin(S(wired.reference), S(wired.number)),
                      {std::string(R(pin.reference))}, {std::string(name)}, pin.line);
        continue;
      }
      std::int32_t n = 0;
      if (!from_report && ParseIntegerField(S(wired.number), &n) && n <= 0) {
        std::string_view pin_name = r_.PinName(pin);
        warnings_.Add("pin-zero",
                      "pin " + Shown(pin_name) + " of " + Shown(S(wired.reference)) + " in net " +
                          Shown(name) + " is numbered " + std::to_string(n) +
                          " by a pin definition or an answer: no pad has that number",
                      {std::string(S(wired.reference))}, {std::string(name)}, pin.line);
      }
    }
  }

  // The script's number for a report pin number field, when the field gives the number: the
  // field itself for a wide report's pad name, else the integer it spells. Otherwise the number
  // came from a definition or an answer, and *from_report is false.
  std::uint32_t ExpectedNumber(std::uint32_t field, bool* from_report) {
    if (expected_.empty()) expected_.assign(r_.texts.Count(), kUnknown);
    std::uint32_t& expected = expected_[field];
    if (expected == kUnknown) {
      std::string_view text = R(field);
      std::int32_t n = 0;
      if (r_.layout == ReportLayout::kWide && IsPadName(text)) {
        expected = s_.texts.Find(text);
      } else if (ParseIntegerField(text, &n)) {
        expected = s_.texts.Find(IntToStr(n));
      } else {
        expected = kFromDefinitions;
      }
    }
    *from_report = expected != kFromDefinitions;
    return expected;
  }

  // Two script nets of the same name, first and k: the editor makes one net of them.
  void SameName(std::size_t first, std::size_t k) {
    std::string_view name = S(s_.nets[k].name);
    std::string line = Number(static_cast<std::size_t>(NetLine(first)));
    if (k < aligned_.size() && first < aligned_.size()) {
      const ReportNet& a = r_.nets[aligned_[first]];
      const ReportNet& b = r_.nets[aligned_[k]];
      if (a.name != b.name) {
        warnings_.Add("cut-net-name",
                      "nets " + Shown(R(a.name)) + " and " + Shown(R(b.name)) +
                          " are both written as " + Shown(name) +
                          " (cut to the script's 255-byte line): the editor makes one net of them",
                      {}, {std::string(R(a.name)), std::string(R(b.name))}, b.line);
        return;
      }
      if (a.cut || b.cut) {
        warnings_.Add("cut-net-name",
                      "the names of the nets at report lines " + line + " and " +
                          Number(static_cast<std::size_t>(b.line)) +
                          " are cut to the same text by the report's 255-byte lines: the editor makes one net of them",
                      {}, {std::string(name)}, b.line);
        return;
      }
    }
    warnings_.Add("duplicate-net",
                  "net " + Shown(name) + " stands twice (first at report line " + line +
                      "): the editor makes one net of them",
                  {}, {std::string(name)}, NetLine(k));
  }

  // Pins of a reference the component list lacks, and pins that stand in two nets. The pins are
  // grouped by reference with a counting sort, then each group by number.
  void Pins() {
    std::uint32_t texts = s_.texts.Count();
    std::vector<std::uint32_t> start(static_cast<std::size_t>(texts) + 1, 0);
    for (const ScriptPin& pin : s_.pins) ++start[pin.reference + 1];
    for (std::uint32_t i = 0; i < texts; ++i) start[i + 1] += start[i];
    std::vector<std::uint32_t> order(s_.pins.size());
    {
      std::vector<std::uint32_t> at(start.begin(), start.end() - 1);
      for (std::uint32_t p = 0; p < s_.pins.size(); ++p) order[at[s_.pins[p].reference]++] = p;
    }
    for (std::uint32_t ref = 0; ref < texts; ++ref) {
      std::uint32_t begin = start[ref], end = start[ref + 1];
      if (begin == end) continue;
      std::string_view reference = S(ref);
      if (part_first_[ref] == kNone) {
        const ScriptPin& first = s_.pins[order[begin]];
        std::string text = Shown(reference) + " is wired (pin " + Pin(reference, S(first.number)) +
                           " in net " + Shown(S(s_.nets[first.net].name));
        if (end - begin > 1) text += ", " + Number(end - begin) + " pins in all";
        text += "), but the component list has no " + Shown(reference);
        std::uint32_t group = upper_references_.Find(UpperCase(reference));
        if (group < reference_spelling_.size() &&
            reference_spelling_[group] != TextTable::kMissing) {
          text += " (it has " + Shown(S(reference_spelling_[group])) + ")";
        }
        warnings_.Add("unknown-reference", text, {std::string(reference)},
                      {std::string(S(s_.nets[first.net].name))}, PinLine(order[begin]));
      }
      auto by_number = [this](std::uint32_t a, std::uint32_t b) {
        const ScriptPin& x = s_.pins[a];
        const ScriptPin& y = s_.pins[b];
        return x.number != y.number ? x.number < y.number : a < b;
      };
      std::sort(order.begin() + begin, order.begin() + end, by_number);
      for (std::uint32_t i = begin; i < end;) {
        std::uint32_t j = i + 1;
        while (j < end && s_.pins[order[j]].number == s_.pins[order[i]].number) ++j;
        // Pins of one number in one net are harmless; in two nets they join them.
        bool joins = false;
        for (std::uint32_t k = i + 1; k < j; ++k) {
          joins = joins || s_.pins[order[k]].net != s_.pins[order[i]].net;
        }
        if (joins) {
          std::vector<std::string> nets;
          for (std::uint32_t k = i; k < j; ++k) {
            std::string_view net = S(s_.nets[s_.pins[order[k]].net].name);
            if (k == i || s_.pins[order[k]].net != s_.pins[order[k - 1]].net) nets.emplace_back(net);
          }
          std::string text = "pin " + Pin(reference, S(s_.pins[order[i]].number)) + " stands in nets ";
          for (std::size_t n = 0; n < nets.size(); ++n) {
            if (n > 0) text += n + 1 == nets.size() ? " and " : ", ";
            text += Shown(nets[n]);
          }
          text += ": the editor joins them, a short";
          warnings_.Add("short", text, {std::string(reference)}, nets, PinLine(order[i + 1]));
        }
        i = j;
      }
    }
  }

  static constexpr std::uint32_t kUnknown = 0xFFFFFFFEu;
  static constexpr std::uint32_t kFromDefinitions = 0xFFFFFFFDu;

  const ReportBoard& r_;
  const ScriptBoard& s_;
  Warnings warnings_;
  std::vector<std::uint32_t> to_report_;  // by script text: the report's number, or kMissing
  std::vector<std::int32_t> part_first_;  // by script text: its first part, or kNone
  std::vector<std::int32_t> matched_;     // by script part: the report part it is, or kNone
  std::vector<std::uint32_t> aligned_;    // by script net: the report net it is
  std::vector<std::uint32_t> expected_;   // by report text: see ExpectedNumber
  TextTable upper_references_;            // the script's references, upper-cased
  std::vector<std::uint32_t> reference_spelling_;
};

}  // namespace

bool ReadReportBoard(const std::string& path, ReportLayout layout, ReportBoard* board) {
  TextReader file;
  if (!file.Open(path)) return false;
  *board = ReportBoard();
  board->layout = layout == ReportLayout::kWide ? ReportLayout::kWide : ReportLayout::kNarrow;
  bool wide = board->layout == ReportLayout::kWide;
  // The component section and the wire section are found as the run finds them: each on its
  // own, so that a report with the wire marker first reads the same here.
  enum { kBefore, kInside, kAfter } components = kBefore;
  bool wires = false;
  std::string_view line;
  for (std::int32_t number = 1; file.ReadLine(&line); ++number) {
    std::string_view t = TrimView(line);
    if (components == kBefore) {
      if (IsMarker(t, kComponentMarker)) components = kInside;
    } else if (components == kInside) {
      if (t.empty() || IsMarker(t, kWireMarker)) {
        components = kAfter;
      } else {
        ReportPart part;
        if (wide) {
          ComponentFields fields = SplitWideComponent(line);
          part.type = board->texts.Add(fields.type);
          part.reference = board->texts.Add(fields.reference);
          part.form = board->texts.Add(fields.form);
        } else {
          std::string_view columns = t.substr(0, 60);
          part.type = board->texts.Add(TrimView(Columns(columns, 1, 30)));
          part.reference = board->texts.Add(TrimView(Columns(columns, 31, 10)));
          part.form = board->texts.Add(TrimView(Columns(columns, 41, 20)));
        }
        part.line = number;
        board->parts.push_back(part);
        continue;
      }
    }
    if (!wires) {
      wires = !t.empty() && IsMarker(t, kWireMarker);
      continue;
    }
    if (t.empty()) continue;
    std::size_t close = line[0] == ' ' ? std::string_view::npos : line.find(']');
    if (close != std::string_view::npos) {
      ReportNet net;
      net.name = board->texts.Add(NetName(line, close));
      net.line = number;
      net.cut = line.size() >= kMaxTextLength;
      net.first_pin = static_cast<std::uint32_t>(board->pins.size());
      board->nets.push_back(net);
      continue;
    }
    if (board->nets.empty()) continue;  // column titles and pins before the first header
    PinFields fields = wide ? SplitWidePin(line) : SplitNarrowPin(line);
    auto add = [board, &fields, number](std::string_view pad) {
      ReportPin pin;
      pin.reference = board->texts.Add(fields.reference);
      pin.number = board->texts.Add(pad);
      pin.name_start = static_cast<std::uint32_t>(board->pin_names.size());
      pin.name_size = static_cast<std::uint8_t>(std::min<std::size_t>(fields.name.size(), 255));
      board->pin_names.append(fields.name.substr(0, pin.name_size));
      pin.line = number;
      board->pins.push_back(pin);
      ++board->nets.back().pin_count;
    };
    // A whole list of pads gives a pin line per pad.
    if (wide && IsWholePadList(fields.number)) {
      EachPad(fields.number, add);
    } else {
      add(fields.number);
    }
  }
  return true;
}

std::vector<CheckWarning> CheckScript(const ReportBoard& report, const ScriptBoard& script) {
  return Check(report, script).Run();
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
  std::string_view library;
  for (std::int32_t i = 0; i < parts; ++i) {
    std::string_view next = RecordLibrary(state.PartsDb.View(i));
    if (next != library) ++sections.placements;
    library = next;
  }
  sections.placements += 2 * parts;
  return sections;
}

std::vector<CheckWarning> CheckWrittenScript(const ConversionState& state,
                                             const Replacement& written, ScriptCounts* counts) {
  ReportBoard report;
  ReportLayout layout = state.Format.wide() ? ReportLayout::kWide : ReportLayout::kNarrow;
  if (!ReadReportBoard(state.InputFileName, layout, &report)) return {};
  ScriptBoard script;
  TextReader file;
  if (!file.OpenWritten(written)) return {};
  ReadScript(file, SectionsOf(state), &script);
  if (counts != nullptr) {
    counts->parts = static_cast<std::int64_t>(script.parts.size());
    counts->nets = static_cast<std::int64_t>(script.nets.size());
    counts->pin_lines = static_cast<std::int64_t>(script.pins.size());
    std::vector<bool> seen(script.texts.Count(), false);
    for (const ScriptPart& part : script.parts) {
      if (!seen[part.library] && part.library != 0) ++counts->libraries;
      seen[part.library] = true;
    }
  }
  return CheckScript(report, script);
}

}  // namespace skelvane
