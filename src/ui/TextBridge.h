// The one crossing between the core's texts (bytes of code page 1252) and Qt's QString, and
// between the file names a dialog gives and the bytes the file system takes.
#pragma once

#include <string>
#include <string_view>

class QString;

namespace skelvane {

// Decodes bytes of code page 1252. Every byte has a character, so nothing is lost: the five
// positions the code page leaves undefined become the control characters of the same value.
QString ToQString(std::string_view text);

// Encodes text in code page 1252, one byte per character; a character the code page lacks
// becomes '?'. The exact inverse of ToQString.
std::string FromQString(const QString& text);

// A file name chosen in a dialog, in the file system's own encoding, ready to be opened.
std::string FileNameFromQString(const QString& name);

// The inverse: a file name as the file system gives it, for a title, a menu or a URL.
QString QStringFromFileName(const std::string& name);

}  // namespace skelvane
