#include "conversion/ReportReader.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "conversion/PadLists.h"
#include "support/LineReader.h"

namespace skelvane {

namespace {

bool IsBlank(std::string_view line) { return TrimLeftView(line).empty(); }

// The position of the "]" of a header line (one that does not start with a blank), or npos for
// any other line.
std::size_t HeaderClose(std::string_view line) {
  return line[0] == ' ' ? std::string_view::npos : line.find(']');
}

}  // namespace

std::string_view NetlistReader::NetName(std::string_view header, std::size_t close) {
  std::string_view name = TrimView(header.substr(close + 1));
  if (!name.empty()) return name;
  // A bare header such as "[00007]" is named by the text inside its brackets, so that its pins
  // are not lost.
  std::string_view inside = header.substr(0, close);
  if (!inside.empty() && inside[0] == '[') inside.remove_prefix(1);
  return TrimView(inside);
}

bool NetlistReader::ReadLine(std::string_view* line) {
  if (!file_->ReadLine(line)) return false;
  ++lines_;
  return true;
}

void NetlistReader::Begin(TextReader* file, ReportLayout setting) { Begin(file, setting, true); }

void NetlistReader::BeginWires(TextReader* file, ReportLayout setting) {
  Begin(file, setting, false);
}

void NetlistReader::Begin(TextReader* file, ReportLayout setting, bool keep_components) {
  *this = NetlistReader();
  file_ = file;
  struct Kept {
    std::size_t start, size;
    std::int32_t line;
  };
  std::vector<Kept> kept;
  bool any_component = false;
  // The wire section follows the first wire marker of the report. The component list ends at a
  // blank line or at the wire marker; the line that tells the layout is the first line that is
  // not blank after a wire marker that follows the component list.
  std::int32_t component_marker = 0;
  std::int32_t wire_marker = 0;
  enum { kBefore, kInside, kAfter, kInWires } at = kBefore;
  bool title_read = false;
  std::string_view line;
  while (!title_read && ReadLine(&line)) {
    std::string_view t = TrimView(line);
    if (at == kInWires) {
      title_read = !t.empty();
      continue;
    }
    bool wire_marker_here = IsMarker(t, kWireMarker);
    if (wire_marker_here && wire_marker == 0) wire_marker = lines_;
    if (at == kBefore) {
      if (IsMarker(t, kComponentMarker)) {
        at = kInside;
        component_marker = lines_;
      }
    } else if (at == kInside && !t.empty() && !wire_marker_here) {
      any_component = true;
      if (keep_components) {
        std::string_view right = TrimRightView(line);
        kept.push_back({kept_.size(), right.size(), lines_});
        kept_.append(right);
      }
    } else if (wire_marker_here) {
      at = kInWires;
    } else if (t.empty()) {
      at = kAfter;
    }
  }
  if (title_read) {
    pending_.assign(line);
    pending_line_ = lines_;
  }
  format_ = ReportFormat(
      setting == ReportLayout::kWide ||
      (setting == ReportLayout::kAuto && title_read && ReportFormat::IsTitleLine(pending_)));
  components_.reserve(kept.size());
  bool any_unclean = false;
  for (const Kept& k : kept) {
    std::string_view text(kept_.data() + k.start, k.size);
    components_.push_back({format_.SplitComponent(text), k.line, false, text});
    any_unclean = any_unclean || !components_.back().fields.clean;
  }
  in_wires_ = wire_marker != 0;
  // A wire marker before the component list opens the wire section there: the wire pass reads
  // on from that marker.
  bool early = wire_marker != 0 && (component_marker == 0 || wire_marker < component_marker);
  has_pending_ = title_read && !early;
  std::int32_t resume = early ? wire_marker : lines_;
  // Without a component the wire section is never read.
  if (!any_component) return;
  if (any_unclean) MatchWireReferences(ReadWireReferences());
  if (any_unclean || early) ReadTo(resume);
}

void NetlistReader::ReadTo(std::int32_t line) {
  file_->Rewind();
  lines_ = 0;
  std::string_view skipped;
  while (lines_ < line && ReadLine(&skipped)) {
  }
}

std::vector<std::string> NetlistReader::ReadWireReferences() {
  std::unordered_set<std::string> seen;
  std::vector<std::string> references;
  bool net = false;
  std::string_view line;
  while (in_wires_ && ReadLine(&line)) {
    if (IsBlank(line)) continue;
    if (HeaderClose(line) != std::string_view::npos) {
      net = true;
      continue;
    }
    std::string_view reference = format_.SplitPin(line).reference;
    if (net && !reference.empty() && seen.insert(std::string(reference)).second) {
      references.emplace_back(reference);
    }
  }
  return references;
}

void NetlistReader::MatchWireReferences(const std::vector<std::string>& references) {
  std::unordered_set<std::string_view> known(references.begin(), references.end());
  for (ReportComponent& component : components_) {
    if (component.fields.clean) continue;
    // The longest reference that the line ends with: the shortest tail first would take the
    // "1" of "R11".
    std::string_view text = component.text;
    std::size_t longest = std::min(text.size(), kWidePinReferenceField);
    for (std::size_t size = longest; size > 0; --size) {
      std::string_view tail = text.substr(text.size() - size);
      if (known.count(tail) == 0) continue;
      component.fields = {TrimView(text.substr(0, text.size() - size)), tail, {}, false};
      component.from_wire_list = true;
      break;
    }
  }
}

void NetlistReader::EndComponents() {
  // Let go of the room too, which an assignment of nothing would keep.
  std::vector<ReportComponent>().swap(components_);
  std::string().swap(kept_);
}

inline bool NetlistReader::NextLine(WireLine* out, bool whole_pins, char* copy) {
  std::string_view line;
  for (;;) {
    std::int32_t number = 0;
    if (has_pending_) {
      has_pending_ = false;
      line = pending_;
      number = pending_line_;
    } else if (in_wires_ && ReadLine(&line)) {
      number = lines_;
    } else {
      return false;
    }
    if (IsBlank(line)) continue;
    std::size_t close = HeaderClose(line);
    if (close == std::string_view::npos && !has_net_) continue;
    if (copy != nullptr) {
      // A line holds at most kMaxTextLength bytes.
      std::size_t size = std::min(line.size(), kMaxTextLength);
      std::memcpy(copy, line.data(), size);
      line = std::string_view(copy, size);
    }
    out->line = number;
    if (close != std::string_view::npos) {
      has_net_ = true;
      out->kind = WireLine::kNet;
      out->name = NetName(line, close);
      out->cut = line.size() >= kMaxTextLength;
      return true;
    }
    out->kind = WireLine::kPin;
    if (whole_pins) {
      out->pin = format_.SplitPin(line);
      out->pad_list = format_.wide() && IsWholePadList(out->pin.number);
    } else {
      out->pin = {format_.PinReference(line), {}, {}};
      out->pad_list = false;
    }
    return true;
  }
}

bool NetlistReader::NextWireReference(WireLine* out) { return NextLine(out, false, nullptr); }

const WireLine* NetlistReader::NextWireLine() {
  if (ahead_ == nullptr) {
    // The first call reads the line it gives and the lines after it.
    ahead_.reset(new AheadLine[kRing]);
    bool read = true;
    for (int k = 0; k < kRing; ++k) {
      AheadLine& ahead = ahead_[k];
      read = read && NextLine(&ahead.line, true, ahead.text);
      ahead.read = read;
    }
    given_ = 0;
  } else {
    // The line given last makes room for the line after the last one read.
    AheadLine& free = ahead_[given_];
    free.read = ahead_[Following(given_, kRing - 1)].read && NextLine(&free.line, true, free.text);
    given_ = Following(given_, 1);
  }
  AheadLine& given = ahead_[given_];
  if (!given.read) return nullptr;
  const AheadLine& last = ahead_[Following(given_, kRing - 1)];
  given.line.ahead =
      last.read && last.line.kind == WireLine::kPin ? last.line.pin.reference : std::string_view();
  return &given.line;
}

}  // namespace skelvane
