// The file layer's calls on files and handles on Windows. Paths are the program's own texts, code
// page 1252, and become UTF-16 at each call (CreateFileW, MoveFileExW, ...; SystemCallsWindows.h).
// Handles are the C run-time's descriptors over Windows handles, opened so that others may read,
// write and rename the files meanwhile (FILE_SHARE_DELETE), as on POSIX. There are no files
// without a name here: a temporary always has one, and a console's Ctrl+C, Ctrl+Break or close
// removes it as a POSIX signal does (ProcessWindows.cpp). Failures set errno from the system's
// error, so that reasons read as elsewhere. Folders and links are in FoldersAndLinksWindows.cpp.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <string>

#include "support/FileHandles.h"
#include "support/FileSystem.h"
#include "support/LineReader.h"
#include "support/SystemCallsWindows.h"

namespace skelvane {

namespace {

std::int64_t Join(DWORD high, DWORD low) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(high) << 32) | low);
}

bool IdentityOfSystemHandle(HANDLE file, FileIdentity* identity) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file, &info)) return false;
  identity->device = info.dwVolumeSerialNumber;
  identity->inode = static_cast<std::uint64_t>(Join(info.nFileIndexHigh, info.nFileIndexLow));
  identity->size = Join(info.nFileSizeHigh, info.nFileSizeLow);
  // 100-nanosecond ticks since 1601, as seconds and nanoseconds since 1970.
  std::int64_t ticks =
      Join(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime) -
      116444736000000000LL;
  identity->mtime_seconds = ticks / 10000000;
  identity->mtime_nanoseconds = (ticks % 10000000) * 100;
  return true;
}

// The descriptors that hold a home's lock, so that closing one lets the lock go at once (Windows
// may otherwise keep a closed file's lock for a while).
std::atomic<int> locked_handles[4] = {-1, -1, -1, -1};

}  // namespace

int LastError() { return errno; }

OpenResult OpenForReading(const std::string& path, int* handle, std::string* reason) {
  *handle = -1;
  DWORD attributes = Attributes(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    int error = SetErrnoFromSystem();
    *reason = ErrorText(error);
    return error == ENOENT ? OpenResult::kMissing : OpenResult::kFailed;
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    *reason = ErrorText(EISDIR);
    return OpenResult::kFailed;
  }
  HANDLE file = OpenPath(path, GENERIC_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
  if (file == INVALID_HANDLE_VALUE) {
    *reason = ErrorText(SetErrnoFromSystem());
    return OpenResult::kFailed;
  }
  // A device (NUL, CON, COM1) or a pipe is no file to read.
  if (GetFileType(file) != FILE_TYPE_DISK) {
    ::CloseHandle(file);
    *reason = "Not a regular file";
    return OpenResult::kFailed;
  }
  int fd = Descriptor(file, _O_RDONLY);
  if (fd < 0) {
    *reason = ErrorText(errno);
    return OpenResult::kFailed;
  }
  *handle = fd;
  reason->clear();
  return OpenResult::kOpened;
}

long ReadSome(int handle, char* buffer, std::size_t size) {
  DWORD done = 0;
  DWORD want = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
  if (ReadFile(SystemHandle(handle), buffer, want, &done, nullptr)) return static_cast<long>(done);
  if (GetLastError() == ERROR_BROKEN_PIPE || GetLastError() == ERROR_HANDLE_EOF) return 0;
  SetErrnoFromSystem();
  return -1;
}

long WriteSome(int handle, const char* data, std::size_t size) {
  DWORD done = 0;
  DWORD want = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
  if (WriteFile(SystemHandle(handle), data, want, &done, nullptr)) return static_cast<long>(done);
  SetErrnoFromSystem();
  return -1;
}

void CloseHandle(int handle) {
  for (std::atomic<int>& locked : locked_handles) {
    int expected = handle;
    if (handle >= 0 && locked.compare_exchange_strong(expected, -1)) {
      OVERLAPPED at = {};
      UnlockFileEx(SystemHandle(handle), 0, 1, 0, &at);
    }
  }
  _close(handle);
}

int DuplicateHandle(int handle) { return _dup(handle); }

bool SeekStart(int handle) {
  LARGE_INTEGER zero = {};
  return SetFilePointerEx(SystemHandle(handle), zero, nullptr, FILE_BEGIN) != 0;
}

bool SyncFile(int handle) {
  if (FlushFileBuffers(SystemHandle(handle))) return true;
  SetErrnoFromSystem();
  return false;
}

bool NamesIgnoreCase() { return true; }

// A folder is writable when files may be made in it; its read-only attribute says nothing there.
bool Writable(const std::string& path) {
  DWORD attributes = Attributes(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    SetErrnoFromSystem();
    return false;
  }
  bool folder = attributes & FILE_ATTRIBUTE_DIRECTORY;
  if (!folder && (attributes & FILE_ATTRIBUTE_READONLY)) {
    errno = EACCES;
    return false;
  }
  HANDLE file = folder ? OpenPath(path, FILE_ADD_FILE, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS)
                       : OpenPath(path, GENERIC_WRITE, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
  if (file == INVALID_HANDLE_VALUE) {
    SetErrnoFromSystem();
    return false;
  }
  ::CloseHandle(file);
  return true;
}

bool IdentityOfHandle(int handle, FileIdentity* identity) {
  return IdentityOfSystemHandle(SystemHandle(handle), identity);
}

bool FileIdentityOf(const std::string& path, FileIdentity* identity) {
  // No access asked: only the file's attributes are read. Directories open too.
  HANDLE file = OpenPath(path, 0, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool known = IdentityOfSystemHandle(file, identity);
  ::CloseHandle(file);
  return known;
}

int CreateNamedTemp(const std::string& prefix, std::string* name) {
  static std::uint64_t state =
      static_cast<std::uint64_t>(GetCurrentProcessId()) * 0x9E3779B97F4A7C15u ^
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    std::string candidate = prefix;
    for (int i = 0; i < 6; ++i) {
      candidate += kChars[(state >> (16 + 5 * i)) % (sizeof kChars - 1)];
    }
    HANDLE file = OpenPath(candidate, GENERIC_READ | GENERIC_WRITE, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL);
    if (file != INVALID_HANDLE_VALUE) {
      int fd = Descriptor(file, _O_RDWR);
      if (fd >= 0) *name = candidate;
      return fd;
    }
    DWORD error = GetLastError();
    // Two names differing only in case are one file here, so a taken name is tried again too.
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
      SetErrno(error);
      return -1;
    }
  }
  errno = EEXIST;
  return -1;
}

void AllowUnnamedFiles(bool) {}
int CreateUnnamed(const std::string&) { return -1; }
bool LinkUnnamed(int, const std::string&) {
  errno = ENOSYS;
  return false;
}

// A replaced file keeps its hidden, system and archive attributes; its security is the folder's,
// as for any file made there.
void MatchOwnerAndMode(int handle, const std::string& target) {
  DWORD attributes = Attributes(target);
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                          FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  FILE_BASIC_INFO info = {};
  info.FileAttributes = (attributes & kKept) ? (attributes & kKept) : FILE_ATTRIBUTE_NORMAL;
  SetFileInformationByHandle(SystemHandle(handle), FileBasicInfo, &info, sizeof info);
}

// One rename that replaces the target, or changes nothing. A scanner or an indexer that holds
// the target for a moment makes the rename fail with a sharing violation: it is tried again
// for up to a second before the failure counts.
bool ReplaceTarget(const std::string& from, const std::string& target, bool durable) {
  std::wstring wide_from;
  std::wstring wide_target;
  if (!Wide(from, &wide_from) || !Wide(target, &wide_target)) return false;
  DWORD flags = MOVEFILE_REPLACE_EXISTING | (durable ? MOVEFILE_WRITE_THROUGH : 0);
  for (int attempt = 0;; ++attempt) {
    if (MoveFileExW(wide_from.c_str(), wide_target.c_str(), flags)) return true;
    DWORD error = GetLastError();
    bool transient = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
                     (error == ERROR_ACCESS_DENIED &&
                      !(GetFileAttributesW(wide_target.c_str()) & FILE_ATTRIBUTE_DIRECTORY));
    if (!transient || attempt == 20) {
      SetErrno(error);
      return false;
    }
    Sleep(50);
  }
}

namespace {

// remove (DeleteFileW or RemoveDirectoryW) of path; false with errno set when it fails.
bool RemoveNow(const char* path, BOOL(WINAPI* remove)(LPCWSTR)) {
  std::wstring wide;
  if (!Wide(path, &wide)) return false;
  if (remove(wide.c_str())) return true;
  SetErrnoFromSystem();
  return false;
}

}  // namespace

// Safe from the console handler's thread: no lock is taken.
bool RemoveFileNow(const char* name) { return RemoveNow(name, DeleteFileW); }

bool RemoveFolderNow(const char* path) { return RemoveNow(path, RemoveDirectoryW); }

// The lock file is opened whatever else has it open, and never through a link: a reparse point
// at its name is refused. A lock file that its last holder has just removed may refuse every
// open for a moment (its delete is pending): that is waited out.
int OpenLockFile(const std::string& path, std::string* reason) {
  DWORD attributes = Attributes(path);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    *reason = "is a symbolic link, not a lock file";
    return -1;
  }
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    *reason = "is not a regular file, not a lock file";
    return -1;
  }
  for (int attempt = 0;; ++attempt) {
    HANDLE file = OpenPath(path, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT);
    if (file != INVALID_HANDLE_VALUE) {
      BY_HANDLE_FILE_INFORMATION info;
      if (GetFileInformationByHandle(file, &info) &&
          (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        ::CloseHandle(file);
        *reason = "is a symbolic link, not a lock file";
        return -1;
      }
      if (GetFileType(file) != FILE_TYPE_DISK) {
        ::CloseHandle(file);
        *reason = "is not a regular file, not a lock file";
        return -1;
      }
      int fd = Descriptor(file, _O_RDWR);
      if (fd < 0) *reason = ErrorText(errno);
      return fd;
    }
    DWORD error = GetLastError();
    bool pending = error == ERROR_ACCESS_DENIED &&
                   Attributes(path) == INVALID_FILE_ATTRIBUTES &&
                   GetLastError() == ERROR_ACCESS_DENIED;
    if (!pending || attempt == 2000) {
      *reason = ErrorText(SetErrno(error));
      return -1;
    }
    Sleep(1);
  }
}

bool LockHandle(int handle, bool wait, std::string* reason, bool* busy) {
  OVERLAPPED at = {};
  DWORD flags = LOCKFILE_EXCLUSIVE_LOCK | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
  if (LockFileEx(SystemHandle(handle), flags, 0, 1, 0, &at)) {
    for (std::atomic<int>& locked : locked_handles) {
      int expected = -1;
      if (locked.compare_exchange_strong(expected, handle)) break;
    }
    return true;
  }
  DWORD error = GetLastError();
  *busy = error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING;
  if (*busy) {
    *reason = "held by another run";
  } else {
    *reason = ErrorText(SetErrno(error));
  }
  return false;
}

}  // namespace skelvane
