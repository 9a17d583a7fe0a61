#include "ui/TextBridge.h"

#include <cstddef>
#include <cstdint>

#include <QFile>
#include <QString>

namespace skelvane {

namespace {

// The characters of bytes 0x80 to 0x9F; the rest of the code page equals Latin-1. The undefined
// bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D map to the control characters of the same value.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 0x98
};

constexpr char kUnknown = '?';

char EncodeChar(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (std::size_t i = 0; i < 32; ++i) {
    if (kHighControls[i] == c) return static_cast<char>(0x80 + i);
  }
  return kUnknown;
}

}  // namespace

QString ToQString(std::string_view text) {
  QString result;
  result.reserve(static_cast<qsizetype>(text.size()));
  for (char byte : text) {
    auto b = static_cast<std::uint8_t>(byte);
    result.append(QChar(b >= 0x80 && b < 0xA0 ? kHighControls[b - 0x80] : char16_t{b}));
  }
  return result;
}

std::string FromQString(const QString& text) {
  std::string result;
  result.reserve(static_cast<std::size_t>(text.size()));
  // Walks code points, so a character outside the basic plane becomes one '?', not two.
  for (char32_t c : text.toUcs4()) result += EncodeChar(c);
  return result;
}

std::string FileNameFromQString(const QString& name) { return QFile::encodeName(name).toStdString(); }

QString QStringFromFileName(const std::string& name) {
  return QFile::decodeName(QByteArray::fromStdString(name));
}

}  // namespace skelvane
