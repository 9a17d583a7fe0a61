/*
 * Carries paths and errors between the program's code page 1252 strings and errno on one side and
 * the wide Windows calls with their last-error codes on the other. A path goes through Wide before
 * it reaches a system call, and names the system gives come back through Narrow or one of the
 * replacing conversions. Failures travel separately: the calls that open or query a path leave a
 * last error, which SetErrnoFromSystem turns into errno if it runs before another system call
 * overwrites it.
 */
#include "support/SystemCallsWindows.h"

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <clocale>
#include <cstdint>
#include <filesystem>
#include <string>

#include "support/FileSystem.h"

namespace skelvane {

namespace {

constexpr UINT kCodePage = 1252;
// FILE_SHARE_DELETE is what lets another opener rename or delete a file while a handle from
// OpenPath is still open.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The C library's character type is code page 1252 from the start of the process: through it
// the C++ library's file-system calls spell the program's paths as the calls here do.
const bool kPathsIn1252 = std::setlocale(LC_CTYPE, ".1252") != nullptr;

}  // namespace

int SetErrno(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_NAME:
      errno = ENOENT;
      break;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      errno = EEXIST;
      break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      errno = ENOSPC;
      break;
    case ERROR_WRITE_PROTECT:
      errno = EROFS;
      break;
    case ERROR_DIRECTORY:
      errno = ENOTDIR;
      break;
    case ERROR_FILENAME_EXCED_RANGE:
      errno = ENAMETOOLONG;
      break;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      errno = ENOMEM;
      break;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
      errno = EPIPE;
      break;
    case ERROR_INVALID_HANDLE:
      errno = EBADF;
      break;
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION:
      errno = ENOSYS;
      break;
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE:
      errno = EIO;
      break;
    default:  // access denied, sharing and lock violations, a pending delete, ...
      errno = EACCES;
      break;
  }
  return errno;
}

int SetErrnoFromSystem() { return SetErrno(GetLastError()); }

bool Wide(const std::string& text, std::wstring* wide) {
  wide->clear();
  if (text.find('\0') != std::string::npos) {
    errno = ENOENT;
    return false;
  }
  // Handled apart because MultiByteToWideChar returns 0 for a zero length, which would read as a
  // failure below.
  if (text.empty()) return true;
  // The first call only measures. The length is passed explicitly, so n counts no terminator: four
  // bytes "caf\xE9" give n = 4.
  int n = MultiByteToWideChar(kCodePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (n <= 0) {
    SetErrnoFromSystem();
    return false;
  }
  wide->resize(static_cast<std::size_t>(n));
  MultiByteToWideChar(kCodePage, 0, text.data(), static_cast<int>(text.size()), wide->data(), n);
  return true;
}

bool Narrow(const std::wstring& wide, std::string* text) {
  text->clear();
  if (wide.empty()) return true;
  BOOL lossy = FALSE;
  // Without WC_NO_BEST_FIT_CHARS a look-alike could be substituted, such as A for U+0100, and the
  // text would spell a different name. With it the character sets lossy, and text stays empty on a
  // false return.
  int n = WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, wide.data(),
                              static_cast<int>(wide.size()), nullptr, 0, nullptr, &lossy);
  if (n <= 0 || lossy) return false;
  text->resize(static_cast<std::size_t>(n));
  WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                      text->data(), n, nullptr, nullptr);
  return true;
}

std::string NarrowReplacing(const std::wstring& wide) {
  std::string text;
  if (wide.empty()) return text;
  int n = WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, wide.data(),
                              static_cast<int>(wide.size()), nullptr, 0, "?", nullptr);
  if (n <= 0) return text;
  text.resize(static_cast<std::size_t>(n));
  WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                      text.data(), n, "?", nullptr);
  return text;
}

// The descriptor still owns the handle, so it is closed through the descriptor. A bad descriptor
// gives INVALID_HANDLE_VALUE.
HANDLE SystemHandle(int handle) { return reinterpret_cast<HANDLE>(_get_osfhandle(handle)); }

int Descriptor(HANDLE file, int flags) {
  // _O_BINARY is always added, so the run-time neither translates CR LF nor stops at Ctrl-Z.
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), flags | _O_BINARY);
  if (fd < 0) {
    ::CloseHandle(file);
    errno = EMFILE;
  }
  return fd;
}

HANDLE OpenPath(const std::string& path, DWORD access, DWORD disposition, DWORD flags) {
  std::wstring wide;
  if (!Wide(path, &wide)) {
    // Wide reports an embedded NUL through errno alone. Setting the last error here means that a
    // caller using SetErrnoFromSystem still arrives at ENOENT.
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  return CreateFileW(wide.c_str(), access, kShareAll, nullptr, disposition, flags, nullptr);
}

DWORD Attributes(const std::string& path) {
  std::wstring wide;
  if (!Wide(path, &wide)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_FILE_ATTRIBUTES;
  }
  return GetFileAttributesW(wide.c_str());
}

// A name code page 1252 cannot spell keeps a "?" for each such character: it names no file.
std::string PathText(const std::filesystem::path& path) {
  std::string text;
  // Only a name that has no exact form goes on to the conversion with replacements.
  if (Narrow(path.native(), &text)) return text;
  const std::wstring& wide = path.native();
  int n = WideCharToMultiByte(kCodePage, 0, wide.data(), static_cast<int>(wide.size()), nullptr,
                              0, "?", nullptr);
  text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  if (n > 0) {
    WideCharToMultiByte(kCodePage, 0, wide.data(), static_cast<int>(wide.size()), text.data(), n,
                        "?", nullptr);
  }
  return text;
}

}  // namespace skelvane
