// The file names' platform part on POSIX, where a name is UTF-8.
#include "support/FileNames.h"

namespace skelvane {

char PlatformSeparator() { return '/'; }

bool FileNamesAreUtf8() { return true; }

std::string UpperCaseFileName(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

std::string_view WholeCharacters(std::string_view name) {
  // Back over the continuation bytes (10xxxxxx) at the end to the byte that starts their
  // sequence; its first bits say how long the sequence must be.
  std::size_t start = name.size();
  std::size_t back = 0;
  while (start > 0 && back < 4 && (static_cast<unsigned char>(name[start - 1]) & 0xC0) == 0x80) {
    --start;
    ++back;
  }
  if (start == 0) return name;
  unsigned char lead = static_cast<unsigned char>(name[start - 1]);
  std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (lead < 0x80 || length == 0) return name;  // no sequence, or none that UTF-8 starts so
  return back + 1 < length ? name.substr(0, start - 1) : name;
}

}  // namespace skelvane
