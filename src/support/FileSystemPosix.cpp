// The file layer's system calls on POSIX systems, with the Linux extras where they exist: files
// without a name (O_TMPFILE), the rename that swaps two files, and /proc/self/exe.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "support/AtomicFiles.h"
#include "support/FileHandles.h"
#include "support/FileNames.h"
#include "support/FileSystem.h"
#include "support/LineReader.h"

namespace skelvane {

namespace {

#if defined(__linux__) && defined(O_TMPFILE)
std::string ProcName(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// Returns -1 where an unnamed file cannot be had: an old kernel (EISDIR, EINVAL), a file system
// without it (EOPNOTSUPP), or no /proc through which the commit could name the file. The caller
// then falls back on a named temporary file, which meets any other error again.
int OpenUnnamed(const std::string& dir) {
  int fd = open(dir.empty() ? "." : dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  if (access(ProcName(fd).c_str(), F_OK) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

bool LinkByProc(int fd, const std::string& name) {
  return linkat(AT_FDCWD, ProcName(fd).c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}
#else
int OpenUnnamed(const std::string&) { return -1; }
bool LinkByProc(int, const std::string&) {
  errno = ENOSYS;
  return false;
}
#endif

// A file that was not synced to the disk is swapped with the target and the old file then
// removed: the file system would otherwise write the new file out before a rename over an
// existing file returns, which costs as much as writing a big script, for a file that can always
// be made again.
enum class Swap { kDone, kNotSwapped, kFailed };
#if defined(__linux__) && defined(RENAME_EXCHANGE)
Swap SwapAndRemove(const std::string& from, const std::string& target) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) != 0) {
    return Swap::kNotSwapped;
  }
  if (unlink(from.c_str()) == 0) return Swap::kDone;
  // What was swapped out cannot be removed (it may have become a directory): swap it back, and
  // let the plain rename meet the same obstacle.
  int error = errno;
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
    return Swap::kNotSwapped;
  }
  errno = error;
  return Swap::kFailed;
}
#else
Swap SwapAndRemove(const std::string&, const std::string&) { return Swap::kNotSwapped; }
#endif

#if defined(__linux__)
std::string OwnPath() {
  std::error_code ec;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : path.string();
}
#else
std::string OwnPath() { return {}; }
#endif

// The signals whose default action ends the process and that a program may catch, less those
// that only a fault raises (SIGSEGV, SIGBUS, ...), which must not be held back.
const int kTerminating[] = {
    SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM, SIGUSR1, SIGUSR2,
    SIGPIPE, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ,
#ifdef SIGIO
    SIGIO,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

int held_count = 0;
sigset_t held_before;

}  // namespace

int LastError() { return errno; }

OpenResult OpenForReading(const std::string& path, int* handle, std::string* reason) {
  // Non-blocking, so that a FIFO or a device never stalls the open; fstat then turns away
  // everything but a regular file.
  *handle = -1;
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    int error = errno;
    *reason = ErrorText(error);
    return error == ENOENT || error == ENOTDIR ? OpenResult::kMissing : OpenResult::kFailed;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    *reason = ErrorText(errno);
    close(fd);
    return OpenResult::kFailed;
  }
  if (!S_ISREG(st.st_mode)) {
    *reason = S_ISDIR(st.st_mode) ? ErrorText(EISDIR) : std::string("Not a regular file");
    close(fd);
    return OpenResult::kFailed;
  }
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  *handle = fd;
  reason->clear();
  return OpenResult::kOpened;
}

long ReadSome(int handle, char* buffer, std::size_t size) {
  for (;;) {
    ssize_t n = read(handle, buffer, size);
    if (n >= 0 || errno != EINTR) return static_cast<long>(n);
  }
}

long WriteSome(int handle, const char* data, std::size_t size) {
  for (;;) {
    ssize_t n = write(handle, data, size);
    if (n >= 0 || errno != EINTR) return static_cast<long>(n);
  }
}

void CloseHandle(int handle) { close(handle); }
int DuplicateHandle(int handle) { return fcntl(handle, F_DUPFD_CLOEXEC, 0); }
bool SeekStart(int handle) { return lseek(handle, 0, SEEK_SET) == 0; }
bool SyncFile(int handle) { return fsync(handle) == 0; }
bool NamesIgnoreCase() { return false; }
bool Writable(const std::string& path) { return access(path.c_str(), W_OK) == 0; }

namespace {

void IdentityOfStat(const struct stat& st, FileIdentity* identity) {
  identity->device = static_cast<std::uint64_t>(st.st_dev);
  identity->inode = static_cast<std::uint64_t>(st.st_ino);
  identity->size = static_cast<std::int64_t>(st.st_size);
  identity->mtime_seconds = static_cast<std::int64_t>(st.st_mtim.tv_sec);
  identity->mtime_nanoseconds = static_cast<std::int64_t>(st.st_mtim.tv_nsec);
}

}  // namespace

bool IdentityOfHandle(int handle, FileIdentity* identity) {
  struct stat st;
  if (fstat(handle, &st) != 0) return false;
  IdentityOfStat(st, identity);
  return true;
}

bool FileIdentityOf(const std::string& path, FileIdentity* identity) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return false;
  IdentityOfStat(st, identity);
  return true;
}

int CreateNamedTemp(const std::string& prefix, std::string* name) {
  std::string pattern = prefix + "XXXXXX";
  int fd = mkstemp(pattern.data());
  if (fd < 0) return -1;
  fcntl(fd, F_SETFD, FD_CLOEXEC);
  *name = pattern;
  return fd;
}

namespace {
bool unnamed_allowed = true;
}  // namespace

void AllowUnnamedFiles(bool allowed) { unnamed_allowed = allowed; }

int CreateUnnamed(const std::string& dir) { return unnamed_allowed ? OpenUnnamed(dir) : -1; }

bool LinkUnnamed(int handle, const std::string& name) { return LinkByProc(handle, name); }

void MatchOwnerAndMode(int handle, const std::string& target) {
  struct stat st;
  if (stat(target.c_str(), &st) != 0) {
    // mkstemp makes a file for its owner alone; give it what a newly created file would get.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(handle, 0666 & ~mask);
    return;
  }
  mode_t mode = st.st_mode & 07777;
  // An ordinary user may not give a file away (EPERM), but may still give it any group of
  // theirs. A file that keeps neither its owner nor its group loses set-id bits, which would
  // otherwise hand the new owner's rights to whoever runs it.
  bool kept = fchown(handle, st.st_uid, st.st_gid) == 0;
  if (!kept) {
    if (fchown(handle, static_cast<uid_t>(-1), st.st_gid) != 0) mode &= ~static_cast<mode_t>(06000);
  }
  fchmod(handle, mode);
}

bool ReplaceTarget(const std::string& from, const std::string& target, bool durable) {
  Swap swap = durable ? Swap::kNotSwapped : SwapAndRemove(from, target);
  if (swap != Swap::kNotSwapped) return swap == Swap::kDone;
  return rename(from.c_str(), target.c_str()) == 0;
}

bool RemoveFileNow(const char* name) { return unlink(name) == 0; }

bool RemoveFolderNow(const char* path) { return rmdir(path) == 0; }

int ProcessId() { return static_cast<int>(getpid()); }

bool ProcessIsGone(long pid) {
  return pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

std::vector<int> TerminatingSignals() {
  std::vector<int> signals(std::begin(kTerminating), std::end(kTerminating));
#if defined(SIGRTMIN) && defined(SIGRTMAX)
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) signals.push_back(s);
#endif
  return signals;
}

// The handler of EndRunsBySignal: removes the named temporaries, then lets the signal take its
// default course, so that whoever started the run sees it end by that signal.
extern "C" void EndBySignal(int signal_number) {
  RemoveTemporariesNow();
  struct sigaction fallback = {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal_number, &fallback, nullptr);
  sigset_t own;
  sigemptyset(&own);
  sigaddset(&own, signal_number);
  sigprocmask(SIG_UNBLOCK, &own, nullptr);
  raise(signal_number);
}

// A signal ignored when the program started (SIGHUP under nohup, SIGPIPE) stays ignored.
void EndRunsBySignal() {
  std::vector<int> signals = TerminatingSignals();
  struct sigaction action = {};
  action.sa_handler = EndBySignal;
  sigemptyset(&action.sa_mask);
  for (int s : signals) sigaddset(&action.sa_mask, s);  // one handler at a time
  for (int s : signals) {
    struct sigaction before = {};
    if (sigaction(s, nullptr, &before) != 0 || before.sa_handler == SIG_IGN) continue;
    sigaction(s, &action, nullptr);
  }
}
void HoldSignals() {
  if (held_count++ > 0) return;
  sigset_t set;
  sigemptyset(&set);
  for (int s : TerminatingSignals()) sigaddset(&set, s);
  sigprocmask(SIG_BLOCK, &set, &held_before);
}

void RestoreSignals() {
  if (held_count == 0 || --held_count > 0) return;
  sigprocmask(SIG_SETMASK, &held_before, nullptr);
}

int OpenLockFile(const std::string& path, std::string* reason) {
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (fd < 0) {
    int error = errno;
    struct stat st;
    // O_NOFOLLOW refuses a link with ELOOP, whose text speaks of loops.
    bool link = error == ELOOP && lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    *reason = link ? std::string("is a symbolic link, not a lock file") : ErrorText(error);
    return -1;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    *reason = "is not a regular file, not a lock file";
    close(fd);
    return -1;
  }
  return fd;
}

bool LockHandle(int handle, bool wait, std::string* reason, bool* busy) {
  for (;;) {
    if (flock(handle, LOCK_EX | (wait ? 0 : LOCK_NB)) == 0) return true;
    if (errno != EINTR) break;
  }
  *busy = errno == EWOULDBLOCK;
  *reason = *busy ? std::string("held by another run") : ErrorText(errno);
  return false;
}

std::string ExecutablePath() { return OwnPath(); }

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

std::string PathText(const std::filesystem::path& path) { return path.string(); }

std::string EnvironmentText(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

bool MakeDirectory(const std::string& dir, std::string* reason) {
  std::error_code ec;
  if (std::filesystem::is_directory(dir, ec)) return true;
  // The folders above first, as far as they are missing.
  std::string path = dir;
  while (!path.empty() && (path.back() == '/')) path.pop_back();
  std::string parent = DirectoryOf(path);
  while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
  if (!parent.empty() && parent != path && !std::filesystem::exists(parent, ec) &&
      !MakeDirectory(parent, reason)) {
    return false;
  }
  if (mkdir(path.c_str(), 0700) == 0 ||
      (errno == EEXIST && std::filesystem::is_directory(path, ec))) {
    return true;
  }
  *reason = ErrorText(errno);
  return false;
}

bool IsSymbolicLink(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool OthersMayWrite(const std::string& dir) {
  struct stat st;
  if (stat(dir.empty() ? "." : dir.c_str(), &st) != 0) return false;
  if ((st.st_mode & S_IWOTH) != 0) return true;
  if (st.st_uid != geteuid() && (st.st_mode & S_IWUSR) != 0) return true;
  if ((st.st_mode & S_IWGRP) == 0 || st.st_gid == getegid()) return false;
  // A group-writable folder of a group the user belongs to is shared on purpose.
  int count = getgroups(0, nullptr);
  std::vector<gid_t> groups(count > 0 ? static_cast<std::size_t>(count) : 0);
  if (count > 0) count = getgroups(count, groups.data());
  for (int i = 0; i < count; ++i) {
    if (groups[static_cast<std::size_t>(i)] == st.st_gid) return false;
  }
  return true;
}

std::int64_t HardLinkCount(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_nlink) : 0;
}

bool StandardOutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

void OpenClosedStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is taken, which is fd itself as those below it are open now.
    int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
}

}  // namespace skelvane
