// What the report's two sections are recognised by, and the quoting of report text that reaches
// a command of the script.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "support/ShortText.h"

namespace skelvane {

inline constexpr std::string_view kComponentMarker = "<<< COMPONENT LIST >>>";
inline constexpr std::string_view kWireMarker = "<<< WIRE LIST >>>";

// True when the trimmed text, upper-cased, is the marker.
bool IsMarker(std::string_view trimmed, std::string_view marker);

// A field that stands unquoted in a command, such as the form of an add line. Text that holds an
// apostrophe or a semicolon (or, when blanks_count, a blank) could end the command and start
// another in the layout editor, so it is written inside apostrophes with every apostrophe doubled.
// Other text is written as it stands.
ShortText UnquotedField(std::string_view text, bool blanks_count);

// A field that stands inside apostrophes: every apostrophe doubled.
ShortText DoubleApostrophes(std::string_view text);
// Appends text to line with every apostrophe doubled, as far as it fits.
void AppendDoubled(ShortText& line, std::string_view text);

// prefix + "'" + field with doubled apostrophes + "'". When that would pass 255 bytes the field is
// cut, never inside a doubled apostrophe, so that the closing apostrophe is always written.
ShortText QuotedLine(std::string_view prefix, std::string_view field);

// A line made of pieces, for the lines a pass writes for every component or pin of a big board:
// a piece is copied without the cut that every append to a ShortText makes, into room for far
// more than any such line, and Text() gives what a ShortText would hold, the first 255 bytes.
// Pieces past the room are dropped.
class LineMaker {
 public:
  void Add(std::string_view piece) {
    std::size_t n = piece.size() < kRoom - size_ ? piece.size() : kRoom - size_;
    if (n > 0) std::memcpy(text_ + size_, piece.data(), n);
    size_ += n;
  }
  void Add(char c) {
    if (size_ < kRoom) text_[size_++] = c;
  }
  // The piece with every apostrophe doubled.
  void AddDoubled(std::string_view piece) {
    for (std::size_t apostrophe; (apostrophe = piece.find('\'')) != std::string_view::npos;) {
      Add(piece.substr(0, apostrophe + 1));
      Add('\'');
      piece.remove_prefix(apostrophe + 1);
    }
    Add(piece);
  }
  // The piece as UnquotedField gives it.
  void AddUnquoted(std::string_view piece, bool blanks_count);
  void AddNumber(std::int32_t n) {
    char digits[12];
    Add(std::string_view(
        digits,
        static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, n).ptr - digits)));
  }
  std::string_view Text() const {
    return std::string_view(text_, size_ < kMaxTextLength ? size_ : kMaxTextLength);
  }

 private:
  static constexpr std::size_t kRoom = 8 * kMaxTextLength;
  char text_[kRoom];
  std::size_t size_ = 0;
};

}  // namespace skelvane
