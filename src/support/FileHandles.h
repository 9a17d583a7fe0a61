// The operating-system calls under the file layer, by open handle. The platform's files
// implement them (FileSystemPosix.cpp; FileSystemWindows.cpp and its siblings); the line reader
// and the atomic file set are written on top of them only. Nothing outside src/support uses
// this header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace skelvane {

struct FileIdentity;
enum class OpenResult;

// The text the system gives for an error number ("No such file or directory").
std::string ErrorText(int error);
// The error number of the last failed call.
int LastError();

// Opens a regular file for reading without waiting on a FIFO or a device. kMissing when nothing
// is there (a dangling link counts as nothing); kFailed, with *reason, when something is there
// that cannot be opened or is no regular file.
OpenResult OpenForReading(const std::string& path, int* handle, std::string* reason);
// The bytes read (0 at the end), or -1 with LastError() set. Restarts after a signal.
long ReadSome(int handle, char* buffer, std::size_t size);
// The bytes written, or -1 with LastError() set. Restarts after a signal.
long WriteSome(int handle, const char* data, std::size_t size);
void CloseHandle(int handle);
// A second handle on the same open file, sharing its position; -1 on failure.
int DuplicateHandle(int handle);
[[nodiscard]] bool SeekStart(int handle);
[[nodiscard]] bool SyncFile(int handle);
[[nodiscard]] bool IdentityOfHandle(int handle, FileIdentity* identity);
// True where the file system takes names that differ only in case for one name.
bool NamesIgnoreCase();
// True when the current user may write the existing file path.
bool Writable(const std::string& path);

// Creates a new file prefix + six random characters, for its owner alone. Returns its handle
// and sets *name, or returns -1.
int CreateNamedTemp(const std::string& prefix, std::string* name);
// A file in dir that has no name, so that nothing is left behind when the process dies before
// the commit; -1 where the platform or the file system cannot have that.
int CreateUnnamed(const std::string& dir);
// For tests: whether CreateUnnamed may give files without a name (it may unless told not to),
// so that the named temporaries that other platforms use can be tried here too.
void AllowUnnamedFiles(bool allowed);
// Gives the unnamed file handle the name name; fails with EEXIST when that name is taken.
[[nodiscard]] bool LinkUnnamed(int handle, const std::string& name);
// Gives the file handle the mode of target, and its owner and group where the system allows;
// a new target gets the mode any newly created file would get.
void MatchOwnerAndMode(int handle, const std::string& target);
// Renames from over target in one step. durable says the file was synced already.
[[nodiscard]] bool ReplaceTarget(const std::string& from, const std::string& target, bool durable);
// Removes a file; safe to call from a signal handler.
bool RemoveFileNow(const char* name);
// Removes an empty folder; safe to call from a signal handler.
bool RemoveFolderNow(const char* path);

int ProcessId();
// True when no process of that id exists any more.
bool ProcessIsGone(long pid);

// Holds back the signals that would end the process, counting nested calls; RestoreSignals
// undoes the outermost one, and the signals that came meanwhile are delivered then.
void HoldSignals();
void RestoreSignals();

// Opens (creating with mode 0600 when missing) a lock file; -1 and *reason on failure. A
// symbolic link, a directory or anything but a regular file at path is such a failure.
int OpenLockFile(const std::string& path, std::string* reason);
// Takes the exclusive lock on handle; wait says whether to wait for it. On failure *busy says
// whether another holder has it (rather than the file system refusing locks).
[[nodiscard]] bool LockHandle(int handle, bool wait, std::string* reason, bool* busy);

}  // namespace skelvane
