#include "conversion/ReportFormat.h"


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

// A narrow component line, trimmed, holds the type in columns 1-30, the reference in 31-40 and
// the form from 41 on (the part record cuts it to its width).
constexpr std::size_t kNarrowTypeWidth = 30, kNarrowReference = 31, kNarrowReferenceWidth = 10;
constexpr std::size_t kNarrowForm = 41;

// A wide component line is the value padded to 32, the designator padded to 15, the package.
constexpr std::size_t kWideValueWidth = 32;
constexpr std::size_t kWideDesignatorWidth = 15;

// A narrow pin line, trimmed on the left, is the reference padded to 16, the pin number padded to
// 8 and the pin name padded to 16.
constexpr std::size_t kNarrowPinReferenceWidth = 16, kNarrowPinNumber = 17;
constexpr std::size_t kNarrowPinNumberWidth = 8, kNarrowPinName = 25, kNarrowPinNameWidth = 16;

std::string_view NarrowPinReference(std::string_view trimmed_left) {
  return TrimView(Columns(trimmed_left, 1, kNarrowPinReferenceWidth));
}

// A wide pin line is 8 blanks, the designator padded to 11, the pin number cut to 7 and padded
// to 8, the pin name cut or padded to 15, the pin type padded to 12 and the part value.
constexpr std::size_t kWidePinReference = 9, kWidePinReferenceWidth = kWidePinReferenceField;
constexpr std::size_t kWidePinNumber = 20, kWidePinNumberWidth = 8;
constexpr std::size_t kWidePinName = 28, kWidePinNameWidth = 15;

}  // namespace

bool IsMarker(std::string_view trimmed, std::string_view marker) {
  if (trimmed.size() != marker.size()) return false;
  for (std::size_t i = 0; i < marker.size(); ++i) {
    if (UpCaseChar(trimmed[i]) != marker[i]) return false;
  }
  return true;
}

ReportLayout ParseReportLayout(std::string_view setting) {
  std::string_view value = TrimView(setting);
  if (EqualsUpper(value, "NARROW")) return ReportLayout::kNarrow;
  if (EqualsUpper(value, "WIDE")) return ReportLayout::kWide;
  return ReportLayout::kAuto;
}

bool ReportFormat::IsTitleLine(std::string_view line) {
  return EqualsUpper(Columns(line, kWidePinReference, 9), "REFERENCE") &&
         EqualsUpper(Columns(line, kWidePinNumber, 5), "PIN #") &&
         EqualsUpper(Columns(line, kWidePinName, 8), "PIN NAME");
}

ComponentFields SplitWideComponent(std::string_view line) {
  // The line is not trimmed first: a part without a value starts with 32 blanks.
  std::string_view t = TrimRightView(line);
  constexpr std::size_t kDesignator = kWideValueWidth;                      // index of column 33
  constexpr std::size_t kPackage = kWideValueWidth + kWideDesignatorWidth;  // index of column 48
  // A value of up to 31 characters leaves column 32 blank; the designator then starts at column
  // 33 and the package, which may hold blanks (SOIC 8), at column 48 - unless nothing stands
  // there although the line goes on, which means the value was longer after all.
  bool short_value = t.size() <= kWideValueWidth || t[kWideValueWidth - 1] == ' ';
  bool package_in_place = t.size() <= kPackage || (t[kPackage - 1] == ' ' && t[kPackage] != ' ');
  if (short_value && package_in_place) {
    return {TrimView(Columns(t, 1, kWideValueWidth)),
            TrimView(Columns(t, kDesignator + 1, kWideDesignatorWidth)),
            TrimView(Columns(t, kPackage + 1, kMaxTextLength))};
  }
  // A longer value runs straight into the designator (which may hold a blank, TARGET SW), and
  // the designator is still padded to 15, so the package starts 15 columns after it. Of the
  // places where that fits, the last is taken: a long value may hold blanks of its own.
  for (std::size_t p = t.size() - 1; p >= kPackage; --p) {
    if (t[p] == ' ' || t[p - 1] != ' ') continue;
    std::size_t d = p - kWideDesignatorWidth;
    if (t[d] == ' ' || (d > kDesignator && t[d - 1] == ' ')) continue;
    return {TrimView(t.substr(0, d)), TrimView(t.substr(d, kWideDesignatorWidth)), t.substr(p)};
  }
  // No package follows: the designator is the last word, though the value may run into it.
  std::size_t last_blank = t.rfind(' ');
  std::size_t start = last_blank == std::string_view::npos ? 0 : last_blank + 1;
  return {TrimView(t.substr(0, start)), t.substr(start), {}, false};
}

PinFields SplitNarrowPin(std::string_view line) {
  std::string_view p = TrimLeftView(line);
  return {NarrowPinReference(p), TrimView(Columns(p, kNarrowPinNumber, kNarrowPinNumberWidth)),
          TrimView(Columns(p, kNarrowPinName, kNarrowPinNameWidth))};
}

namespace {

std::string_view WidePinReference(std::string_view line) {
  return TrimView(Columns(line, kWidePinReference, kWidePinReferenceWidth));
}

}  // namespace

PinFields SplitWidePin(std::string_view line) {
  // Fixed columns from the start of the line: a designator may hold a blank, and a pin name cut
  // at 15 touches the pin type.
  return {WidePinReference(line),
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

ComponentFields ReportFormat::SplitComponent(std::string_view line) const {
  if (wide_) return SplitWideComponent(line);
  std::string_view t = TrimView(line);
  return {t.substr(0, kNarrowTypeWidth), Columns(t, kNarrowReference, kNarrowReferenceWidth),
          Columns(t, kNarrowForm, kMaxTextLength)};
}

PinFields ReportFormat::SplitPin(std::string_view line) const {
  return wide_ ? SplitWidePin(line) : SplitNarrowPin(line);
}

std::string_view ReportFormat::PinReference(std::string_view line) const {
  return wide_ ? WidePinReference(line) : NarrowPinReference(TrimLeftView(line));
}

bool IsWrittenPad(std::string_view number) {
  if (number.empty()) return false;
  for (char c : number) {
    if (!IsLetter(c) && !IsDigit(c)) return false;
  }
  return true;
}


}  // namespace skelvane
