/*
 * Cuts path texts into parts by their characters alone, never asking the file system. NameStart
 * finds where the name begins, and SplitFileName and ExtractWholeBaseName end it at the first dot
 * from there. The short parts are cut to their limits, while AddBackslash and DirectoryOf return
 * whole strings.
 */
#include "support/FileNames.h"

namespace skelvane {

namespace {

constexpr std::size_t kMaxDirectory = 67;
constexpr std::size_t kMaxName = 8;
constexpr std::size_t kMaxExtension = 4;

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The position just after the last separator, else after the last colon, else 0.
std::size_t NameStart(std::string_view path) {
  std::size_t sep = path.find_last_of("/\\");
  if (sep != std::string_view::npos) return sep + 1;
  std::size_t colon = path.rfind(':');
  if (colon != std::string_view::npos) return colon + 1;
  return 0;
}

}  // namespace

FileNameParts SplitFileName(std::string_view path) {
  std::size_t start = NameStart(path);
  // Searching from start keeps a dot in a directory out of it: "C:\DIR.X\FILE" has no extension.
  std::size_t dot = path.find('.', start);
  std::size_t name_end = dot == std::string_view::npos ? path.size() : dot;
  FileNameParts parts;
  parts.directory = path.substr(0, start).substr(0, kMaxDirectory);
  parts.name = path.substr(start, name_end - start).substr(0, kMaxName);
  if (dot != std::string_view::npos) parts.extension = path.substr(dot, kMaxExtension);
  return parts;
}

ShortText ExtractBaseName(std::string_view path) { return SplitFileName(path).name; }

ShortText ExtractWholeBaseName(std::string_view path) {
  std::string_view name = path.substr(NameStart(path));
  return name.substr(0, name.find('.'));
}

std::string AddBackslash(std::string_view s) {
  std::string result(s);
  if (result.empty() || !IsSeparator(result.back())) result += PlatformSeparator();
  return result;
}

std::string DirectoryOf(std::string_view path) {
  std::size_t sep = path.find_last_of("/\\");
  // A colon does not count here: "C:FILE.NET" gives an empty directory, where SplitFileName gives
  // "C:".
  if (sep == std::string_view::npos) return {};
  return std::string(path.substr(0, sep + 1));
}

}  // namespace skelvane
