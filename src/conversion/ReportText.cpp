#include "conversion/ReportText.h"

namespace skelvane {

bool IsMarker(std::string_view trimmed, std::string_view marker) {
  if (trimmed.size() != marker.size()) return false;
  for (std::size_t i = 0; i < marker.size(); ++i) {
    if (UpCaseChar(trimmed[i]) != marker[i]) return false;
  }
  return true;
}

ShortText DoubleApostrophes(std::string_view text) {
  // Almost no field holds an apostrophe: copy those without going through them byte by byte.
  if (text.find('\'') == std::string_view::npos) return ShortText(text);
  return ReplaceAll(text, "'", "''");
}

void AppendDoubled(ShortText& line, std::string_view text) {
  for (std::size_t apostrophe; (apostrophe = text.find('\'')) != std::string_view::npos;) {
    line += text.substr(0, apostrophe + 1);
    line += '\'';
    text.remove_prefix(apostrophe + 1);
  }
  line += text;
}

namespace {

bool IsRisky(std::string_view text, bool blanks_count) {
  for (char c : text) {
    if (c == '\'' || c == ';' || (c == ' ' && blanks_count)) return true;
  }
  return false;
}

}  // namespace

void LineMaker::AddUnquoted(std::string_view piece, bool blanks_count) {
  if (!IsRisky(piece, blanks_count)) {
    Add(piece);
    return;
  }
  Add('\'');
  AddDoubled(piece);
  Add('\'');
}

ShortText UnquotedField(std::string_view text, bool blanks_count) {
  if (!IsRisky(text, blanks_count)) return ShortText(text);
  return "'" + DoubleApostrophes(text) + "'";
}

ShortText QuotedLine(std::string_view prefix, std::string_view field) {
  ShortText line(prefix);
  line += '\'';
  std::size_t room = kMaxTextLength - 1;  // the closing apostrophe always fits
  for (char c : field) {
    std::size_t needed = c == '\'' ? 2 : 1;
    if (line.size() + needed > room) break;
    line += c;
    if (c == '\'') line += c;
  }
  line += '\'';
  return line;
}

}  // namespace skelvane
