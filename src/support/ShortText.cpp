#include "support/ShortText.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace skelvane {

namespace {

// Upper case of code page 1252 for the bytes 0x61 to 0xFF. Letters a-z, the caron and ligature
// pairs (0x9A, 0x9C), the accented letters 0xE0-0xFE except the division sign 0xF7, and y with
// diaeresis (0xFF -> 0x9F); every other byte maps to itself. 0xDF (sharp s) has no single-byte
// upper case and stays.
constexpr unsigned char UpperOf(unsigned char c) {
  if (c >= 0x61 && c <= 0x7A) return static_cast<unsigned char>(c - 0x20);
  if (c == 0x9A || c == 0x9C) return static_cast<unsigned char>(c - 0x10);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 0x20);
  if (c == 0xFF) return 0x9F;
  return c;
}

struct UpperTable {
  unsigned char map[256];
  constexpr UpperTable() : map() {
    for (int i = 0; i < 256; ++i) map[i] = UpperOf(static_cast<unsigned char>(i));
  }
};

constexpr UpperTable kUpper;

}  // namespace

namespace text_detail {
const unsigned char* const kUpperOf = kUpper.map;
}  // namespace text_detail

ShortText UpperCase(std::string_view s) {
  char buffer[kMaxTextLength];
  std::size_t n = s.size() < kMaxTextLength ? s.size() : kMaxTextLength;
  for (std::size_t i = 0; i < n; ++i) buffer[i] = UpCaseChar(s[i]);
  return ShortText(std::string_view(buffer, n));
}

ShortText PadRight(std::string_view s, int w) {
  if (w < 0) w = 0;
  if (w > static_cast<int>(kMaxTextLength)) w = static_cast<int>(kMaxTextLength);
  std::size_t width = static_cast<std::size_t>(w);
  if (s.size() >= width) return ShortText(s.substr(0, width));
  ShortText result(s);
  while (result.size() < width) result += ' ';
  return result;
}

ShortText ReplaceAll(std::string_view s, std::string_view find, std::string_view repl) {
  if (s.empty() || find.empty()) return ShortText(s);
  ShortText result;
  std::size_t i = 0;
  // The text between two occurrences is copied whole; the result is cut where it fills up.
  while (i < s.size() && result.size() < kMaxTextLength) {
    std::size_t at = s.find(find, i);
    if (at == std::string_view::npos) {
      result += s.substr(i);
      break;
    }
    result += s.substr(i, at - i);
    result += repl;
    i = at + find.size();
  }
  return result;
}

ShortText IntToStr(std::int32_t n) {
  char buffer[16];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, n);
  (void)ec;  // 16 bytes always hold a 32-bit integer
  return ShortText(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
}

double StrToReal(std::string_view s) {
  s = TrimLeftView(s);
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  auto digits = [&s](std::size_t at) {
    std::size_t n = 0;
    while (at + n < s.size() && s[at + n] >= '0' && s[at + n] <= '9') ++n;
    return n;
  };
  std::size_t start = i;
  std::size_t n = digits(i);
  if (n == 0) return 0;
  i += n;
  if (i < s.size() && s[i] == '.') {
    n = digits(i + 1);
    if (n == 0) return 0;
    i += 1 + n;
  }
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t at = i + 1;
    if (at < s.size() && (s[at] == '+' || s[at] == '-')) ++at;
    n = digits(at);
    if (n == 0) return 0;
    i = at + n;
  }
  if (i != s.size()) return 0;
  // from_chars takes no leading "+" and reads the C locale's number form whatever the locale.
  std::string_view number = s.substr(start);
  if (!number.empty() && number[0] == '+') number.remove_prefix(1);
  double value = 0;
  auto result = std::from_chars(number.data(), number.data() + number.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    // Too large gives infinity, too small gives zero, as the number's own magnitude says.
    std::size_t e = number.find_first_of("eE");
    bool tiny = e != std::string_view::npos && number.find('-', e) != std::string_view::npos;
    value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
  }
  return negative ? -value : value;
}

std::int32_t RealSettingToInt(std::string_view s) {
  double value = std::trunc(StrToReal(TrimView(s)));
  if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

bool ParseIntegerField(std::string_view text, std::int32_t* value) {
  text = TrimLeftView(text);
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  if (i == text.size()) return false;
  // Accumulate the magnitude in 64 bits and stop as soon as it leaves the 32-bit range.
  constexpr std::int64_t kLimit = 2147483648LL;
  std::int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return false;
    }
    magnitude = magnitude * base + digit;
    if (magnitude > kLimit) return false;
  }
  if (!negative && magnitude == kLimit) return false;
  *value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
  return true;
}

std::string VisibleText(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (char c : text) {
    unsigned char b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b != 0x7F) {
      shown += c;
      continue;
    }
    constexpr char kHex[] = "0123456789abcdef";
    shown += "\\x";
    shown += kHex[b >> 4];
    shown += kHex[b & 0xF];
  }
  return shown;
}

}  // namespace skelvane
