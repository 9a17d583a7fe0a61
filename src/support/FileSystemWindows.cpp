// The file layer's system calls on Windows, through the C run-time's POSIX-like calls. There are
// no files without a name, no symbolic-link owners to keep and no signals to hold back; a
// temporary always has a name and is renamed over its target.
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "support/AtomicFiles.h"
#include "support/FileHandles.h"
#include "support/FileSystem.h"
#include "support/LineReader.h"

namespace skelvane {

int LastError() { return errno; }

OpenResult OpenForReading(const std::string& path, int* handle, std::string* reason) {
  *handle = -1;
  struct _stat64 st;
  if (_stat64(path.c_str(), &st) != 0) {
    int error = errno;
    *reason = ErrorText(error);
    return error == ENOENT ? OpenResult::kMissing : OpenResult::kFailed;
  }
  if ((st.st_mode & _S_IFMT) != _S_IFREG) {
    *reason = "Not a regular file";
    return OpenResult::kFailed;
  }
  int fd = _open(path.c_str(), _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    *reason = ErrorText(errno);
    return OpenResult::kFailed;
  }
  *handle = fd;
  reason->clear();
  return OpenResult::kOpened;
}

long ReadSome(int handle, char* buffer, std::size_t size) {
  return _read(handle, buffer, static_cast<unsigned>(size));
}
long WriteSome(int handle, const char* data, std::size_t size) {
  return _write(handle, data, static_cast<unsigned>(size));
}
void CloseHandle(int handle) { _close(handle); }
int DuplicateHandle(int handle) { return _dup(handle); }
bool SeekStart(int handle) { return _lseeki64(handle, 0, SEEK_SET) == 0; }
bool SyncFile(int handle) { return _commit(handle) == 0; }
bool Writable(const std::string& path) { return _access(path.c_str(), 2) == 0; }

namespace {

void IdentityOfStat(const struct _stat64& st, FileIdentity* identity) {
  identity->device = static_cast<std::uint64_t>(st.st_dev);
  identity->inode = static_cast<std::uint64_t>(st.st_ino);
  identity->size = static_cast<std::int64_t>(st.st_size);
  identity->mtime_seconds = static_cast<std::int64_t>(st.st_mtime);
  identity->mtime_nanoseconds = 0;
}

}  // namespace

bool IdentityOfHandle(int handle, FileIdentity* identity) {
  struct _stat64 st;
  if (_fstat64(handle, &st) != 0) return false;
  IdentityOfStat(st, identity);
  return true;
}

bool FileIdentityOf(const std::string& path, FileIdentity* identity) {
  struct _stat64 st;
  if (_stat64(path.c_str(), &st) != 0) return false;
  IdentityOfStat(st, identity);
  return true;
}

int CreateNamedTemp(const std::string& prefix, std::string* name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = prefix + "XXXXXX";
    if (_mktemp_s(candidate.data(), candidate.size() + 1) != 0) return -1;
    int fd =
        _open(candidate.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd >= 0) {
      *name = candidate;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

void AllowUnnamedFiles(bool) {}
int CreateUnnamed(const std::string&) { return -1; }
bool LinkUnnamed(int, const std::string&) {
  errno = ENOSYS;
  return false;
}
void MatchOwnerAndMode(int, const std::string&) {}

bool ReplaceTarget(const std::string& from, const std::string& target, bool) {
  return MoveFileExA(from.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

bool RemoveFileNow(const char* name) { return _unlink(name) == 0; }

int ProcessId() { return _getpid(); }

bool ProcessIsGone(long pid) {
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (process == nullptr) return GetLastError() == ERROR_INVALID_PARAMETER;
  ::CloseHandle(process);
  return false;
}

std::vector<int> TerminatingSignals() { return {}; }
void EndRunsBySignal() {}
void HoldSignals() {}
void RestoreSignals() {}

int OpenLockFile(const std::string& path, std::string* reason) {
  int fd = _open(path.c_str(), _O_RDWR | _O_CREAT | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (fd < 0) *reason = ErrorText(errno);
  return fd;
}

bool LockHandle(int handle, bool wait, std::string* reason, bool* busy) {
  HANDLE file = reinterpret_cast<HANDLE>(_get_osfhandle(handle));
  OVERLAPPED at = {};
  DWORD flags = LOCKFILE_EXCLUSIVE_LOCK | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
  if (LockFileEx(file, flags, 0, 1, 0, &at)) return true;
  *busy = GetLastError() == ERROR_LOCK_VIOLATION;
  *reason = *busy ? std::string("held by another run") : std::string("cannot be locked");
  return false;
}

std::string ExecutablePath() {
  char buffer[MAX_PATH * 4];
  DWORD n = GetModuleFileNameA(nullptr, buffer, static_cast<DWORD>(sizeof buffer));
  if (n == 0 || n >= sizeof buffer) return {};
  return std::string(buffer, n);
}

bool MakeDirectory(const std::string& dir, std::string* reason) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (std::filesystem::is_directory(dir, ec)) return true;
  *reason = ec ? ec.message() : ErrorText(ENOTDIR);
  return false;
}

// A program on Windows starts with its standard handles as its parent gave them.
// Windows gives ordinary users no symbolic links, and its folders their own rights: nothing here
// is taken for a link planted by another user.
bool IsSymbolicLink(const std::string&) { return false; }
bool OthersMayWrite(const std::string&) { return false; }

std::int64_t HardLinkCount(const std::string& path) { return FileExists(path) ? 1 : 0; }

bool StandardOutputIsTerminal() { return _isatty(1) != 0; }

void OpenClosedStandardStreams() {}

}  // namespace skelvane
