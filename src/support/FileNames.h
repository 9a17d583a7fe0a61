// Splitting file names into directory, name and extension, from which the system derives the
// names of its companion files and of the output script. Both "/" and "\" separate directories.
#pragma once

#include <string>
#include <string_view>

#include "support/ShortText.h"

namespace skelvane {

// The separator this platform writes: "\" on Windows, "/" elsewhere.
char PlatformSeparator();

struct FileNameParts {
  ShortText directory;  // up to and including the last separator (or colon), at most 67 characters
  ShortText name;       // at most 8 characters
  ShortText extension;  // from the first dot of the name on, at most 4 characters
};

FileNameParts SplitFileName(std::string_view path);

// The name part: no directory, no extension, at most 8 characters.
ShortText ExtractBaseName(std::string_view path);
// The same without the cut to 8: the name up to its first dot, as much as a text holds.
ShortText ExtractWholeBaseName(std::string_view path);

// A file name upper-cased as this platform's names allow: on Windows by the code page 1252 table
// (UpperCase); elsewhere a name is UTF-8, and only its ASCII letters change ("Über" gives "ÜBER").
std::string UpperCaseFileName(std::string_view name);
// True where a file name is UTF-8 (POSIX); false where it is code page 1252 (Windows).
bool FileNamesAreUtf8();
// name without an incomplete character at its end, where a cut to a column left one: on Windows
// name itself; elsewhere name less the bytes of a UTF-8 sequence that lacks its last bytes.
std::string_view WholeCharacters(std::string_view name);

// s with the platform separator appended unless it already ends in either separator; the empty
// text becomes a lone separator. Paths are never cut, so this works on whole strings.
std::string AddBackslash(std::string_view s);

// The directory of path, whole and uncut, ending with a separator; empty for a bare name.
std::string DirectoryOf(std::string_view path);

}  // namespace skelvane
