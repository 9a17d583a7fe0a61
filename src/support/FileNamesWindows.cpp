// The file names' platform part on Windows, where a name is code page 1252 as the texts are.
#include "support/FileNames.h"

namespace skelvane {

char PlatformSeparator() { return '\\'; }

bool FileNamesAreUtf8() { return false; }

std::string UpperCaseFileName(std::string_view name) { return UpperCase(name).str(); }

std::string_view WholeCharacters(std::string_view name) { return name; }

}  // namespace skelvane
