// ShortText, the bounded text of every field, line and name, and the pure text functions on it.
// Bytes are characters of code page 1252; nothing here allocates, keeps state or touches a file.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace skelvane {

inline constexpr std::size_t kMaxTextLength = 255;

// A text of 0 to 255 bytes. Every operation that would make it longer keeps the first 255 bytes.
class ShortText {
 public:
  ShortText() = default;
  ShortText(std::string_view text) { Assign(text); }                  // NOLINT: implicit on purpose
  ShortText(const char* text) : ShortText(std::string_view(text)) {}  // NOLINT
  ShortText(const std::string& text) : ShortText(std::string_view(text)) {}  // NOLINT
  ShortText(const ShortText& other) : size_(other.size_) { std::memcpy(data_, other.data_, size_); }
  ShortText& operator=(const ShortText& other) {
    size_ = other.size_;
    std::memmove(data_, other.data_, size_);
    return *this;
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const char* data() const { return data_; }
  char operator[](std::size_t i) const { return data_[i]; }
  std::string_view view() const { return std::string_view(data_, size_); }
  std::string str() const { return std::string(data_, size_); }
  operator std::string_view() const { return view(); }  // NOLINT

  // Replaces the contents by the first 255 bytes of text.
  void Assign(std::string_view text) {
    size_ = static_cast<std::uint8_t>(text.size() < kMaxTextLength ? text.size() : kMaxTextLength);
    if (size_ > 0) std::memmove(data_, text.data(), size_);  // an empty view may have no data
  }
  // Appends as much of text as fits.
  ShortText& operator+=(std::string_view text) {
    std::size_t room = kMaxTextLength - size_;
    std::size_t n = text.size() < room ? text.size() : room;
    if (n > 0) std::memmove(data_ + size_, text.data(), n);
    size_ = static_cast<std::uint8_t>(size_ + n);
    return *this;
  }
  ShortText& operator+=(char c) {
    if (size_ < kMaxTextLength) data_[size_++] = c;
    return *this;
  }
  void Clear() { size_ = 0; }

  friend bool operator==(const ShortText& a, const ShortText& b) { return a.view() == b.view(); }
  friend bool operator==(const ShortText& a, std::string_view b) { return a.view() == b; }

 private:
  std::uint8_t size_ = 0;
  char data_[kMaxTextLength];  // only the first size_ bytes are meaningful
};

inline ShortText operator+(ShortText a, const ShortText& b) { return a += b.view(); }
inline ShortText operator+(ShortText a, std::string_view b) { return a += b; }
inline ShortText operator+(ShortText a, const char* b) { return a += std::string_view(b); }
inline ShortText operator+(ShortText a, char c) { return a += c; }
inline ShortText operator+(std::string_view a, const ShortText& b) {
  return ShortText(a) += b.view();
}
inline ShortText operator+(const char* a, const ShortText& b) { return ShortText(a) += b.view(); }

namespace text_detail {
extern const unsigned char* const kUpperOf;  // the upper case of every byte
}  // namespace text_detail

// Copies text to `to` and returns the end of the copy. An empty view may have no data at all,
// which memcpy must not be given.
inline char* CopyText(char* to, std::string_view text) {
  if (!text.empty()) std::memcpy(to, text.data(), text.size());
  return to + text.size();
}

// The code page 1252 upper case of c; bytes below 0x61 are never changed.
inline char UpCaseChar(char c) {
  return static_cast<char>(text_detail::kUpperOf[static_cast<unsigned char>(c)]);
}
ShortText UpperCase(std::string_view s);

// text with every control byte (0x00 to 0x1F, 0x7F) written as \xHH ("\x1b" for ESC), so that a
// terminal or a window shows it rather than obeys it. Other bytes are kept.
std::string VisibleText(std::string_view text);

// Only the space (0x20) is a blank; tabs and other control characters are kept.
// The views point into s. They are inline and look at eight bytes at a time: the passes trim
// every field of every line, and report fields are padded with many blanks.
namespace text_detail {
inline constexpr std::uint64_t kBlanks = 0x2020202020202020u;
inline constexpr bool kWordwise = std::endian::native == std::endian::little;
inline std::uint64_t Word(const char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, 8);
  return word;
}
}  // namespace text_detail

inline std::string_view TrimLeftView(std::string_view s) {
  std::size_t i = 0;
  if constexpr (text_detail::kWordwise) {
    for (; i + 8 <= s.size(); i += 8) {
      std::uint64_t other = text_detail::Word(s.data() + i) ^ text_detail::kBlanks;
      if (other != 0) return s.substr(i + (std::countr_zero(other) >> 3));
    }
  }
  while (i < s.size() && s[i] == ' ') ++i;
  return s.substr(i);
}
inline std::string_view TrimRightView(std::string_view s) {
  std::size_t n = s.size();
  if constexpr (text_detail::kWordwise) {
    for (; n >= 8; n -= 8) {
      std::uint64_t other = text_detail::Word(s.data() + n - 8) ^ text_detail::kBlanks;
      if (other != 0) return s.substr(0, n - (std::countl_zero(other) >> 3));
    }
  }
  while (n > 0 && s[n - 1] == ' ') --n;
  return s.substr(0, n);
}
inline std::string_view TrimView(std::string_view s) { return TrimRightView(TrimLeftView(s)); }
inline ShortText TrimLeft(std::string_view s) { return TrimLeftView(s); }
inline ShortText TrimRight(std::string_view s) { return TrimRightView(s); }
inline ShortText Trim(std::string_view s) { return TrimView(s); }

// s padded with blanks to width w, or its first w characters when it is not shorter.
ShortText PadRight(std::string_view s, int w);

// The characters from 1-based column `first`, at most `width` of them; empty past the end.
inline std::string_view Columns(std::string_view s, std::size_t first, std::size_t width) {
  if (first == 0 || first > s.size()) return {};
  return s.substr(first - 1, width);
}

// s with every occurrence of find replaced by repl, scanning left to right and never searching
// inserted text again; s unchanged when s or find is empty.
ShortText ReplaceAll(std::string_view s, std::string_view find, std::string_view repl);

ShortText IntToStr(std::int32_t n);

// The real number that s spells after its leading blanks: an optional sign, digits, an optional
// fraction and an optional exponent. Anything else, or the empty text, gives 0.
double StrToReal(std::string_view s);

// A numeric setting: StrToReal of the trimmed text, truncated toward zero and held to the signed
// 32-bit range.
std::int32_t RealSettingToInt(std::string_view s);

// The integer-field rule: after any leading blanks, an optional sign and then decimal digits or
// "$" and hexadecimal digits, nothing else, within the signed 32-bit range.
// Returns false (and leaves *value alone) when text is no such number.
[[nodiscard]] bool ParseIntegerField(std::string_view text, std::int32_t* value);

}  // namespace skelvane
