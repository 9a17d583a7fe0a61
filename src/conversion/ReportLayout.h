// The two column layouts of a report. The narrow one is the classic wire-list layout; the wide
// one is what today's schematic programs write, with a 32-column value, a 15-column designator
// and pads that may have names. The layout is set in the settings or read off the report.
#pragma once

#include <string_view>

#include "support/ShortText.h"

namespace skelvane {

enum class ReportLayout { kAuto, kNarrow, kWide };

// The ReportLayout setting: "Narrow" or "Wide" (any case, blanks around ignored); anything else,
// the empty text included, is kAuto.
ReportLayout ParseReportLayout(std::string_view setting);

// True when line is the wide layout's column-title line, with REFERENCE, PIN # and PIN NAME at
// the wide layout's columns 9, 20 and 28.
bool IsWideTitleLine(std::string_view line);

struct ComponentFields {
  std::string_view type;       // the value
  std::string_view reference;  // the designator
  std::string_view form;       // the package
};

// The fields of a wide component line, each trimmed, not yet cut to the record's widths.
ComponentFields SplitWideComponent(std::string_view line);

struct PinFields {
  std::string_view reference;
  std::string_view number;
  std::string_view name;
};

// The fields of a pin line, each trimmed.
PinFields SplitNarrowPin(std::string_view line);
PinFields SplitWidePin(std::string_view line);

// True when a wide pin number field names a pad (AA24, EP, SH1): letters and digits only, with at
// least one letter. Such a pad goes to the script as it stands.
bool IsPadName(std::string_view number);

}  // namespace skelvane
