#include "conversion/ScriptWriter.h"

#include <charconv>
#include <cstring>

#include "support/ShortText.h"
#include "support/AtomicFiles.h"

namespace skelvane {

namespace {

// A line made of pieces: written for every component and pin of a big board, so a piece is
// copied without the cut that every append to a ShortText makes, into room for far more than any
// line of the script (fields are ShortTexts, each at most doubled), and written whole.
class Line {
 public:
  void Add(std::string_view piece) {
    if (piece.size() > kRoom - size_) piece = piece.substr(0, kRoom - size_);
    CopyText(text_ + size_, piece);
    size_ += piece.size();
  }
  void Add(char c) {
    if (size_ < kRoom) text_[size_++] = c;
  }
  // A field that stands inside apostrophes: every apostrophe doubled. Fields are short, so they
  // are copied a byte at a time rather than searched first.
  void AddDoubled(std::string_view piece) {
    for (char c : piece) {
      Add(c);
      if (c == '\'') Add(c);
    }
  }
  // A field that stands unquoted, quoted when it must be.
  void AddUnquoted(std::string_view piece, bool blanks_count) {
    if (!NeedsQuotes(piece, blanks_count)) {
      Add(piece);
      return;
    }
    Add('\'');
    AddDoubled(piece);
    Add('\'');
  }
  void AddNumber(std::int32_t n) {
    char digits[12];
    char* end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    Add(std::string_view(digits, static_cast<std::size_t>(end - digits)));
  }
  void WriteTo(TextWriter& out) const {
    out.WriteLine(std::string_view(text_, size_));
  }

  // True when text could end a command or split a word: an apostrophe, a semicolon, a control
  // byte, or (when blanks_count) a blank.
  static bool NeedsQuotes(std::string_view text, bool blanks_count) {
    for (char c : text) {
      unsigned char u = static_cast<unsigned char>(c);
      if (c == '\'' || c == ';' || u < 0x20 || u == 0x7F || (c == ' ' && blanks_count)) {
        return true;
      }
    }
    return false;
  }

 private:
  static constexpr std::size_t kRoom = 8 * kMaxTextLength;
  char text_[kRoom];
  std::size_t size_ = 0;
};

// The bytes of text with every apostrophe doubled.
std::size_t DoubledSize(std::string_view text) {
  std::size_t size = text.size();
  for (char c : text) size += c == '\'' ? 1 : 0;
  return size;
}

// The bytes of a field that stands unquoted, as Line::AddUnquoted writes it.
std::size_t UnquotedSize(std::string_view text, bool blanks_count) {
  return Line::NeedsQuotes(text, blanks_count) ? DoubledSize(text) + 2 : text.size();
}

// Copies text to `to` with every apostrophe doubled and returns the end of the copy.
char* CopyDoubled(char* to, std::string_view text) {
  for (char c : text) {
    *to++ = c;
    if (c == '\'') *to++ = c;
  }
  return to;
}

}  // namespace

void ScriptWriter::UseLibrary(std::string_view library) {
  Line line;
  line.Add("Use ");
  line.AddUnquoted(library, true);
  line.Add(';');
  line.WriteTo(out_);
}

void ScriptWriter::Add(std::string_view form, std::string_view reference,
                       std::string_view rotation, std::int32_t x, std::int32_t y) {
  Line line;
  line.Add("Add ");
  line.AddUnquoted(form, true);
  line.Add(" '");
  line.AddDoubled(reference);
  line.Add("' ");
  line.Add(rotation);
  line.Add(" (");
  line.AddNumber(x);
  line.Add(' ');
  line.AddNumber(y);
  line.Add(");");
  line.WriteTo(out_);
}

void ScriptWriter::Value(std::string_view reference, std::string_view type) {
  Line line;
  line.Add("Value ");
  line.AddUnquoted(reference, true);
  line.Add(' ');
  line.AddUnquoted(type, false);
  line.Add(';');
  line.WriteTo(out_);
}

void ScriptWriter::Signal(std::string_view net) {
  constexpr std::string_view kPrefix = "SIGNAL '";
  Line line;
  line.Add(kPrefix);
  std::size_t size = kPrefix.size();
  std::size_t room = kMaxTextLength - 1;  // the closing apostrophe always fits
  for (char c : net) {
    std::size_t needed = c == '\'' ? 2 : 1;
    if (size + needed > room) break;
    line.Add(c);
    if (c == '\'') line.Add(c);
    size += needed;
  }
  line.Add('\'');
  line.WriteTo(out_);
}

void ScriptWriter::Pin(std::string_view reference, std::string_view number) {
  // A line per pin of a big board: written straight into the writer's buffer when it cannot
  // reach 255 bytes even with every apostrophe doubled, which is the case for any real pin.
  constexpr std::size_t kQuotes = 9;  // "   '", "' '" and "'"
  if (2 * (reference.size() + number.size()) + kQuotes <= kMaxTextLength) {
    char* at = out_.BeginLine(kMaxTextLength);
    at = CopyText(at, "   '");
    at = CopyDoubled(at, reference);
    at = CopyText(at, "' '");
    at = CopyDoubled(at, number);
    *at++ = '\'';
    out_.EndLine(at);
    return;
  }
  Line line;
  line.Add("   '");
  line.AddDoubled(reference);
  line.Add("' '");
  line.AddDoubled(number);
  line.Add('\'');
  line.WriteTo(out_);
}

void ScriptWriter::EndSignal() { out_.WriteLine("   ;"); }

void ScriptWriter::TemplateLine(std::string_view line) { out_.WriteLine(line); }

bool ScriptWriter::AddFits(std::string_view form, std::string_view reference,
                           std::string_view rotation) {
  constexpr std::size_t kCoordinate = 11;  // -2147483648
  // "Add ", " '", "' ", " (", the blank between the coordinates and ");"
  constexpr std::size_t kFixed = 4 + 2 + 2 + 2 + 1 + 2;
  return kFixed + UnquotedSize(form, true) + DoubledSize(reference) + rotation.size() +
             2 * kCoordinate <=
         kMaxTextLength;
}

bool ScriptWriter::PinFits(std::string_view reference, std::string_view number) {
  constexpr std::size_t kQuotes = 8;  // "   '", "' '" and "'"
  // Any real pin fits even with every apostrophe doubled, and its fields are not counted.
  std::size_t size = reference.size() + number.size();
  if (kQuotes + 2 * size <= kMaxTextLength) return true;
  return kQuotes + DoubledSize(reference) + DoubledSize(number) <= kMaxTextLength;
}

}  // namespace skelvane
