// The atomic file set: files written in full beside their targets and renamed over them
// together at the end of a run, the cleanup of temporaries that a run left behind, and the lock
// that lets runs sharing a home take turns at the commit.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace skelvane {

// A file written in full beside its target and then renamed over it, so that the target is
// either as it was or complete. On Linux the file has no name at all until the commit: it is held
// open in handle, so that a process that dies at any point leaves nothing behind. Where that is not
// possible it is a named temporary file and handle is -1. PendingFiles owns what it is given.
//
// A temporary's name is ".NAME.tmp-PID-XXXXXX" beside the file NAME it will replace, where PID is
// the writing process: RemoveStaleTemporaries finds those of processes that are gone.
struct Replacement {
  std::string temp_name;  // empty while the file has no name
  std::string target;     // as the caller named it
  std::string place;      // target with its symbolic links followed: what the rename replaces
  int handle = -1;        // the open file without a name, or -1
  bool durable = false;   // the file was synced to the disk, and so may be renamed at once
};

// Writes lines ended by CR LF into a temporary file in the target's directory (one without a name
// where the platform allows it). A target that is a symbolic link is written where the link
// leads, and the link stays; the file replaced keeps its mode, and its owner and group where the
// system allows.
class TextWriter {
 public:
  TextWriter();
  ~TextWriter();  // discards an unfinished file
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  // Returns false when the target cannot be written: its directory is missing or not writable,
  // or the target exists and is not a writable regular file. Reason() then says why. Removes
  // the stale temporaries of the target's directory first (RemoveStaleTemporaries).
  [[nodiscard]] bool Create(const std::string& target);
  bool IsOpen() const { return handle_ >= 0; }
  void WriteLine(std::string_view line);
  // Writes lines that already end in CR LF.
  void WriteText(std::string_view text);
  // A line written in place: BeginLine gives room for up to size bytes (size at most 255), and
  // EndLine ends the line after the bytes written there, up to end.
  char* BeginLine(std::size_t size);
  void EndLine(const char* end);
  // Flushes the file and hands it over. Returns false (and removes the file) when any write
  // failed, with Reason() saying why ("No space left on device"); otherwise *done holds the
  // file and its target, to be given to PendingFiles. Requires: IsOpen().
  [[nodiscard]] bool Finish(bool durable, Replacement* done);
  // Closes and removes the file.
  void Discard();
  // The system's reason for the last failure of Create or Finish.
  const std::string& Reason() const { return reason_; }

 private:
  void Flush();
  void WriteFailed();

  int handle_ = -1;
  bool failed_ = false;
  std::string reason_;
  std::string temp_name_;
  std::string target_;
  std::string place_;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
};

// The files that a run has written, renamed over their targets together when it succeeds.
//
// The order of the commit. The run adds its databases as it finishes them and its script last,
// once the script is complete; the script is what the databases go with. So the file added last
// is renamed first, and when it cannot be, no other file is renamed either: every target stays
// as it was, and the run fails as a whole. The others follow in the order added, each on its
// own, as a database that cannot be written never stops the run: one that fails stays as it was
// and is reported. A failure part way thus leaves either nothing changed, or the script and the
// databases that could be written, with each one that could not named.
//
// The signals that would end the process wait until the commit is done (HoldSignals), so that a
// signal never leaves some files renamed and others not.
class PendingFiles {
 public:
  PendingFiles() = default;
  ~PendingFiles() { Discard(); }
  PendingFiles(const PendingFiles&) = delete;
  PendingFiles& operator=(const PendingFiles&) = delete;

  // A later version of the same target supersedes the earlier one, and keeps its place.
  void Add(Replacement replacement);
  // Removes the file queued for target, if any; the target stays as it is.
  void Withdraw(const std::string& target);
  // Renames every file over its target in the order above. Returns the targets that were not
  // replaced, in the order added (their temporary files are removed).
  std::vector<std::string> Commit();
  // The same; *reasons gets the system's reason for each target returned, in the same order.
  std::vector<std::string> Commit(std::vector<std::string>* reasons);
  // Removes every temporary file (or closes it, when it has no name); the targets stay as they
  // were.
  void Discard();
  // The targets of the files added and not yet committed or discarded, in the order added.
  std::vector<std::string> Targets() const;

 private:
  std::vector<Replacement> files_;
};

// Replaces the file at path, alone, by text (its line ends as given) the way a run commits: a
// temporary beside it, synced, then renamed over it. Returns false with the system's reason in
// *reason when it could not be written or replaced; the file is then as it was.
[[nodiscard]] bool ReplaceFile(const std::string& path, std::string_view text,
                               std::string* reason);

// Removes the temporaries in dir (empty: the current directory) whose writing process is gone:
// those a run killed outright left behind. A temporary of a live process is left alone.
void RemoveStaleTemporaries(const std::string& dir);

// Removes the named temporaries this process has made and not yet renamed or removed. Safe to
// call from a signal handler (it only calls unlink on a fixed table of names), so that a handler
// for SIGINT, SIGTERM and the like can clean up before it re-raises the signal. Files without a
// name need nothing: they go with the process. Names longer than 4095 bytes are not in the table.
void RemoveTemporariesNow();

// Names a file or a folder of this process's own that RemoveTemporariesNow removes as well: the
// copy of standard input, the script held for standard output, the private folder that holds
// them. The files go first, then the folders, each only once it is empty. ForgetOwnFolder
// forgets a folder and every file remembered under it, for an owner that removes them itself.
// Names longer than 4095 bytes are not remembered; at most four files and two folders are.
void RememberOwnFile(const std::string& name);
void RememberOwnFolder(const std::string& path);
void ForgetOwnFolder(const std::string& path);

// The signals that would end the process and that a handler may catch (SIGHUP, SIGINT, SIGTERM,
// SIGUSR1, ...); PendingFiles::Commit holds these back. Empty where the platform has none.
std::vector<int> TerminatingSignals();

// Makes every terminating signal that is not ignored end the process as a stop at a prompt ends
// a run: nothing is committed, the named temporaries are removed (RemoveTemporariesNow; those
// without a name go with the process), and the signal then takes its default course, so that
// whoever started the process sees it end by that signal. The commit holds these signals back
// (SignalsHeld), so a run never ends half committed. For batch mode, once at its start.
void EndRunsBySignal();

// While one of these lives, the terminating signals wait; they are delivered when the last one
// goes. Nesting is allowed. Not for use in a signal handler.
class SignalsHeld {
 public:
  SignalsHeld();
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;
};

// The name of the lock file of a home: dir + "." + base + ".lock" (".SKELVANE.lock").
// Requires: dir is empty or ends in a separator.
std::string LockFileName(const std::string& dir, std::string_view base);

// An exclusive lock on a home, held through an advisory lock on its lock file (flock), so that
// runs sharing the home take turns. The lock file is created for its owner alone (mode 0600)
// when missing and removed by the holder when it lets go, so a home keeps no file of it; a
// process that ends without Unlock leaves the file, which the next holder takes over. The lock
// goes with the process, however it ends.
class HomeLock {
 public:
  HomeLock() = default;
  ~HomeLock() { Unlock(); }
  HomeLock(const HomeLock&) = delete;
  HomeLock& operator=(const HomeLock&) = delete;

  // Waits until this lock alone holds the lock file path. Returns false, with the system's
  // reason in *reason, when the file cannot be opened or locked.
  [[nodiscard]] bool Lock(const std::string& path, std::string* reason);
  // The same without waiting: false when another holds the lock (*reason then says so, and
  // *held_by_another, when given, is set true; it is set false for any other failure).
  [[nodiscard]] bool TryLock(const std::string& path, std::string* reason,
                             bool* held_by_another = nullptr);
  bool IsLocked() const { return handle_ >= 0; }
  void Unlock();

 private:
  bool Take(const std::string& path, bool wait, std::string* reason, bool* held_by_another);

  int handle_ = -1;
  std::string path_;
};

}  // namespace skelvane
