// The report's two column layouts and what its sections are recognised by. The narrow layout has
// fixed widths; the wide one is what today's schematic programs write, with a 32-column value, a
// 15-column designator and pads that are names. The report reader (ReportReader.h) chooses the
// ReportFormat once, from the ReportLayout setting or from the report itself, and splits every
// line of the report through it. A new layout is a change here and in the reader's detection.
#pragma once

#include <string_view>

#include "support/ShortText.h"

namespace skelvane {

inline constexpr std::string_view kComponentMarker = "<<< COMPONENT LIST >>>";
inline constexpr std::string_view kWireMarker = "<<< WIRE LIST >>>";

// True when the trimmed text, upper-cased, is the marker.
bool IsMarker(std::string_view trimmed, std::string_view marker);

// A wide pin line keeps at most 11 characters of a designator and 7 of the pin number field.
inline constexpr std::size_t kWidePinReferenceField = 11;
inline constexpr std::size_t kWidePinNumberField = 7;

enum class ReportLayout { kAuto, kNarrow, kWide };

// The ReportLayout setting: "Narrow" or "Wide" (any case, blanks around ignored); anything else,
// the empty text included, is kAuto.
ReportLayout ParseReportLayout(std::string_view setting);

struct PinFields {
  std::string_view reference;
  std::string_view number;
  std::string_view name;
};

// Letters and digits only, not empty: a wide report's pad as it is written.
bool IsWrittenPad(std::string_view number);

// The fields of a component line. A narrow line gives its columns as they stand, inner blanks
// and all (the form from column 41 to the end); a wide line gives its fields trimmed.
struct ComponentFields {
  std::string_view type;       // the value
  std::string_view reference;  // the designator
  std::string_view form;       // the package
  // False when the line gave no clean place for the designator: a wide line whose value runs
  // into it and that has no package, so that the designator was taken as the last word.
  bool clean = true;
};

// The columns of one report layout.
class ReportFormat {
 public:
  ReportFormat() = default;  // narrow
  explicit ReportFormat(bool wide) : wide_(wide) {}

  bool wide() const { return wide_; }

  // The fields of a component line.
  ComponentFields SplitComponent(std::string_view line) const;
  // The fields of a pin line, each trimmed.
  PinFields SplitPin(std::string_view line) const;
  // The reference of a pin line alone, as SplitPin gives it.
  std::string_view PinReference(std::string_view line) const;
  // True when a pin number field names a pad that goes to the script as it stands: only in a wide
  // report, where a pad is a name, a field of letters and digits (AA24, EP, SH1, 01).
  bool StandsAsPad(std::string_view number) const { return wide_ && IsWrittenPad(number); }

  // True when line is the wide layout's column-title line, with REFERENCE, PIN # and PIN NAME at
  // the wide layout's columns 9, 20 and 28: the first line after the wire marker that is not
  // blank tells a wide report by it.
  static bool IsTitleLine(std::string_view line);

 private:
  bool wide_ = false;
};

// The pieces of the two layouts, for ReportFormat and its tests.
// The fields of a wide component line, each trimmed, not yet cut to the record's widths.
ComponentFields SplitWideComponent(std::string_view line);
PinFields SplitNarrowPin(std::string_view line);
PinFields SplitWidePin(std::string_view line);
// Letters and digits only, with at least one letter.
bool IsPadName(std::string_view number);


}  // namespace skelvane
