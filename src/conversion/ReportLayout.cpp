#include "conversion/ReportLayout.h"

namespace skelvane {

namespace {

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool EqualsUpper(std::string_view text, std::string_view upper) {
  if (text.size() != upper.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (UpCaseChar(text[i]) != upper[i]) return false;
  }
  return true;
}

// A wide component line is the value padded to 32, the designator padded to 15, the package.
constexpr std::size_t kWideValueWidth = 32;
constexpr std::size_t kWideDesignatorWidth = 15;

// A wide pin line is 8 blanks, the designator padded to 11, the pin number cut to 7 and padded
// to 8, the pin name cut or padded to 15, the pin type padded to 12 and the part value.
constexpr std::size_t kWidePinReference = 9, kWidePinReferenceWidth = 11;
constexpr std::size_t kWidePinNumber = 20, kWidePinNumberWidth = 8;
constexpr std::size_t kWidePinName = 28, kWidePinNameWidth = 15;

}  // namespace

ReportLayout ParseReportLayout(std::string_view setting) {
  std::string_view value = TrimView(setting);
  if (EqualsUpper(value, "NARROW")) return ReportLayout::kNarrow;
  if (EqualsUpper(value, "WIDE")) return ReportLayout::kWide;
  return ReportLayout::kAuto;
}

bool IsWideTitleLine(std::string_view line) {
  return EqualsUpper(Columns(line, kWidePinReference, 9), "REFERENCE") &&
         EqualsUpper(Columns(line, kWidePinNumber, 5), "PIN #") &&
         EqualsUpper(Columns(line, kWidePinName, 8), "PIN NAME");
}

ComponentFields SplitWideComponent(std::string_view line) {
  // The line is not trimmed first: a part without a value starts with 32 blanks.
  std::string_view t = TrimRightView(line);
  if (t.size() < kWideValueWidth || t[kWideValueWidth - 1] == ' ') {
    // The value left its last column blank, so the designator starts at column 33.
    return {TrimView(Columns(t, 1, kWideValueWidth)),
            TrimView(Columns(t, kWideValueWidth + 1, kWideDesignatorWidth)),
            TrimView(Columns(t, kWideValueWidth + kWideDesignatorWidth + 1, kMaxTextLength))};
  }
  // A value of 32 characters or more runs straight into the designator, which may itself hold
  // a blank (TARGET SW). The designator is still padded to 15, so the package, the last word of
  // the line, starts 15 columns after the designator's start.
  std::size_t last_blank = t.rfind(' ');
  if (last_blank != std::string_view::npos && last_blank + 1 >= kWideValueWidth + kWideDesignatorWidth) {
    std::size_t package = last_blank + 1;
    std::size_t designator = package - kWideDesignatorWidth;
    return {TrimView(t.substr(0, designator)),
            TrimView(t.substr(designator, kWideDesignatorWidth)), t.substr(package)};
  }
  // No package follows: the designator is the last word.
  std::size_t start = last_blank == std::string_view::npos ? 0 : last_blank + 1;
  return {TrimView(t.substr(0, start)), t.substr(start), {}};
}

PinFields SplitNarrowPin(std::string_view line) {
  std::string_view p = TrimLeftView(line);
  return {TrimView(Columns(p, 1, 16)), TrimView(Columns(p, 17, 8)), TrimView(Columns(p, 25, 16))};
}

PinFields SplitWidePin(std::string_view line) {
  // Fixed columns from the start of the line: a designator may hold a blank, and a pin name cut
  // at 15 touches the pin type.
  return {TrimView(Columns(line, kWidePinReference, kWidePinReferenceWidth)),
          TrimView(Columns(line, kWidePinNumber, kWidePinNumberWidth)),
          TrimView(Columns(line, kWidePinName, kWidePinNameWidth))};
}

bool IsPadName(std::string_view number) {
  bool letter = false;
  for (char c : number) {
    if (IsLetter(c)) {
      letter = true;
    } else if (!IsDigit(c)) {
      return false;
    }
  }
  return letter;
}

}  // namespace skelvane
