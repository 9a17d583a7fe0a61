// What the Windows files of the file layer share: the program's texts as the system's UTF-16
// names and back (code page 1252), errno from the system's error, a path opened or its attributes
// read, and the C run-time's descriptors over the system's handles. Only those files and the
// window's launcher use it.
#pragma once

#include <windows.h>

#include <string>

namespace skelvane {

// Sets errno from a Windows error and returns it.
int SetErrno(DWORD error);
// The same from GetLastError().
int SetErrnoFromSystem();

// The UTF-16 form of a path; a NUL inside it would cut the name, so such a path names nothing.
[[nodiscard]] bool Wide(const std::string& text, std::wstring* wide);
// The code page 1252 form of a name the system gave; false when a character has none there.
[[nodiscard]] bool Narrow(const std::wstring& wide, std::string* text);
// The same, a character without a form there given as '?'.
std::string NarrowReplacing(const std::wstring& wide);

// The Windows handle under a descriptor.
HANDLE SystemHandle(int handle);
// A descriptor over a Windows handle, which it then owns; -1 (the handle closed) on failure.
int Descriptor(HANDLE file, int flags);

// CreateFileW of path, opened so that others may still read, write, rename and delete it;
// INVALID_HANDLE_VALUE with the last error set when it fails or path names nothing.
HANDLE OpenPath(const std::string& path, DWORD access, DWORD disposition, DWORD flags);
// GetFileAttributesW of path; INVALID_FILE_ATTRIBUTES with the last error set on failure.
DWORD Attributes(const std::string& path);

}  // namespace skelvane
