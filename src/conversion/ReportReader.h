// The report reader: the one place that knows how a netlist report is read. It finds the
// component list and the wire section, chooses the layout, splits the component lines and the
// pin lines through it (ReportFormat.h), reads the net headers and their names, and tells a
// wide pin that lists its pads whole. A run reads its report once, from the top: the component
// list is kept while the layout is told from the wire section's first line, and the wire pass
// reads on from there. A run that lays out or measures its board (PlaceBoard) reads the wire
// section once more, with a reader of its own, for the nets by part.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/ReportFormat.h"

namespace skelvane {

class TextReader;

// A line of the component list.
struct ReportComponent {
  ComponentFields fields;
  std::int32_t line = 0;  // from 1
  // The reference was found at the end of a line whose value runs into it, as the longest of
  // the wire list's references that the line ends with; the type is what stands before it.
  bool from_wire_list = false;
  std::string_view text;  // the line without its trailing blanks, for a warning
};

// A line of the wire section that is not blank: a net header, or a pin line after one.
struct WireLine {
  enum Kind { kNet, kPin } kind = kNet;
  std::int32_t line = 0;  // from 1
  // kNet: the net's name (the text after the header's first "]"; for a bare header the text
  // inside its brackets); empty for a net without any name. cut: the header filled 255 bytes,
  // so the name may have been longer.
  std::string_view name;
  bool cut = false;
  // kPin: the fields of the pin line, and whether its number field lists its pads whole (a wide
  // report's "2,74"): then each pad is a pin of its own.
  PinFields pin;
  bool pad_list = false;
  // The reference of the line of the wire section kAhead lines after this one, which the reader
  // has read already: a pass can have what it will look up fetched while it handles the lines
  // before it. Empty when that line is no pin line, or past the end.
  static constexpr int kAhead = 4;
  std::string_view ahead;
};

class NetlistReader {
 public:
  // Reads file from its first line through the component list, which it keeps, on to the first
  // line of the wire section that is not blank, and chooses the layout: the setting's, or under
  // kAuto the wide one when that line is the wide layout's column-title line. A component line
  // whose value runs into its designator is matched against the wire list's references, read
  // ahead for it; a wire marker before the component list opens the wire section there. In
  // those two cases the reader then goes back to where the wire pass reads on, and a part of the
  // report is read twice.
  void Begin(TextReader* file, ReportLayout setting);
  // As Begin, for a reader of the wire section alone: the component lines are neither split nor
  // kept (Components() is empty).
  void BeginWires(TextReader* file, ReportLayout setting);

  const ReportFormat& Format() const { return format_; }

  // The name of the net a header line opens; close is the position of its first "]".
  static std::string_view NetName(std::string_view header, std::size_t close);

  // The component lines, in report order; valid until EndComponents.
  const std::vector<ReportComponent>& Components() const { return components_; }
  // Lets go of the component lines.
  void EndComponents();

  // The next line of the wire section that is not blank, pins before the first header skipped;
  // null at the end of the report. It and its views are valid until the next call. The
  // WireLine::kAhead lines after it are read already (WireLine::ahead).
  const WireLine* NextWireLine();
  // Also the next line of the wire section, read without a line ahead, and a pin line gives its
  // reference alone (its number and name empty, never a pad list): for a reader of the nets'
  // parts, not of their pins. A reader uses one of the two.
  [[nodiscard]] bool NextWireReference(WireLine* line);

 private:
  // Reads the next line of the wire section that is not blank into *line; false at the end.
  // whole_pins: a pin line is split whole, else into its reference alone. copy: where the line is
  // copied first, when its views must outlast the next line read (kMaxTextLength bytes), or null.
  bool NextLine(WireLine* line, bool whole_pins, char* copy);
  void Begin(TextReader* file, ReportLayout setting, bool keep_components);
  // Reads the next line of the file, counting it; false at the end.
  bool ReadLine(std::string_view* line);
  // The references of the wire list's pin lines, read from here to the end; the reader is then
  // back where it was.
  std::vector<std::string> ReadWireReferences();
  // Reads a line whose designator is not cleanly placed once more, against those references.
  void MatchWireReferences(const std::vector<std::string>& references);
  // Reads the report again from its first line up to and including line number line.
  void ReadTo(std::int32_t line);
  // A line of the wire section read ahead: its text copied, as the file's buffer moves on, and
  // the line's views into that copy.
  struct AheadLine {
    char text[kMaxTextLength];
    WireLine line;
    bool read = false;  // false past the end
  };
  // The line given last and the lines read after it, in turn.
  static constexpr int kRing = WireLine::kAhead + 1;
  // Of the ring, the line steps after line i (steps < kRing).
  static int Following(int i, int steps) { return i + steps < kRing ? i + steps : i + steps - kRing; }

  TextReader* file_ = nullptr;
  ReportFormat format_;
  std::int32_t lines_ = 0;  // the lines read
  std::string kept_;        // the component lines, one after another
  std::vector<ReportComponent> components_;
  // The wire section's first line that is not blank, read for the layout and not yet given.
  std::string pending_;
  std::int32_t pending_line_ = 0;
  bool has_pending_ = false;
  bool in_wires_ = false;  // the wire marker has been read
  bool has_net_ = false;   // a net header has been read
  // kRing lines, on the heap, so that the views of a line read ahead stay valid when the reader
  // is moved.
  std::unique_ptr<AheadLine[]> ahead_;
  int given_ = 0;  // of ahead_, the line given last; the next ones follow it
};

}  // namespace skelvane
