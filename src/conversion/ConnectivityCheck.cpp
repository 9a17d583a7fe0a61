// How the check reads the two boards. The script's placements come first and are kept: a
// record per part, its references in a table. Then the report and the script are read side by
// side, net by net and pin by pin, each pin of the report compared with the pin the script
// writes in its place as both are read; neither net is kept. When the two nets turn out to have
// different counts of pins, the warnings of single pins given for them are taken back and one
// for the counts stands instead. What needs the whole board keeps a small record: each net name
// once (names that stand twice or differ in case), each pin as 16 bytes (its reference's number,
// its pin number's key, the order written, its report line), from which the shorts are found by
// a bucket sort by reference. The keys are exact, never hashes: a short reference or pin number
// stands packed in its key, a longer one by its number in a table of texts, so that equal keys
// are equal texts. The report's component list is kept and matched with the script's parts at
// the end.

#include "conversion/ConnectivityCheck.h"

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>

#include "conversion/Components.h"
#include "conversion/ConversionState.h"
#include "conversion/PadLists.h"
#include "conversion/ReportFormat.h"
#include "settings/SettingsFile.h"
#include "support/ShortText.h"
#include "support/AtomicFiles.h"
#include "support/LineReader.h"
#include "support/TextIndex.h"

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

// The order in which the warnings of one report line stand: the order in which the check of the
// whole boards looks at them, parts first, the pins of each net after its name.
enum Phase : std::uint8_t {
  kPartsPhase,
  kNamelessPhase,
  kMissingNetPhase,
  kExtraNetPhase,
  kNetPhase,      // a net against its report net: its name, its pin count, its pins
  kNetNamePhase,  // a signal command not closed, names that stand twice or differ in case
  kSinglePinPhase,
  kUnknownReferencePhase,
  kShortPhase,
  kScriptLinePhase,
};

// Gathers the warnings, at most kMostOfAKind of each kind, in the order of their report lines;
// of one line in the order of their phases, then as they came.
class Warnings {
 public:
  void Add(Phase phase, std::string kind, std::string text, std::vector<std::string> references,
           std::vector<std::string> nets, std::int32_t report_line) {
    Kind& k = KindOf(kind, phase);
    if (k.given == kMostOfAKind) {
      if (k.left_out++ == 0) k.first_left_out = report_line;
      return;
    }
    ++k.given;
    list_.push_back({{std::move(kind), std::move(text), std::move(references), std::move(nets),
                      report_line},
                     phase,
                     list_.size()});
  }

  // Warnings given after Mark may be taken back: Save, called before each of them, keeps the
  // state of the first call; Restore goes back to it.
  void Mark() { saved_ = false; }
  void Save() {
    if (saved_) return;
    saved_ = true;
    saved_size_ = list_.size();
    saved_kinds_ = kinds_;
  }
  void Restore() {
    if (!saved_) return;
    list_.resize(saved_size_);
    kinds_ = saved_kinds_;
    saved_ = false;
  }

  // The warnings in the order of their report lines (those seen nowhere in the report last),
  // then one for each kind that had more.
  std::vector<CheckWarning> Take() {
    auto key = [](const Given& g) {
      std::int32_t line = g.warning.report_line;
      return std::make_tuple(line <= 0, line, g.phase, g.order);
    };
    std::sort(list_.begin(), list_.end(),
              [&key](const Given& a, const Given& b) { return key(a) < key(b); });
    std::vector<CheckWarning> warnings;
    warnings.reserve(list_.size());
    for (Given& g : list_) warnings.push_back(std::move(g.warning));
    std::stable_sort(kinds_.begin(), kinds_.end(),
                     [](const Kind& a, const Kind& b) { return a.phase < b.phase; });
    for (const Kind& k : kinds_) {
      if (k.left_out == 0) continue;
      warnings.push_back({k.name,
                          Number(k.left_out) + " more warnings of the kind " + k.name +
                              " are left out",
                          {},
                          {},
                          k.first_left_out});
    }
    return warnings;
  }

 private:
  struct Given {
    CheckWarning warning;
    Phase phase;
    std::size_t order;
  };
  struct Kind {
    std::string name;
    Phase phase;  // of its first warning
    std::size_t given = 0;
    std::size_t left_out = 0;
    std::int32_t first_left_out = 0;
  };
  Kind& KindOf(const std::string& name, Phase phase) {
    for (Kind& k : kinds_) {
      if (k.name == name) return k;
    }
    kinds_.push_back({name, phase});
    return kinds_.back();
  }

  std::vector<Given> list_;
  std::vector<Kind> kinds_;
  bool saved_ = false;
  std::size_t saved_size_ = 0;
  std::vector<Kind> saved_kinds_;
};

// Texts kept one after another, named by where they start: the fields of the parts.
class Texts {
 public:
  struct Text {
    std::uint32_t start = 0;
    std::uint32_t size = 0;
  };
  Text Add(std::string_view text) {
    Text t{static_cast<std::uint32_t>(bytes_.size()), static_cast<std::uint32_t>(text.size())};
    bytes_.append(text);
    return t;
  }
  std::string_view Get(Text t) const { return std::string_view(bytes_).substr(t.start, t.size); }

 private:
  std::string bytes_;
};

// A part of the report's component list, its fields cut as the run cuts them into its record.
struct ReportPart {
  std::uint32_t start = 0;  // of its reference, followed by its type and its form
  std::uint8_t reference_size = 0, type_size = 0, form_size = 0;  // all cut to a record's widths
  std::int32_t line = 0;    // from 1
};

// A pin of the report: views of its line, valid until the reader reads on. Its name, which
// only a warning needs, is cut from its line when asked for.
struct ReportPin {
  std::string_view reference, number;
  std::string_view text;  // the line, for a narrow report without its leading blanks
  bool wide = false;
  std::int32_t line = 0;

  std::string_view Name() const {
    return wide ? SplitWidePin(text).name : TrimView(Columns(text, 25, 16));
  }
};

// A net header. A header without any name holds the pins that the run leaves out.
struct ReportNet {
  std::string name;
  std::int32_t line = 0;
  bool cut = false;  // the header line filled 255 bytes, so the name may have been longer
};

// Reads the report as a run in the given layout reads it: net headers and the pins after each,
// one at a time, and its component list on the way.
class ReportReader {
 public:
  bool Open(const std::string& path, ReportLayout layout) {
    wide_ = layout == ReportLayout::kWide;
    return file_.Open(path);
  }

  // Passes over what is left of the current net's pins and gives the next header; false after
  // the last. The component list is whole once this gave false.
  bool NextNet(ReportNet* net) {
    SkipPins();
    if (next_ != kHeaderLine) return false;
    std::swap(*net, header_);
    next_ = kNothing;
    return true;
  }

  // The next pin of the current net; false when a header or the end comes first.
  bool NextPin(ReportPin* pin) {
    if (in_pads_) return NextPad(pin);
    if (next_ == kNothing) Read();
    if (next_ != kPinLine) return false;
    next_ = kNothing;
    if (wide_) {
      PinFields fields = SplitWidePin(line_);
      pin_ = {fields.reference, fields.number, line_, true, number_};
    } else {
      // The columns that SplitNarrowPin cuts, without the name.
      std::string_view text = TrimLeftView(line_);
      pin_ = {TrimView(text.substr(0, 16)), TrimView(Columns(text, 17, 8)), text, false, number_};
    }
    // A whole list of pads gives a pin line per pad.
    if (wide_ && IsWholePadList(pin_.number)) {
      pads_ = pin_.number;
      in_pads_ = true;
      return NextPad(pin);
    }
    *pin = pin_;
    return true;
  }

  // Passes over the pins left in the current net; gives how many there were.
  std::size_t SkipPins() {
    std::size_t n = 0;
    ReportPin pin;
    while (NextPin(&pin)) ++n;
    return n;
  }

  const std::vector<ReportPart>& Parts() const { return parts_; }
  std::string_view Reference(const ReportPart& p) const {
    return part_texts_.Get({p.start, p.reference_size});
  }
  std::string_view Type(const ReportPart& p) const {
    return part_texts_.Get({p.start + p.reference_size, p.type_size});
  }
  std::string_view Form(const ReportPart& p) const {
    return part_texts_.Get({p.start + p.reference_size + p.type_size, p.form_size});
  }

 private:
  // The pads of a list as EachPad gives them, each trimmed.
  bool NextPad(ReportPin* pin) {
    std::size_t comma = pads_.find(',');
    pin_.number = TrimView(pads_.substr(0, comma));
    if (comma == std::string_view::npos) {
      in_pads_ = false;
    } else {
      pads_.remove_prefix(comma + 1);
    }
    *pin = pin_;
    return true;
  }

  // Reads up to the next header, the next pin line of a net, or the end.
  void Read() {
    std::string_view line;
    while (file_.ReadLine(&line)) {
      ++number_;
      // Inside the wire section, with the component list behind, only a blank line, a header
      // and a pin line can come; the markers matter nowhere else.
      if (wires_ && components_ == kAfter) {
        if (IsBlank(line)) continue;
      } else if (!Sections(line)) {
        continue;
      }
      std::size_t close = line[0] == ' ' ? std::string_view::npos : line.find(']');
      if (close != std::string_view::npos) {
        header_.name.assign(NetName(line, close));
        header_.line = number_;
        header_.cut = line.size() >= kMaxTextLength;
        has_net_ = true;
        next_ = kHeaderLine;
        return;
      }
      if (!has_net_) continue;  // column titles and pins before the first header are not
      line_ = line;
      next_ = kPinLine;
      return;
    }
    next_ = kEnd;
  }

  static bool IsBlank(std::string_view line) { return TrimLeftView(line).empty(); }

  // The component section and the wire section are found as the run finds them: each on its
  // own, so that a report with the wire marker first reads the same here. True for a line of
  // the wire section that is not blank.
  bool Sections(std::string_view line) {
    std::string_view t = TrimView(line);
    if (components_ == kBefore) {
      if (IsMarker(t, kComponentMarker)) components_ = kInside;
    } else if (components_ == kInside) {
      if (t.empty() || IsMarker(t, kWireMarker)) {
        components_ = kAfter;
      } else {
        Component(line, t);
        return false;
      }
    }
    if (!wires_) {
      wires_ = !t.empty() && IsMarker(t, kWireMarker);
      return false;
    }
    return !t.empty();
  }

  void Component(std::string_view line, std::string_view t) {
    ComponentFields fields;
    if (wide_) {
      fields = SplitWideComponent(line);
    } else {
      std::string_view columns = t.substr(0, 60);
      fields.type = TrimView(Columns(columns, 1, 30));
      fields.reference = TrimView(Columns(columns, 31, 10));
      fields.form = TrimView(Columns(columns, 41, 20));
    }
    ReportPart part;
    Texts::Text reference = part_texts_.Add(RecordField(fields.reference, kRecordReference));
    part.start = reference.start;
    part.reference_size = static_cast<std::uint8_t>(reference.size);
    part.type_size = static_cast<std::uint8_t>(
        part_texts_.Add(RecordField(fields.type, kRecordType)).size);
    part.form_size = static_cast<std::uint8_t>(
        part_texts_.Add(RecordField(fields.form, kRecordForm)).size);
    part.line = number_;
    parts_.push_back(part);
  }

  TextReader file_;
  bool wide_ = false;
  std::int32_t number_ = 0;
  enum { kBefore, kInside, kAfter } components_ = kBefore;
  bool wires_ = false;
  bool has_net_ = false;  // a header has been read
  // The line read and not yet given.
  enum { kNothing, kHeaderLine, kPinLine, kEnd } next_ = kNothing;
  ReportNet header_;
  std::string_view line_;
  ReportPin pin_;          // the pin line being given
  std::string_view pads_;  // the pads of a list not yet given
  bool in_pads_ = false;
  Texts part_texts_;
  std::vector<ReportPart> parts_;
};

// The references of the script's parts, found by their text: a reference of one to seven bytes
// stands packed with its length in its slot, so that a look-up compares whole keys, never
// hashes; a longer or empty one is looked up in the table of texts.
class ReferenceIndex {
 public:
  // The references of table whose first part is not kNone.
  void Build(const TextTable* table, const std::vector<std::int32_t>& first) {
    table_ = table;
    first_ = &first;
    std::size_t size = 1024;
    while (size < 2 * first.size()) size *= 2;
    keys_.assign(size, 0);
    ids_.assign(size, 0);
    for (std::uint32_t id = 0; id < first.size(); ++id) {
      std::uint64_t key = Key(table->Get(id));
      if (key == 0 || first[id] == kNone) continue;
      std::size_t i = Home(key);
      while (keys_[i] != 0) i = (i + 1) & (keys_.size() - 1);
      keys_[i] = key;
      ids_[i] = id;
    }
  }

  // The number of reference in the table, or TextTable::kMissing when no part has it.
  std::uint32_t Find(std::string_view reference) const {
    std::uint64_t key = Key(reference);
    if (key == 0) {
      std::uint32_t id = table_->Find(reference);
      return id == TextTable::kMissing || (*first_)[id] == kNone ? TextTable::kMissing : id;
    }
    for (std::size_t i = Home(key);; i = (i + 1) & (keys_.size() - 1)) {
      if (keys_[i] == key) return ids_[i];
      if (keys_[i] == 0) return TextTable::kMissing;
    }
  }

 private:
  // The packed text, or 0 when it does not fit.
  static std::uint64_t Key(std::string_view text) {
    if (text.empty() || text.size() > 7) return 0;
    std::uint64_t key = static_cast<std::uint64_t>(text.size()) << 56;
    for (std::size_t i = 0; i < text.size(); ++i) {
      key |= static_cast<std::uint64_t>(static_cast<unsigned char>(text[i])) << (8 * i);
    }
    return key;
  }
  std::size_t Home(std::uint64_t key) const {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15u) >> 40) & (keys_.size() - 1);
  }

  const TextTable* table_ = nullptr;
  const std::vector<std::int32_t>* first_ = nullptr;
  // The slots: a packed reference (0 for a free slot) and its number, side by side.
  std::vector<std::uint64_t> keys_;
  std::vector<std::uint32_t> ids_;
};

// The first text of each group of a table's texts that are equal once upper-cased (their first
// 255 bytes, as UpperCase makes them). A slot holds a hash of the upper-cased text and the
// text's number; a look-up compares the texts themselves, so that two groups are never taken
// for one, and no upper-cased text is kept.
class FoldedIndex {
 public:
  // The table must outlive the index.
  explicit FoldedIndex(const TextTable* table) : table_(table), slots_(1024, 0) {}

  // The first text of the group of text id; id becomes it when the group is new.
  std::uint32_t Add(std::uint32_t id) {
    std::string_view text = table_->Get(id);
    std::uint64_t hash = Hash(text);
    std::size_t at = SlotOf(text, hash);
    if (slots_[at] != 0) return static_cast<std::uint32_t>((slots_[at] & 0xFFFFFFFFu) - 1);
    slots_[at] = hash << 32 | (static_cast<std::uint64_t>(id) + 1);
    if (2 * ++count_ > slots_.size()) Grow();
    return id;
  }

  // The first text of the group of text, or TextTable::kMissing.
  std::uint32_t Find(std::string_view text) const {
    std::uint64_t slot = slots_[SlotOf(text, Hash(text))];
    return slot == 0 ? TextTable::kMissing : static_cast<std::uint32_t>((slot & 0xFFFFFFFFu) - 1);
  }

 private:
  static std::uint64_t Hash(std::string_view text) {
    char upper[kMaxTextLength];
    std::size_t size = std::min(text.size(), kMaxTextLength);
    for (std::size_t i = 0; i < size; ++i) upper[i] = UpCaseChar(text[i]);
    return HashBytes(upper, size);
  }
  static bool SameUpperCased(std::string_view a, std::string_view b) {
    a = a.substr(0, kMaxTextLength);
    b = b.substr(0, kMaxTextLength);
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (UpCaseChar(a[i]) != UpCaseChar(b[i])) return false;
    }
    return true;
  }
  std::size_t SlotOf(std::string_view text, std::uint64_t hash) const {
    std::size_t mask = slots_.size() - 1;
    std::uint64_t tag = hash & 0xFFFFFFFFu;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      std::uint64_t slot = slots_[i];
      if (slot == 0) return i;
      if ((slot >> 32) == tag &&
          SameUpperCased(table_->Get(static_cast<std::uint32_t>((slot & 0xFFFFFFFFu) - 1)), text)) {
        return i;
      }
    }
  }
  void Grow() {
    std::vector<std::uint64_t> old = std::move(slots_);
    slots_.assign(2 * old.size(), 0);
    std::size_t mask = slots_.size() - 1;
    for (std::uint64_t slot : old) {
      if (slot == 0) continue;
      std::size_t i = (slot >> 32) & mask;
      while (slots_[i] != 0) i = (i + 1) & mask;
      slots_[i] = slot;
    }
  }

  const TextTable* table_;
  // The lower half of the hash, which places a text when the slots grow, and its number plus
  // one; 0 is free.
  std::vector<std::uint64_t> slots_;
  std::size_t count_ = 0;
};

// A part as the script's Add and Value lines give it.
struct ScriptPart {
  Texts::Text reference, form, library, value;
  bool has_value = false;  // a Value line for the reference followed the Add line
  std::int32_t line = 0;   // of the Add line
};

// The signal command being read.
struct ScriptNet {
  std::string name;
  std::int32_t line = 0;
  bool closed = false;  // an end line closed it
  std::size_t pins = 0;
};

// A pin of the script for the search of shorts: its reference (the number of a part's
// reference, or past them of a reference the component list lacks), its pin number, its net and
// its report line.
struct PinEntry {
  std::uint32_t reference;
  std::uint32_t number;  // its key
  std::uint32_t pin;     // how many pins the script wrote before it
  std::int32_t line;
};

// The pins [begin, end) of pins_, of one reference and number, that stand in two nets or more.
struct ShortPins {
  std::uint32_t reference;
  std::uint32_t number;
  std::uint32_t first_written;  // the first pin of any reference with that number, plus one
  std::size_t begin, end;
};

// The first net of a name in the script, by the name's number.
struct FirstNet {
  std::int32_t report_line = 0;
  std::uint32_t report_name = 0;  // when its report net's name differs, its place in the
                                  // check's list of such names plus one; else 0
  bool seen = false;
  bool aligned = false;  // it has a net of the report
  bool cut = false;      // of that net
};

// The pins of a reference that the component list lacks, by the reference's number.
struct UnknownReference {
  std::string number;  // of its first pin
  std::uint32_t net = 0;
  std::int32_t line = 0;
  std::uint32_t pins = 0;
};

// The check: the script's parts are read first, then both boards net by net side by side; only
// the names of the parts and nets and a small record of each pin are kept for what needs the
// whole board (references added twice, shorts, names that stand twice).
class Check {
 public:
  Check(ReportReader* report, ScriptReader* script, bool wide)
      : report_(report), script_(script), wide_(wide) {}

  std::vector<CheckWarning> Run(ScriptCounts* counts) {
    bool more = ScriptParts();
    parts_.shrink_to_fit();
    Nets(more);
    // What only the nets needed is let go before the parts and pins are looked at.
    first_net_ = {};
    renamed_ = {};
    upper_nets_ = FoldedIndex(&net_names_);
    reference_index_ = ReferenceIndex();
    Parts();
    SinglePins();
    Pins();
    for (std::int32_t line : unread_lines_) {
      warnings_.Add(kScriptLinePhase, "script-line",
                    "script line " + Number(static_cast<std::size_t>(line)) +
                        " is not one of the commands written in its place",
                    {}, {}, 0);
    }
    counts_.parts = static_cast<std::int64_t>(parts_.size());
    *counts = counts_;
    return warnings_.Take();
  }

 private:
  std::string_view PartText(Texts::Text t) const { return part_texts_.Get(t); }

  // Reads the placements up to the first signal command; false when the script ends first.
  bool ScriptParts() {
    using Kind = ScriptCommand::Kind;
    Texts::Text library;
    std::uint32_t library_id = 0;
    std::vector<bool> library_counted(1, true);
    while (script_->Next(&command_)) {
      switch (command_.kind) {
        case Kind::kUse: {
          library = part_texts_.Add(command_.first);
          library_id = libraries_.Add(command_.first);
          if (library_id == library_counted.size()) library_counted.push_back(false);
          break;
        }
        case Kind::kAdd: {
          ScriptPart part;
          part.form = part_texts_.Add(command_.first);
          part.reference = part_texts_.Add(command_.second);
          part.library = library;
          part.line = command_.line;
          parts_.push_back(part);
          if (!library_counted[library_id]) ++counts_.libraries;
          library_counted[library_id] = true;
          break;
        }
        case Kind::kValue:
          parts_.back().value = part_texts_.Add(command_.second);
          parts_.back().has_value = true;
          break;
        case Kind::kSignal:
          return true;
        case Kind::kPin:
        case Kind::kEnd:
        case Kind::kUnread:
          if (command_.kind == Kind::kUnread) unread_lines_.push_back(command_.line);
          break;
      }
    }
    return false;
  }

  // Both boards net by net: script net k against the report's k-th named net, pin by pin as
  // both are read.
  void Nets(bool more) {
    IndexParts();
    pins_.reserve(static_cast<std::size_t>(script_->Sections().pin_lines));
    bool report_left = true;
    for (std::uint32_t k = 0;; ++k) {
      bool aligned = false;
      while (report_left && (report_left = report_->NextNet(&report_net_))) {
        if (!report_net_.name.empty()) {
          aligned = true;
          break;
        }
        std::size_t pins = report_->SkipPins();
        if (pins > 0) {
          warnings_.Add(kNamelessPhase, "nameless-net",
                        "the net header has no name, so its " + Number(pins) +
                            " pins are left out of the script",
                        {}, {}, report_net_.line);
        }
      }
      if (!more) {
        if (aligned) MissingNet();
        if (!report_left) break;
        continue;
      }
      more = ReadNet(k, aligned);
      if (!aligned) {
        warnings_.Add(kExtraNetPhase, "extra-net",
                      "the script wires net " + Shown(net_.name) +
                          ", which the report does not have (script line " +
                          Number(static_cast<std::size_t>(net_.line)) + ")",
                      {}, {net_.name}, 0);
      }
      NetName(aligned);
    }
  }

  void MissingNet() {
    warnings_.Add(kMissingNetPhase, "missing-net", "net " + Shown(report_net_.name) + " is not in the script", {},
                  {report_net_.name}, report_net_.line);
  }

  // Reads the signal command that command_ opens, as script net k, beside the report net just
  // read when aligned. Its pins are compared one by one as they come; when the two nets turn out
  // to have different counts of pins, the warnings of single pins are taken back and one for the
  // counts is given. False when the net is the script's last.
  bool ReadNet(std::uint32_t k, bool aligned) {
    using Kind = ScriptCommand::Kind;
    net_.name.assign(command_.first);
    net_.line = command_.line;
    net_.closed = false;
    net_.pins = 0;
    ++counts_.nets;
    if (aligned && net_.name != report_net_.name) {
      const std::string& name = report_net_.name;
      bool cut = name.compare(0, net_.name.size(), net_.name) == 0;
      warnings_.Add(kNetPhase, "renamed-net",
                    "net " + Shown(name) + " is written as " + Shown(net_.name) +
                        (cut ? ": its name is cut to fit the script's 255-byte line" : ""),
                    {}, {name, net_.name}, report_net_.line);
    }
    net_pins_from_ = pins_.size();
    net_first_pin_.push_back(static_cast<std::uint32_t>(pins_.size()));
    net_unknowns_.clear();
    warnings_.Mark();
    std::size_t report_pins = 0;
    bool report_more = aligned;
    bool more = false;
    ReportPin pin;
    while (script_->Next(&command_)) {
      if (command_.kind == Kind::kSignal) {
        more = true;
        break;
      }
      if (command_.kind == Kind::kPin) {
        ++net_.pins;
        ++counts_.pin_lines;
        std::int32_t line = aligned ? report_net_.line : 0;
        if (report_more && (report_more = report_->NextPin(&pin))) {
          ++report_pins;
          line = pin.line;
          ComparePin(pin, command_.first, command_.second);
        }
        AddPin(k, command_.first, command_.second, line);
      } else if (command_.kind == Kind::kEnd) {
        net_.closed = true;
      } else if (command_.kind == Kind::kUnread) {
        unread_lines_.push_back(command_.line);
      }
    }
    if (report_more) report_pins += report_->SkipPins();
    if (aligned && report_pins != net_.pins) {
      warnings_.Restore();
      warnings_.Add(kNetPhase, "changed-net",
                    "net " + Shown(report_net_.name) + " has " + Number(report_pins) +
                        " pins in the report and " + Number(net_.pins) + " in the script",
                    {}, {report_net_.name}, report_net_.line);
      // Its pins are then seen at its header.
      for (std::size_t i = net_pins_from_; i < pins_.size(); ++i) pins_[i].line = report_net_.line;
      for (std::uint32_t u : net_unknowns_) unknown_[u].line = report_net_.line;
    }
    return more;
  }

  // The number the script must hold when the report's field gives it: the field itself for a
  // wide report's pad name, else the integer it spells. False when the number came from a
  // definition or an answer.
  bool NumberFromReport(std::string_view field, std::string_view wired, bool* same) const {
    // Digits without a leading zero spell themselves.
    std::size_t n = field.size();
    if (n > 0 && n < 10 && (field[0] != '0' || n == 1) &&
        std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      *same = field == wired;
      return true;
    }
    std::int32_t value = 0;
    if (wide_ && IsPadName(field)) {
      *same = field == wired;
    } else if (ParseIntegerField(field, &value)) {
      *same = IntToStr(value).view() == wired;
    } else {
      return false;
    }
    return true;
  }

  // A pin of the report net and the pin the script writes in its place.
  void ComparePin(const ReportPin& pin, std::string_view wired_reference,
                  std::string_view wired_number) {
    const std::string& name = report_net_.name;
    bool same_number = true;
    bool from_report = NumberFromReport(pin.number, wired_number, &same_number);
    if (pin.reference != wired_reference || !same_number) {
      warnings_.Save();
      warnings_.Add(kNetPhase, "changed-pin",
                    "pin " + Pin(pin.reference, pin.number) + " of net " + Shown(name) +
                        " is written as " + Pin(wired_reference, wired_number),
                    {std::string(pin.reference)}, {name}, pin.line);
      return;
    }
    std::int32_t n = 0;
    if (!from_report && ParseIntegerField(wired_number, &n) && n <= 0) {
      warnings_.Save();
      warnings_.Add(kNetPhase, "pin-zero",
                    "pin " + Shown(pin.Name()) + " of " + Shown(wired_reference) + " in net " +
                        Shown(name) + " is numbered " + std::to_string(n) +
                        " by a pin definition or an answer: no pad has that number",
                    {std::string(wired_reference)}, {name}, pin.line);
    }
  }

  // The key of a pin number: up to three bytes stand in it as they are, a longer number by its
  // place in a table of the longer numbers. Equal keys are equal numbers.
  std::uint32_t NumberKey(std::string_view number) {
    if (number.size() <= 3) {
      std::uint32_t key = static_cast<std::uint32_t>(number.size()) << 24;
      for (std::size_t i = 0; i < number.size(); ++i) {
        key |= static_cast<std::uint32_t>(static_cast<unsigned char>(number[i])) << (8 * i);
      }
      return key;
    }
    return 0x80000000u | long_numbers_.Add(number);
  }

  // A pin of script net k, seen at report line line, for the search of shorts and of pins of
  // references that the component list lacks.
  void AddPin(std::uint32_t k, std::string_view reference, std::string_view number,
              std::int32_t line) {
    std::uint32_t id = reference_index_.Find(reference);
    if (id == TextTable::kMissing) {
      std::uint32_t unknown = unknown_refs_.Add(reference);
      if (unknown >= unknown_.size()) unknown_.resize(unknown + 1);
      if (unknown_[unknown].pins++ == 0) {
        unknown_[unknown] = {std::string(number), k, line, 1};
        net_unknowns_.push_back(unknown);
      }
      id = part_refs_.Count() + unknown;
    }
    pins_.push_back({id, NumberKey(number), static_cast<std::uint32_t>(pins_.size()), line});
  }

  // The name of script net k: a signal command not closed, a name that stood before, a name
  // that differs only in case from one that stood before.
  void NetName(bool aligned) {
    const std::string& name = net_.name;
    std::int32_t line = aligned ? report_net_.line : 0;
    if (!net_.closed) {
      warnings_.Add(kNetNamePhase, "script-line",
                    "the signal command of net " + Shown(name) + " at script line " +
                        Number(static_cast<std::size_t>(net_.line)) + " is not closed",
                    {}, {name}, line);
    }
    if (net_.pins == 1) {
      if (single_++ == 0) single_line_ = line;
      if (single_names_.size() < kNamesShown) single_names_.push_back(name);
    }
    std::uint32_t id = net_names_.Add(name);
    net_name_of_.push_back(id);
    if (id >= first_net_.size()) first_net_.resize(id + 1);
    if (first_net_[id].seen) {
      SameName(first_net_[id], aligned, line);
      return;
    }
    std::uint32_t report_name = 0;
    if (aligned && report_net_.name != name) {
      renamed_.push_back(report_net_.name);
      report_name = static_cast<std::uint32_t>(renamed_.size());
    }
    first_net_[id] = {line, report_name, true, aligned, aligned && report_net_.cut};
    std::uint32_t first = upper_nets_.Add(id);
    if (first != id) {
      std::string other(net_names_.Get(first));
      warnings_.Add(kNetNamePhase, "case-net",
                    "nets " + Shown(other) + " and " + Shown(name) +
                        " differ only in case: an editor that ignores case joins them",
                    {}, {other, name}, line);
    }
  }

  // The script net just read has the name of an earlier one, first: the editor makes one net
  // of them.
  void SameName(const FirstNet& first, bool aligned, std::int32_t line) {
    const std::string& name = net_.name;
    std::string first_line = Number(static_cast<std::size_t>(first.report_line));
    if (aligned && first.aligned) {
      const std::string& a = first.report_name == 0 ? name : renamed_[first.report_name - 1];
      const std::string& b = report_net_.name;
      if (a != b) {
        warnings_.Add(kNetNamePhase, "cut-net-name",
                      "nets " + Shown(a) + " and " + Shown(b) + " are both written as " +
                          Shown(name) +
                          " (cut to the script's 255-byte line): the editor makes one net of them",
                      {}, {a, b}, line);
        return;
      }
      if (first.cut || report_net_.cut) {
        warnings_.Add(kNetNamePhase, "cut-net-name",
                      "the names of the nets at report lines " + first_line + " and " +
                          Number(static_cast<std::size_t>(line)) +
                          " are cut to the same text by the report's 255-byte lines: the editor makes one net of them",
                      {}, {name}, line);
        return;
      }
    }
    warnings_.Add(kNetNamePhase, "duplicate-net",
                  "net " + Shown(name) + " stands twice (first at report line " + first_line +
                      "): the editor makes one net of them",
                  {}, {name}, line);
  }

  void SinglePins() {
    if (single_ == 0) return;
    std::string text =
        single_ == 1 ? "1 net has a single pin: " : Number(single_) + " nets have a single pin: ";
    for (std::size_t i = 0; i < single_names_.size(); ++i) {
      if (i > 0) text += ", ";
      text += Shown(single_names_[i]);
    }
    if (single_ > single_names_.size()) text += ", ...";
    warnings_.Add(kSinglePinPhase, "single-pin-nets", text, {}, single_names_, single_line_);
  }

  // The first script part of each reference and the next part of the same one.
  void IndexParts() {
    std::size_t count = parts_.size();
    next_same_.assign(count, kNone);
    std::vector<std::int32_t> last_same;
    for (std::size_t i = 0; i < count; ++i) {
      std::uint32_t ref = part_refs_.Add(PartText(parts_[i].reference));
      if (ref >= part_first_.size()) {
        part_first_.resize(ref + 1, kNone);
        last_same.resize(ref + 1, kNone);
      }
      if (part_first_[ref] == kNone) {
        part_first_[ref] = static_cast<std::int32_t>(i);
      } else {
        next_same_[static_cast<std::size_t>(last_same[ref])] = static_cast<std::int32_t>(i);
      }
      last_same[ref] = static_cast<std::int32_t>(i);
    }
    part_first_.resize(part_refs_.Count(), kNone);
    reference_index_.Build(&part_refs_, part_first_);
  }

  std::int32_t PartLine(std::size_t script_part) const {
    std::int32_t r = matched_[script_part];
    return r == kNone ? 0 : report_->Parts()[static_cast<std::size_t>(r)].line;
  }

  void Parts() {
    const std::vector<ReportPart>& report_parts = report_->Parts();
    std::size_t count = parts_.size();
    // Each part of the report takes the script's first part of its reference not yet taken,
    // preferring one with its form and value.
    matched_.assign(count, kNone);
    for (std::size_t r = 0; r < report_parts.size(); ++r) {
      const ReportPart& part = report_parts[r];
      std::string_view reference = report_->Reference(part);
      std::string_view type = report_->Type(part);
      std::string_view form = report_->Form(part);
      std::uint32_t id = part_refs_.Find(reference);
      std::int32_t taken = kNone;
      if (id != TextTable::kMissing) {
        for (std::int32_t i = part_first_[id]; i != kNone; i = next_same_[static_cast<std::size_t>(i)]) {
          const ScriptPart& written = parts_[static_cast<std::size_t>(i)];
          if (matched_[static_cast<std::size_t>(i)] != kNone) continue;
          if (taken == kNone) taken = i;
          if (PartText(written.form) == form && written.has_value && PartText(written.value) == type) {
            taken = i;
            break;
          }
        }
      }
      if (taken == kNone) {
        warnings_.Add(kPartsPhase, "missing-part",
                      "part " + Shown(reference) + " of the report is not added by the script",
                      {std::string(reference)}, {}, part.line);
        continue;
      }
      matched_[static_cast<std::size_t>(taken)] = static_cast<std::int32_t>(r);
      const ScriptPart& written = parts_[static_cast<std::size_t>(taken)];
      if (!written.has_value) {
        warnings_.Add(kPartsPhase, "changed-part", "the script sets no value for " + Shown(reference),
                      {std::string(reference)}, {}, part.line);
      } else if (PartText(written.form) != form || PartText(written.value) != type) {
        warnings_.Add(kPartsPhase, "changed-part",
                      "the script adds " + Shown(reference) + " as " + Shown(PartText(written.form)) +
                          " " + Shown(PartText(written.value)) + ", the report gives " + Shown(form) +
                          " " + Shown(type),
                      {std::string(reference)}, {}, part.line);
      }
    }
    // The first reference of each upper-cased text; the table's empty text comes first.
    for (std::size_t i = 0; i < count; ++i) {
      const ScriptPart& part = parts_[i];
      std::string_view reference = PartText(part.reference);
      std::uint32_t id = part_refs_.Find(reference);
      if (matched_[i] == kNone) {
        warnings_.Add(kPartsPhase, "extra-part",
                      "the script adds " + Shown(reference) + ", which the report does not list (script line " +
                          Number(static_cast<std::size_t>(part.line)) + ")",
                      {std::string(reference)}, {}, 0);
      }
      if (part_first_[id] != static_cast<std::int32_t>(i)) {
        warnings_.Add(kPartsPhase, "duplicate-reference",
                      Shown(reference) + " is added twice: the editor keeps only one part of that name",
                      {std::string(reference)}, {}, PartLine(i));
      } else {
        std::uint32_t first = upper_refs_.Add(id);
        if (first != id) {
          std::string_view other = part_refs_.Get(first);
          warnings_.Add(kPartsPhase, "case-reference",
                        "references " + Shown(other) + " and " + Shown(reference) +
                            " differ only in case: an editor that ignores case takes them for one part",
                        {std::string(other), std::string(reference)}, {}, PartLine(i));
        }
      }
      if (PartText(part.form).empty()) {
        warnings_.Add(kPartsPhase, "empty-package",
                      Shown(reference) + " has no package: the editor cannot add it",
                      {std::string(reference)}, {}, PartLine(i));
      }
      if (PartText(part.library).empty()) {
        warnings_.Add(kPartsPhase, "empty-library",
                      Shown(reference) + " (package " + Shown(PartText(part.form)) +
                          ") has no library: no Use line selects one for it",
                      {std::string(reference)}, {}, PartLine(i));
      }
    }
  }

  std::string_view ReferenceText(std::uint32_t id) const {
    return id < part_refs_.Count() ? part_refs_.Get(id) : unknown_refs_.Get(id - part_refs_.Count());
  }
  std::string_view NetText(std::uint32_t net) const { return net_names_.Get(net_name_of_[net]); }

  // Pins of a reference the component list lacks, and pins that stand in two nets. The pins are
  // grouped by reference with a counting sort, then each group by number.
  void Pins() {
    for (std::uint32_t u = 0; u < unknown_.size(); ++u) {
      const UnknownReference& unknown = unknown_[u];
      if (unknown.pins == 0) continue;  // the table's empty text, when no pin has it
      std::string_view reference = unknown_refs_.Get(u);
      std::string text = Shown(reference) + " is wired (pin " + Pin(reference, unknown.number) +
                         " in net " + Shown(NetText(unknown.net));
      if (unknown.pins > 1) text += ", " + Number(unknown.pins) + " pins in all";
      text += "), but the component list has no " + Shown(reference);
      std::uint32_t first = upper_refs_.Find(reference);
      if (first != TextTable::kMissing) {
        text += " (it has " + Shown(part_refs_.Get(first)) + ")";
      }
      warnings_.Add(kUnknownReferencePhase, "unknown-reference", text, {std::string(reference)},
                    {std::string(NetText(unknown.net))}, unknown.line);
    }
    // Pins of one reference and number stand together once the pins are sorted by their keys,
    // and in the order written within each group.
    auto key = [](const PinEntry& p) {
      return static_cast<std::uint64_t>(p.reference) << 32 | p.number;
    };
    SortPins();
    // Pins of one number in one net are harmless; in two nets they join them.
    std::vector<ShortPins> shorts;
    for (std::size_t i = 0; i < pins_.size();) {
      std::size_t j = i + 1;
      while (j < pins_.size() && key(pins_[j]) == key(pins_[i])) ++j;
      bool joins = false;
      for (std::size_t p = i + 1; p < j && !joins; ++p) {
        joins = NetOf(pins_[p].pin) != NetOf(pins_[i].pin);
      }
      if (joins) shorts.push_back({pins_[i].reference, pins_[i].number, 0, i, j});
      i = j;
    }
    if (shorts.empty()) return;
    // They are told by reference, then by number in the order in which each number was first
    // written, the empty number first.
    std::vector<std::uint32_t> numbers;
    for (const ShortPins& s : shorts) numbers.push_back(s.number);
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    std::vector<std::uint32_t> first(numbers.size(), 0xFFFFFFFFu);
    for (const PinEntry& p : pins_) {
      auto at = std::lower_bound(numbers.begin(), numbers.end(), p.number);
      if (at == numbers.end() || *at != p.number) continue;
      std::uint32_t& f = first[static_cast<std::size_t>(at - numbers.begin())];
      f = std::min(f, p.number == 0 ? 0u : p.pin + 1);
    }
    for (ShortPins& s : shorts) {
      auto at = std::lower_bound(numbers.begin(), numbers.end(), s.number);
      s.first_written = first[static_cast<std::size_t>(at - numbers.begin())];
    }
    std::sort(shorts.begin(), shorts.end(), [](const ShortPins& a, const ShortPins& b) {
      return a.reference != b.reference ? a.reference < b.reference
                                        : a.first_written < b.first_written;
    });
    for (const ShortPins& s : shorts) Short(&pins_[s.begin], &pins_[s.end]);
  }

  // Sorts pins_ in place by reference (a bucket sort over the counts of pins by reference), then
  // each reference's few pins by number and the order written.
  void SortPins() {
    std::size_t references = part_refs_.Count() + unknown_.size();
    std::vector<std::uint32_t> start(references + 1, 0);
    for (const PinEntry& p : pins_) ++start[p.reference + 1];
    for (std::size_t r = 0; r < references; ++r) start[r + 1] += start[r];
    std::vector<std::uint32_t> next(start.begin(), start.end() - 1);
    for (std::size_t r = 0; r < references; ++r) {
      while (next[r] < start[r + 1]) {
        PinEntry& at = pins_[next[r]];
        if (at.reference == r) {
          ++next[r];
        } else {
          std::swap(at, pins_[next[at.reference]++]);
        }
      }
    }
    auto by_number = [](const PinEntry& a, const PinEntry& b) {
      return a.number != b.number ? a.number < b.number : a.pin < b.pin;
    };
    for (std::size_t r = 0; r < references; ++r) {
      auto begin = pins_.begin() + start[r], end = pins_.begin() + start[r + 1];
      if (end - begin < 2) continue;  // nothing to sort (and no begin + 1 past an empty run)
      if (end - begin > 32) {
        std::sort(begin, end, by_number);
        continue;
      }
      // Most references have a few pins: an insertion sort is quickest for them.
      for (auto i = begin + 1; i < end; ++i) {
        PinEntry pin = *i;
        auto j = i;
        for (; j > begin && by_number(pin, *(j - 1)); --j) *j = *(j - 1);
        *j = pin;
      }
    }
  }

  // The script net of the pin-th pin written.
  std::uint32_t NetOf(std::uint32_t pin) const {
    auto after = std::upper_bound(net_first_pin_.begin(), net_first_pin_.end(), pin);
    return static_cast<std::uint32_t>(after - net_first_pin_.begin() - 1);
  }

  // The text of a pin number from its key.
  std::string_view NumberText(std::uint32_t key) {
    if (key & 0x80000000u) return long_numbers_.Get(key & 0x7FFFFFFFu);
    short_number_.clear();
    for (std::uint32_t i = 0; i < key >> 24; ++i) {
      short_number_ += static_cast<char>((key >> (8 * i)) & 0xFFu);
    }
    return short_number_;
  }

  // The pins [begin, end) of one reference and number, in the order written, in two nets or more.
  void Short(const PinEntry* begin, const PinEntry* end) {
    std::string_view reference = ReferenceText(begin->reference);
    std::vector<std::string> nets;
    for (const PinEntry* p = begin; p != end; ++p) {
      if (p == begin || NetOf(p->pin) != NetOf((p - 1)->pin)) nets.emplace_back(NetText(NetOf(p->pin)));
    }
    std::string text = "pin " + Pin(reference, NumberText(begin->number)) + " stands in nets ";
    for (std::size_t n = 0; n < nets.size(); ++n) {
      if (n > 0) text += n + 1 == nets.size() ? " and " : ", ";
      text += Shown(nets[n]);
    }
    text += ": the editor joins them, a short";
    warnings_.Add(kShortPhase, "short", text, {std::string(reference)}, nets, begin[1].line);
  }

  ReportReader* report_;
  ScriptReader* script_;
  bool wide_;
  Warnings warnings_;
  ScriptCounts counts_;
  ScriptCommand command_;
  std::vector<std::int32_t> unread_lines_;

  Texts part_texts_;
  std::vector<ScriptPart> parts_;
  TextTable libraries_;
  TextTable part_refs_;                   // the script's references
  ReferenceIndex reference_index_;        // of part_refs_
  std::vector<std::int32_t> part_first_;  // by reference: its first part, or kNone
  std::vector<std::int32_t> next_same_;   // by part: the next part of its reference, or kNone
  std::vector<std::int32_t> matched_;     // by part: the report part it is, or kNone
  FoldedIndex upper_refs_{&part_refs_};   // of the script's references

  ReportNet report_net_;
  ScriptNet net_;
  TextTable net_names_;
  std::vector<std::uint32_t> net_name_of_;  // by script net
  std::vector<FirstNet> first_net_;         // by name
  std::vector<std::string> renamed_;        // report names of first nets written otherwise
  FoldedIndex upper_nets_{&net_names_};
  std::size_t single_ = 0;
  std::vector<std::string> single_names_;
  std::int32_t single_line_ = 0;

  TextTable long_numbers_;  // pin numbers longer than a key holds
  std::string short_number_;
  std::size_t net_pins_from_ = 0;           // the first entry in pins_ of the net being read
  std::vector<std::uint32_t> net_unknowns_;  // unknown references first wired in that net
  std::vector<std::uint32_t> net_first_pin_;  // by script net: its first pin
  TextTable unknown_refs_;
  std::vector<UnknownReference> unknown_;
  std::vector<PinEntry> pins_;
};

}  // namespace

bool CheckScript(const std::string& path, ReportLayout layout, ScriptReader* script,
                 std::vector<CheckWarning>* warnings, ScriptCounts* counts) {
  ReportReader report;
  bool wide = layout == ReportLayout::kWide;
  if (!report.Open(path, layout)) return false;
  ScriptCounts held;
  *warnings = Check(&report, script, wide).Run(&held);
  if (counts != nullptr) *counts = held;
  return true;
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
  // The parts come in the order the placement pass wrote them.
  const std::vector<std::int32_t>& order = state.Board.order;
  std::string_view library;
  for (std::int32_t i = 0; i < parts; ++i) {
    std::string_view next = RecordLibrary(state.PartsDb.View(order.empty() ? i : order[i]));
    if (next != library) ++sections.placements;
    library = next;
  }
  sections.placements += 2 * parts;
  sections.pin_lines = state.PinLines;
  return sections;
}

std::vector<CheckWarning> CheckWrittenScript(const ConversionState& state,
                                             const Replacement& written, ScriptCounts* counts) {
  ReportLayout layout = state.Format.wide() ? ReportLayout::kWide : ReportLayout::kNarrow;
  TextReader file;
  if (!file.OpenWritten(written)) return {};
  ScriptReader script(&file, SectionsOf(state));
  std::vector<CheckWarning> warnings;
  ScriptCounts held;
  if (!CheckScript(state.InputFileName, layout, &script, &warnings, &held)) return {};
  if (counts != nullptr) *counts = held;
  return warnings;
}

}  // namespace skelvane
