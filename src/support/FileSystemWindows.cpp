// The file layer's system calls on Windows. Paths are the program's own texts, code page 1252,
// and become UTF-16 at each call (CreateFileW, MoveFileExW, ...); a name the system gives back
// that code page cannot spell is refused rather than guessed. Handles are the C run-time's
// descriptors over Windows handles, opened so that others may read, write and rename the files
// meanwhile (FILE_SHARE_DELETE), as on POSIX. There are no files without a name here: a
// temporary always has one, and a console's Ctrl+C, Ctrl+Break or close removes it as a POSIX
// signal does. Failures set errno from the system's error, so that reasons read as elsewhere.
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "support/AtomicFiles.h"
#include "support/FileHandles.h"
#include "support/FileNames.h"
#include "support/FileSystem.h"
#include "support/LineReader.h"

namespace skelvane {

namespace {

constexpr UINT kCodePage = 1252;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Sets errno from a Windows error and returns it.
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

// The UTF-16 form of a path; a NUL inside it would cut the name, so such a path names nothing.
bool Wide(const std::string& text, std::wstring* wide) {
  wide->clear();
  if (text.find('\0') != std::string::npos) {
    errno = ENOENT;
    return false;
  }
  if (text.empty()) return true;
  int n = MultiByteToWideChar(kCodePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (n <= 0) {
    SetErrnoFromSystem();
    return false;
  }
  wide->resize(static_cast<std::size_t>(n));
  MultiByteToWideChar(kCodePage, 0, text.data(), static_cast<int>(text.size()), wide->data(), n);
  return true;
}

// The code page 1252 form of a name the system gave; false when a character has none there.
bool Narrow(const std::wstring& wide, std::string* text) {
  text->clear();
  if (wide.empty()) return true;
  BOOL lossy = FALSE;
  int n = WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, wide.data(),
                              static_cast<int>(wide.size()), nullptr, 0, nullptr, &lossy);
  if (n <= 0 || lossy) return false;
  text->resize(static_cast<std::size_t>(n));
  WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                      text->data(), n, nullptr, nullptr);
  return true;
}

HANDLE SystemHandle(int handle) { return reinterpret_cast<HANDLE>(_get_osfhandle(handle)); }

// A descriptor over a Windows handle, which it then owns; -1 (the handle closed) on failure.
int Descriptor(HANDLE file, int flags) {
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

// Commits hold this; a console event that would end the process waits for it, so that the
// process never ends between two renames.
std::recursive_mutex& CommitMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

// What the console's default handler would do, after the temporaries are gone. The commit
// in progress, if any, is finished first; the lock is never let go, as the process ends here.
BOOL WINAPI EndByConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      break;
    default:
      return FALSE;
  }
  CommitMutex().lock();
  RemoveTemporariesNow();
  ExitProcess(STATUS_CONTROL_C_EXIT);
}

// The C library's character type is code page 1252 from the start of the process: through it
// the C++ library's file-system calls spell the program's paths as the calls here do.
const bool kPathsIn1252 = std::setlocale(LC_CTYPE, ".1252") != nullptr;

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

// Safe from the console handler's thread: no lock is taken.
bool RemoveFileNow(const char* name) {
  std::wstring wide;
  if (!Wide(name, &wide)) return false;
  if (DeleteFileW(wide.c_str())) return true;
  SetErrnoFromSystem();
  return false;
}

bool RemoveFolderNow(const char* path) {
  std::wstring wide;
  if (!Wide(path, &wide)) return false;
  if (RemoveDirectoryW(wide.c_str())) return true;
  SetErrnoFromSystem();
  return false;
}

int ProcessId() { return static_cast<int>(GetCurrentProcessId()); }

bool ProcessIsGone(long pid) {
  if (pid <= 0) return false;
  HANDLE process =
      OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  if (process == nullptr) return GetLastError() == ERROR_INVALID_PARAMETER;
  // A process that has ended but whose handle someone still holds is gone too.
  bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
  ::CloseHandle(process);
  return ended;
}

// Windows has no signals to catch here: the console's control events stand for them.
std::vector<int> TerminatingSignals() { return {}; }

// Ctrl+C, Ctrl+Break, closing the console, logging off and shutting down end the process as a
// stop at a prompt does; the exit status is the one Windows gives a process ended by Ctrl+C.
// A process started with Ctrl+C ignored keeps ignoring it.
void EndRunsBySignal() { SetConsoleCtrlHandler(EndByConsoleEvent, TRUE); }

void HoldSignals() { CommitMutex().lock(); }
void RestoreSignals() { CommitMutex().unlock(); }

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

// The path as the system gives it; empty when it is too long or code page 1252 cannot spell it,
// so that the program's place is never guessed.
std::string ExecutablePath() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    if (n < buffer.size()) {
      buffer.resize(n);
      break;
    }
    if (buffer.size() >= 32768) return {};
    buffer.resize(buffer.size() * 2);
  }
  std::string path;
  if (!Narrow(buffer, &path)) return {};
  return path;
}

// A name code page 1252 cannot spell keeps a "?" for each such character: it names no file.
std::string PathText(const std::filesystem::path& path) {
  std::string text;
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

std::string EnvironmentText(const char* name) {
  std::wstring wide_name;
  std::string value;
  if (!Wide(name, &wide_name)) return {};
  const wchar_t* wide_value = _wgetenv(wide_name.c_str());
  if (wide_value == nullptr || !Narrow(wide_value, &value)) return {};
  return value;
}

bool MakeDirectory(const std::string& dir, std::string* reason) {
  std::string path = dir;
  while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
  DWORD attributes = Attributes(path);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return true;
  }
  // The folders above first, as far as they are missing; a drive ("C:") is never made.
  std::string parent = DirectoryOf(path);
  while (parent.size() > 1 && (parent.back() == '/' || parent.back() == '\\')) parent.pop_back();
  bool is_drive = parent.size() == 2 && parent[1] == ':';
  if (!parent.empty() && parent != path && !is_drive &&
      Attributes(parent) == INVALID_FILE_ATTRIBUTES && !MakeDirectory(parent, reason)) {
    return false;
  }
  std::wstring wide;
  if (!Wide(path, &wide)) {
    *reason = ErrorText(errno);
    return false;
  }
  if (CreateDirectoryW(wide.c_str(), nullptr)) return true;
  DWORD error = GetLastError();
  attributes = GetFileAttributesW(wide.c_str());
  if (error == ERROR_ALREADY_EXISTS && attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return true;
  }
  *reason = ErrorText(error == ERROR_ALREADY_EXISTS ? ENOTDIR : SetErrno(error));
  return false;
}

// A symbolic link or a junction; other reparse points (a file kept in the cloud, say) are files.
bool IsSymbolicLink(const std::string& path) {
  std::wstring wide;
  if (!Wide(path, &wide)) return false;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(wide.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  return (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
         (found.dwReserved0 == IO_REPARSE_TAG_SYMLINK ||
          found.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT);
}

// Others may add, remove or rename names in a folder whose access list lets everyone, every
// signed-in or local user, or guests do so (or that has no access list at all). A folder of the
// user's own profile lets only the user, the system and the administrators in.
bool OthersMayWrite(const std::string& dir) {
  std::wstring wide;
  if (!Wide(dir.empty() ? std::string(".") : dir, &wide)) return false;
  PACL access = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetNamedSecurityInfoW(wide.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                            nullptr, &access, nullptr, &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  constexpr ACCESS_MASK kChangesNames = FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | FILE_DELETE_CHILD |
                                        GENERIC_WRITE | GENERIC_ALL | WRITE_DAC | WRITE_OWNER;
  const WELL_KNOWN_SID_TYPE kOthers[] = {WinWorldSid, WinAuthenticatedUserSid, WinBuiltinUsersSid,
                                         WinInteractiveSid, WinBuiltinGuestsSid,
                                         WinAnonymousSid};
  bool others = access == nullptr;
  for (DWORD i = 0; !others && i < access->AceCount; ++i) {
    void* entry = nullptr;
    if (!GetAce(access, i, &entry)) continue;
    const auto* header = static_cast<const ACE_HEADER*>(entry);
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE)) {
      continue;
    }
    const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
    if ((allowed->Mask & kChangesNames) == 0) continue;
    PSID sid = const_cast<DWORD*>(&allowed->SidStart);
    for (WELL_KNOWN_SID_TYPE kind : kOthers) others = others || IsWellKnownSid(sid, kind);
  }
  LocalFree(descriptor);
  return others;
}

std::int64_t HardLinkCount(const std::string& path) {
  HANDLE file = OpenPath(path, 0, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
  if (file == INVALID_HANDLE_VALUE) return 0;
  BY_HANDLE_FILE_INFORMATION info;
  std::int64_t links = GetFileInformationByHandle(file, &info) ? info.nNumberOfLinks : 0;
  ::CloseHandle(file);
  return links;
}

// A console; the null device is a character device too, but has no console mode.
bool StandardOutputIsTerminal() {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  return out != INVALID_HANDLE_VALUE && GetFileType(out) == FILE_TYPE_CHAR &&
         GetConsoleMode(out, &mode);
}

// Besides the standard handles: all three in binary mode, so that bytes pass unchanged (a line
// feed stays one byte, as the progress log is described).
void OpenClosedStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (_get_osfhandle(fd) < 0) {
      int opened = _open("NUL", fd == 0 ? _O_RDONLY : _O_WRONLY);
      if (opened >= 0 && opened != fd) {
        _dup2(opened, fd);
        _close(opened);
      }
    }
    _setmode(fd, _O_BINARY);
  }
}

}  // namespace skelvane
