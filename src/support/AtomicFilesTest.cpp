/*
 * Exercises the atomic file set against real directories: a TextWriter writes a file for a target,
 * Finish turns it into a Replacement, and PendingFiles renames it into place or drops it. Checks
 * compare the directory's names and the target's bytes before and after each stage, so a temporary
 * left behind or a target touched too early shows up. AllowUnnamedFiles chooses between files
 * without a name and named temporaries; tests that switch it must switch it back, as later tests
 * share the setting. Tests that need a killed process, a signal, a lower privilege or a second
 * lock holder run that part in a child process and judge it by its exit status.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/AtomicFiles.h"

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif

#include "TestSupport.h"
#include "support/FileHandles.h"
#include "support/FileNames.h"
#include "support/FileSystem.h"
#include "support/LineReader.h"

namespace skelvane {
namespace {

using skelvane::testing::CrLf;
using skelvane::testing::ReadFile;
using skelvane::testing::TempDir;
using skelvane::testing::WriteFile;
using Names = std::vector<std::string>;

// The names in dir, sorted.
Names Listing(const std::string& dir) {
  // The iterator gives names in no fixed order, so they are sorted to compare with a literal list.
  // The sort is by byte: names starting with "." come first, then capitals, then small letters. It
  // also lists dot files, so named temporaries are seen.
  Names names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The digits run 0 to 9 and start over, so n = 12 gives "012345678901". A stretch lost or written
// twice at a buffer's edge changes the length or breaks the sequence, which a line of one repeated
// character would hide.
std::string Digits(std::size_t n) {
  std::string text;
  for (std::size_t i = 0; i < n; ++i) text += static_cast<char>('0' + i % 10);
  return text;
}

// Writes a finished file for target and hands it to pending.
void AddFile(PendingFiles& pending, const std::string& target, const std::string& text) {
  // A failed ASSERT returns from this helper alone, not from the test that called it; the caller
  // goes on with nothing added to pending.
  TextWriter writer;
  ASSERT_TRUE(writer.Create(target)) << writer.Reason();
  writer.WriteLine(text);
  Replacement done;
  // On success the file belongs to done and then to pending, so the writer's destructor at the end
  // of this function has nothing left to discard.
  ASSERT_TRUE(writer.Finish(true, &done)) << writer.Reason();
  pending.Add(done);
}

// Named temporaries in place of files without a name, while it lives.
class NamedTemporaries {
 public:
  // The setting applies beyond this object, and the destructor sets it to true whatever it was
  // before, so these do not nest. Declare one ahead of the writers it is meant for.
  NamedTemporaries() { AllowUnnamedFiles(false); }
  ~NamedTemporaries() { AllowUnnamedFiles(true); }
};

// Follows one file through every stage, with an empty line and a line holding a zero byte among
// its contents.
TEST(TextWriter, WritesCrLfLinesBesideTargetUntilCommitted) {
  TempDir dir;
  const std::string target = dir.File("OUT.SCR");
  TextWriter writer;
  ASSERT_TRUE(writer.Create(target));
  EXPECT_TRUE(writer.IsOpen());
  writer.WriteLine("Grid mm;");
  writer.WriteLine("");
  // The length 3 is needed: built from the literal alone, the string would stop at the zero byte
  // and hold just "a".
  writer.WriteLine(std::string("a\0b", 3));
  // Zero names when the file has none, one when it is a named temporary; both are allowed, so the
  // test holds on either kind of file system.
  ASSERT_LE(Listing(dir.Path()).size(), 1u) << "at most a temporary file in the target's directory";
  EXPECT_EQ(ReadFile(target), "<missing>");

  Replacement done;
  ASSERT_TRUE(writer.Finish(false, &done));
  EXPECT_FALSE(writer.IsOpen());
  EXPECT_EQ(done.target, target);
  // Either a file without a name, still open, or a named one beside the target.
  if (done.temp_name.empty()) {
    EXPECT_GE(done.handle, 0);
    EXPECT_TRUE(Listing(dir.Path()).empty());
  } else {
    EXPECT_EQ(done.handle, -1);
    EXPECT_EQ(DirectoryOf(done.temp_name), dir.Path());
    EXPECT_EQ(Listing(dir.Path()).size(), 1u);
  }
  EXPECT_EQ(ReadFile(target), "<missing>");

  // Ownership passes from done to pending here; a Replacement that is never added would have
  // nobody to close its handle or remove its temporary.
  PendingFiles pending;
  pending.Add(done);
  EXPECT_EQ(pending.Commit(), Names{});
  EXPECT_EQ(ReadFile(target), CrLf({"Grid mm;", "", std::string("a\0b", 3)}));
  // The exact listing shows that the target appeared and that no temporary stayed beside it.
  EXPECT_EQ(Listing(dir.Path()), Names{"OUT.SCR"});
}

// 65534 bytes and their CR LF make exactly 65536, one full buffer, and the neighbouring sizes put
// the line end on either side of that edge. The line "start" already takes 7 bytes, so the long
// line also begins part way into the buffer.
TEST(TextWriter, WritesLinesLongerThanItsBuffer) {
  // Sizes around the 64 KiB buffer, each followed by a short line.
  const std::size_t sizes[] = {65533, 65534, 65535, 65536, 65537, 131071, 131072, 200000};
  for (std::size_t size : sizes) {
    SCOPED_TRACE("line of " + std::to_string(size));
    TempDir dir;
    const std::string target = dir.File("big.txt");
    TextWriter writer;
    ASSERT_TRUE(writer.Create(target));
    writer.WriteLine("start");
    writer.WriteLine(Digits(size));
    writer.WriteLine("end");
    Replacement done;
    ASSERT_TRUE(writer.Finish(true, &done));
    PendingFiles pending;
    pending.Add(done);
    EXPECT_TRUE(pending.Commit().empty());
    std::string written = ReadFile(target);
    // The 14 bytes beyond the long line are "start" with its line end (7), the long line's own CR
    // LF (2) and "end" with its line end (5).
    EXPECT_EQ(written.size(), size + 14);
    // Compared inside EXPECT_TRUE so that a failure does not print two strings of up to 200000
    // characters.
    EXPECT_TRUE(written == CrLf({"start", Digits(size), "end"}));
  }
}

TEST(TextWriter, CommitReplacesTargetOnlyThen) {
  TempDir dir;
  const std::string target = dir.File("SKELVANE.ldf");
  WriteFile(target, "old\r\n");
  TextWriter writer;
  ASSERT_TRUE(writer.Create(target));
  writer.WriteLine("new");
  Replacement done;
  ASSERT_TRUE(writer.Finish(false, &done));
  // Finishing must not touch the target, and neither must Add below; only Commit may. The old
  // bytes are therefore read again after each step.
  EXPECT_EQ(ReadFile(target), "old\r\n");
  PendingFiles pending;
  pending.Add(done);
  EXPECT_EQ(ReadFile(target), "old\r\n");
  EXPECT_TRUE(pending.Commit().empty());
  EXPECT_EQ(ReadFile(target), "new\r\n");
  EXPECT_EQ(Listing(dir.Path()), Names{"SKELVANE.ldf"});
}

// What a run wrote is read back before its commit, with or without a name, and the commit then
// puts the same bytes in place.
TEST(TextWriter, FinishedFileReadsBackBeforeItsCommit) {
  // Both kinds of file take the same path, as the reader has to work from a handle in one case and
  // from a name in the other.
  for (bool named : {false, true}) {
    SCOPED_TRACE(named ? "named temporary" : "file without a name");
    AllowUnnamedFiles(!named);
    TempDir dir;
    const std::string target = dir.File("BOARD.SCR");
    WriteFile(target, "old\r\n");
    TextWriter writer;
    ASSERT_TRUE(writer.Create(target));
    writer.WriteLine("SIGNAL 'GND'");
    writer.WriteLine("   ;");
    Replacement done;
    ASSERT_TRUE(writer.Finish(false, &done));
    TextReader reader;
    ASSERT_TRUE(reader.OpenWritten(done));
    std::vector<std::string> lines;
    std::string_view line;
    while (reader.ReadLine(&line)) lines.emplace_back(line);
    // Lines come back without their CR LF, and leading blanks are kept.
    EXPECT_EQ(lines, (std::vector<std::string>{"SIGNAL 'GND'", "   ;"}));
    reader.Close();
    // Reading the finished file back leaves the target alone; the commit below must still find the
    // whole file, wherever the reader stopped in it.
    EXPECT_EQ(ReadFile(target), "old\r\n");
    PendingFiles pending;
    pending.Add(done);
    EXPECT_TRUE(pending.Commit().empty());
    EXPECT_EQ(ReadFile(target), CrLf({"SIGNAL 'GND'", "   ;"}));
  }
  // The last pass switched files without a name off; later tests expect them to be allowed.
  AllowUnnamedFiles(true);
}

// Each block ends the life of its writer or pending files before the directory is listed, so what
// is checked is what the destructors left.
TEST(TextWriter, DiscardLeavesTargetAsItWas) {
  TempDir dir;
  const std::string target = dir.File("OUT.SCR");
  WriteFile(target, "old");
  {
    TextWriter writer;
    ASSERT_TRUE(writer.Create(target));
    writer.WriteLine("new");
    writer.Discard();
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_EQ(Listing(dir.Path()), Names{"OUT.SCR"});
  }
  {
    TextWriter writer;  // an unfinished writer discards when it goes
    ASSERT_TRUE(writer.Create(target));
    writer.WriteLine("new");
  }
  EXPECT_EQ(Listing(dir.Path()), Names{"OUT.SCR"});
  {
    PendingFiles pending;  // finished files that are never committed are removed
    TextWriter writer;
    ASSERT_TRUE(writer.Create(target));
    writer.WriteLine("new");
    Replacement done;
    ASSERT_TRUE(writer.Finish(false, &done));
    pending.Add(done);
    // OUT.SCR alone when the finished file has no name, and OUT.SCR with its temporary when it has
    // one.
    ASSERT_EQ(Listing(dir.Path()).size(), done.temp_name.empty() ? 1u : 2u);
  }
  EXPECT_EQ(Listing(dir.Path()), Names{"OUT.SCR"});
  {
    PendingFiles pending;
    TextWriter writer;
    ASSERT_TRUE(writer.Create(target));
    Replacement done;
    ASSERT_TRUE(writer.Finish(false, &done));
    pending.Add(done);
    pending.Discard();
    // After Discard nothing is queued, so Commit has nothing to rename and nothing to report. The
    // writer wrote no lines here, so a file wrongly kept would empty the target, and the last
    // check for "old" would fail.
    EXPECT_TRUE(pending.Commit().empty());
  }
  EXPECT_EQ(Listing(dir.Path()), Names{"OUT.SCR"});
  EXPECT_EQ(ReadFile(target), "old");
}

// Both versions are added before the commit, so the second has to push out the first in the queue
// and not merely overwrite it on the disk.
TEST(TextWriter, LaterVersionOfSameTargetWins) {
  TempDir dir;
  const std::string target = dir.File("OUT.SCR");
  PendingFiles pending;
  for (const char* text : {"first", "second"}) {
    TextWriter writer;
    ASSERT_TRUE(writer.Create(target));
    writer.WriteLine(text);
    Replacement done;
    ASSERT_TRUE(writer.Finish(false, &done));
    pending.Add(done);
  }
  // One name at most: the second version's temporary, or none when the files have no names. Two
  // would mean that the first was kept until the commit.
  EXPECT_LE(Listing(dir.Path()).size(), 1u) << "the superseded file is removed at once";
  EXPECT_TRUE(pending.Commit().empty());
  EXPECT_EQ(ReadFile(target), "second\r\n");
  EXPECT_EQ(Listing(dir.Path()), Names{"OUT.SCR"});
}

TEST(TextWriter, RefusesTargetThatCannotBeWritten) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("sub"));
  // In order: a directory that does not exist, a target that is itself a directory, and the same
  // directory with a trailing separator, which leaves no file name.
  const std::string cases[] = {
      dir.File("missing/OUT.SCR"),
      dir.File("sub"),
      dir.File("sub/"),
  };
  for (const std::string& target : cases) {
    TextWriter writer;
    EXPECT_FALSE(writer.Create(target)) << target;
    EXPECT_FALSE(writer.IsOpen()) << target;
  }
  // A refusal must leave no trace: no temporary beside the target or inside it, and the missing
  // directory is not created.
  EXPECT_EQ(Listing(dir.Path()), Names{"sub"});
  EXPECT_TRUE(Listing(dir.File("sub")).empty());
}

#ifndef _WIN32
// Writing to a temporary and renaming it needs only write permission on the directory, so a
// read-only target would be replaced unless Create looked at the target's own mode.
TEST(TextWriter, RefusesReadOnlyTarget) {
  TempDir dir;
  const std::string target = dir.File("OUT.SCR");
  WriteFile(target, "old");
  ASSERT_EQ(chmod(target.c_str(), 0444), 0);
  if (geteuid() == 0) {
    // The superuser may write any file; check as an ordinary user in a directory that user
    // could write to, so that only the target's own mode stands in the way.
    ASSERT_EQ(chmod(dir.Path().c_str(), 0777), 0);
    // The ids are changed in the child that EXPECT_EXIT starts, so the test process keeps its
    // rights. The group goes first, since after setuid the child may no longer change it. Exit 0
    // means refused, 1 accepted, 2 that the ids could not be changed.
    EXPECT_EXIT(
        {
          if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
          TextWriter writer;
          _exit(writer.Create(target) ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
  } else {
    TextWriter writer;
    EXPECT_FALSE(writer.Create(target));
  }
  EXPECT_EQ(ReadFile(target), "old");
  EXPECT_EQ(Listing(dir.Path()), Names{"OUT.SCR"});
}

// The rename puts a new file in the old one's place, so the mode has to be carried over to it
// before or at the commit; it does not survive by itself.
TEST(TextWriter, ReplacementKeepsTargetMode) {
  TempDir dir;
  const std::string target = dir.File("SKELVANE.pdf");
  WriteFile(target, "old");
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  TextWriter writer;
  ASSERT_TRUE(writer.Create(target));
  writer.WriteLine("new");
  Replacement done;
  ASSERT_TRUE(writer.Finish(false, &done));
  PendingFiles pending;
  pending.Add(done);
  ASSERT_TRUE(pending.Commit().empty());
  struct stat st;
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  // The mask 07777 drops the file type bits that st_mode also carries and leaves the permission
  // bits to compare.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(ReadFile(target), "new\r\n");

  // A new file gets the mode any newly created file would get.
  const std::string fresh = dir.File("NEW.SCR");
  // The same writer, Replacement and pending files serve a second time: Finish and Commit leave
  // them ready for another file.
  ASSERT_TRUE(writer.Create(fresh));
  ASSERT_TRUE(writer.Finish(false, &done));
  pending.Add(done);
  ASSERT_TRUE(pending.Commit().empty());
  // umask has no call that only reads it, so it is set to 0 and put back at once. With a mask of
  // 022 the new file must have mode 0666 & ~022 = 0644.
  mode_t mask = umask(0);
  umask(mask);
  ASSERT_EQ(stat(fresh.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0666u & ~mask);
}
#endif

#ifdef __linux__
// The open descriptors of this process.
std::size_t OpenDescriptors() {
  // The iterator itself holds a descriptor on the directory while it counts, so the result
  // includes that one. It does so at each call, which makes two counts comparable, though neither
  // is the exact number open.
  std::size_t n = 0;
  for (auto it = std::filesystem::directory_iterator("/proc/self/fd");
       it != std::filesystem::directory_iterator(); ++it) {
    ++n;
  }
  return n;
}

// True when dir can hold a file without a name that /proc can name again.
bool UnnamedFilesWork(const std::string& dir) {
  // O_TMPFILE makes a file that has no entry in dir, so closing it is all the cleanup needed. A
  // file system without support fails the open.
  int fd = open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // For descriptor 7 this asks whether /proc/self/fd/7 exists. A file without a name can be linked
  // into a directory through that path, so without /proc it could not get its name at the commit.
  bool nameable = access(("/proc/self/fd/" + std::to_string(fd)).c_str(), F_OK) == 0;
  close(fd);
  return nameable;
}

TEST(TextWriter, FileHasNoNameBeforeItsCommit) {
  TempDir dir;
  if (!UnnamedFilesWork(dir.Path())) GTEST_SKIP() << "no files without a name here";
  const std::string script = dir.File("BOARD.SCR");  // new: the file takes its name directly
  const std::string map = dir.File("SKELVANE.ldf");  // there: named beside it, then renamed
  WriteFile(map, "old\r\n");
  // Counted before any file is made, so that the later counts show just the descriptors that the
  // pending files hold.
  const std::size_t open_before = OpenDescriptors();
  {
    PendingFiles pending;
    for (const std::string& target : {script, map}) {
      TextWriter writer;
      ASSERT_TRUE(writer.Create(target));
      writer.WriteLine(target);
      // The listing is taken while the writer is open and has written a line: the new file must
      // not show up even then.
      EXPECT_EQ(Listing(dir.Path()), Names{"SKELVANE.ldf"});
      Replacement done;
      ASSERT_TRUE(writer.Finish(true, &done));
      EXPECT_TRUE(done.temp_name.empty());
      EXPECT_GE(done.handle, 0);
      pending.Add(done);
    }
    EXPECT_EQ(Listing(dir.Path()), Names{"SKELVANE.ldf"});
    EXPECT_EQ(ReadFile(map), "old\r\n");
    // The writers are gone by now, so the two extra descriptors are those held by the Replacements
    // in pending.
    EXPECT_EQ(OpenDescriptors(), open_before + 2) << "each file is held open until the commit";
    EXPECT_TRUE(pending.Commit().empty());
  }
  EXPECT_EQ(ReadFile(script), CrLf({script}));
  EXPECT_EQ(ReadFile(map), CrLf({map}));
  EXPECT_EQ(Listing(dir.Path()), (Names{"BOARD.SCR", "SKELVANE.ldf"}));
  // A handle that the commit failed to close would make no difference to the names or bytes above;
  // only this count shows it.
  EXPECT_EQ(OpenDescriptors(), open_before);
}

TEST(TextWriter, FileThatIsNotCommittedLeavesNoNameAndNoHandle) {
  TempDir dir;
  const std::string target = dir.File("OUT.SCR");
  WriteFile(target, "old");
  const std::size_t open_before = OpenDescriptors();
  // Each row is one way for a file to end without a commit. The lambdas capture nothing, so they
  // convert to plain function pointers, and the target is passed in instead.
  struct Row {
    const char* name;
    void (*end)(const std::string& target);
  };
  const Row rows[] = {
      {"writer discarded",
       [](const std::string& t) {
         TextWriter writer;
         ASSERT_TRUE(writer.Create(t));
         writer.WriteLine("new");
         writer.Discard();
       }},
      {"writer dropped unfinished",
       [](const std::string& t) {
         TextWriter writer;
         ASSERT_TRUE(writer.Create(t));
         writer.WriteLine("new");
       }},
      {"writer used again before it finished",
       [](const std::string& t) {
         TextWriter writer;
         ASSERT_TRUE(writer.Create(t));
         // The second Create finds the first file still open and has to let it go; otherwise its
         // descriptor, or its named temporary, would outlive the writer.
         ASSERT_TRUE(writer.Create(t));
         writer.Discard();
       }},
      {"pending files discarded",
       [](const std::string& t) {
         PendingFiles pending;
         AddFile(pending, t, "new");
         pending.Discard();
       }},
      {"pending files dropped",
       [](const std::string& t) {
         PendingFiles pending;
         AddFile(pending, t, "new");
       }},
      {"superseded, then dropped",
       [](const std::string& t) {
         PendingFiles pending;
         AddFile(pending, t, "first");
         AddFile(pending, t, "second");
       }},
  };
  // One set of checks serves every row: the descriptor count is back where it was, no name was
  // added, and the target keeps its bytes.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    row.end(target);
    EXPECT_EQ(OpenDescriptors(), open_before);
    EXPECT_EQ(Listing(dir.Path()), Names{"OUT.SCR"});
    EXPECT_EQ(ReadFile(target), "old");
  }

  // A commit that fails lets go of its file too.
  const std::string blocked = dir.File("SKELVANE.pdf");
  PendingFiles pending;
  // The file has to be added before the directory is made: Create refuses a target that is a
  // directory, and the failure wanted here is the commit's.
  AddFile(pending, blocked, "new");
  std::filesystem::create_directory(blocked);
  WriteFile(blocked + "/keep", "k");
  EXPECT_EQ(pending.Commit(), Names{blocked});
  EXPECT_EQ(OpenDescriptors(), open_before);
  EXPECT_EQ(Listing(dir.Path()), (Names{"OUT.SCR", "SKELVANE.pdf"}));
}

// Skipped where files without a name do not work, as a named temporary does outlive a killed
// process and is left for RemoveStaleTemporaries.
TEST(TextWriter, ProcessKilledBeforeItsCommitLeavesNothingBehind) {
  TempDir dir;
  if (!UnnamedFilesWork(dir.Path())) GTEST_SKIP() << "no files without a name here";
  const std::string script = dir.File("OUT.SCR");
  WriteFile(script, "old");
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // One file finished and waiting for the commit, one half written.
    PendingFiles pending;
    TextWriter finished;
    TextWriter unfinished;
    if (!finished.Create(script) || !unfinished.Create(dir.File("SKELVANE.pdf"))) _exit(1);
    // 100000 lines of 26 bytes, line ends included, come to 2.6 million bytes, far more than the
    // 64 KiB buffer, so both files hold data on the file system when the process dies.
    for (int i = 0; i < 100000; ++i) {
      finished.WriteLine("a line of the new script");
      unfinished.WriteLine("a line of the new definitions");
    }
    Replacement done;
    if (!finished.Finish(true, &done)) _exit(1);
    pending.Add(done);
    // SIGKILL cannot be caught, so no handler and no destructor runs. The _exit after it is
    // reached only if the kill fails, and then fails the parent's check of the status.
    kill(getpid(), SIGKILL);
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
  EXPECT_EQ(Listing(dir.Path()), Names{"OUT.SCR"});
  EXPECT_EQ(ReadFile(script), "old");
}
#endif

TEST(PendingFiles, ReportsTargetsThatCouldNotBeReplaced) {
  TempDir dir;
  const std::string blocked = dir.File("OUT.SCR");
  const std::string fine = dir.File("OUT.LOG");
  PendingFiles pending;
  // The blocked target goes in first and the good one last. The file added last is renamed first
  // and decides whether the rest go ahead, so in the opposite order neither would be replaced.
  for (const std::string& target : {blocked, fine}) {
    TextWriter writer;
    ASSERT_TRUE(writer.Create(target));
    writer.WriteLine("x");
    Replacement done;
    ASSERT_TRUE(writer.Finish(false, &done));
    pending.Add(done);
  }
  // A non-empty directory now stands where the script should go.
  std::filesystem::create_directory(blocked);
  WriteFile(blocked + "/keep", "k");
  EXPECT_EQ(pending.Commit(), Names{blocked});
  EXPECT_EQ(ReadFile(fine), "x\r\n");
  EXPECT_EQ(Listing(dir.Path()), (Names{"OUT.LOG", "OUT.SCR"}));
  EXPECT_EQ(Listing(blocked), Names{"keep"});
}

// The run adds its databases first and its script last: the script is renamed first, and when it
// cannot be, nothing is.
TEST(PendingFiles, NothingIsReplacedWhenTheLastFileAddedCannotBe) {
  // The databases are added ahead of the script as in a run, one with an old file in place and one
  // new, so both an unwanted replacement and an unwanted creation would be seen.
  TempDir dir;
  const std::string map = dir.File("SKELVANE.ldf");
  const std::string pins = dir.File("SKELVANE.pdf");
  const std::string script = dir.File("BOARD.SCR");
  WriteFile(map, "old map\r\n");
  PendingFiles pending;
  AddFile(pending, map, "new map");
  AddFile(pending, pins, "new pins");
  AddFile(pending, script, "new script");
  // Made after the three files are finished, so the script's failure comes at its rename, when the
  // commit has not yet touched the databases.
  std::filesystem::create_directory(script);
  WriteFile(script + "/keep", "k");
  std::vector<std::string> reasons;
  // The script is tried first but reported last: the result follows the order added, and reasons
  // runs parallel to it. The databases were not tried at all, so their reason names the script and
  // not a system error.
  EXPECT_EQ(pending.Commit(&reasons), (Names{map, pins, script}));
  ASSERT_EQ(reasons.size(), 3u);
  EXPECT_EQ(reasons[0], "not written, as " + script + " could not be replaced");
  EXPECT_FALSE(reasons[2].empty());
  EXPECT_EQ(ReadFile(map), "old map\r\n");
  // BOARD.SCR is the directory in the way. SKELVANE.pdf is absent, so the new database was not
  // created, and the three temporaries are gone.
  EXPECT_EQ(Listing(dir.Path()), (Names{"BOARD.SCR", "SKELVANE.ldf"}));
}

// The counterpart of the test above: the script can be replaced, so the commit goes on, and a
// database that fails costs only itself.
TEST(PendingFiles, ADatabaseThatCannotBeReplacedLeavesTheOthers) {
  for (bool named : {false, true}) {
    SCOPED_TRACE(named ? "named temporaries" : "files without a name");
    AllowUnnamedFiles(!named);
    TempDir dir;
    const std::string map = dir.File("SKELVANE.ldf");
    const std::string pins = dir.File("SKELVANE.pdf");
    const std::string script = dir.File("BOARD.SCR");
    PendingFiles pending;
    AddFile(pending, map, "new map");
    AddFile(pending, pins, "new pins");
    AddFile(pending, script, "new script");
    std::filesystem::create_directory(map);
    WriteFile(map + "/keep", "k");
    std::vector<std::string> reasons;
    EXPECT_EQ(pending.Commit(&reasons), (Names{map}));
    ASSERT_EQ(reasons.size(), 1u);
    EXPECT_FALSE(reasons[0].empty());
    EXPECT_EQ(ReadFile(pins), "new pins\r\n");
    EXPECT_EQ(ReadFile(script), "new script\r\n");
    // All three names are present, but SKELVANE.ldf is the directory that blocked the map, not a
    // file of the commit.
    EXPECT_EQ(Listing(dir.Path()), (Names{"BOARD.SCR", "SKELVANE.ldf", "SKELVANE.pdf"}));
  }
  // Ends the setting of the last pass, which used named temporaries.
  AllowUnnamedFiles(true);
}

#ifndef _WIN32
// The rows cover refusals by Create. The child process then covers a failure while writing: 10000
// lines of 102 bytes would make 1020000 bytes against a limit of 100000. SIGXFSZ is ignored there,
// as it would otherwise end the process before write could return its error. WriteLine returns
// nothing, so the failure has to be kept until Finish reports it.
TEST(TextWriter, CreateAndFinishGiveTheSystemsReason) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("sub"));
  WriteFile(dir.File("fifo-stand-in"), "");
  // A FIFO can be opened and written like a file, so it has to be told apart by its type; renaming
  // over it would replace the pipe.
  ASSERT_EQ(mkfifo(dir.File("pipe").c_str(), 0600), 0);
  struct Row {
    std::string target;
    std::string reason;
  };
  const Row rows[] = {
      {dir.File("missing/OUT.SCR"), "No such file or directory"},
      {dir.File("sub"), "Is a directory"},
      {dir.File("sub/"), "Is a directory"},
      {dir.File("pipe"), "Not a regular file"},
  };
  for (const Row& row : rows) {
    TextWriter writer;
    EXPECT_FALSE(writer.Create(row.target)) << row.target;
    EXPECT_EQ(writer.Reason(), row.reason) << row.target;
  }

  // A file that grows past what the system allows: the write fails, and Finish says why.
  EXPECT_EXIT(
      {
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit;
        limit.rlim_cur = limit.rlim_max = 100000;
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
        TextWriter writer;
        if (!writer.Create(dir.File("OUT.SCR"))) _exit(3);
        for (int i = 0; i < 10000; ++i) writer.WriteLine(Digits(100));
        Replacement done;
        if (writer.Finish(false, &done)) _exit(4);
        _exit(writer.Reason() == "File too large" ? 0 : 5);
      },
      ::testing::ExitedWithCode(0), "");
  // Neither the refusals nor the child's failed Finish may leave a file, so only the entries made
  // by the test itself remain.
  EXPECT_EQ(Listing(dir.Path()), (Names{"fifo-stand-in", "pipe", "sub"}));
}

TEST(TextWriter, RefusesWhereTheUserMayNotWrite) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("locked"));
  // Mode 0555 lets a user enter and list the folder but not create a file in it.
  ASSERT_EQ(chmod(dir.File("locked").c_str(), 0555), 0);
  // The child may run as another user, who has to be able to pass through the outer directory.
  // Otherwise "Permission denied" could come from there and not from the locked folder.
  ASSERT_EQ(chmod(dir.Path().c_str(), 0777), 0);
  const std::string target = dir.File("locked/OUT.SCR");
  // The superuser is not bound by the folder's mode, so the child gives up that identity first; an
  // ordinary user stays as it is. Exit 2 means that this failed, 3 that Create succeeded, 4 that
  // the reason was another one.
  EXPECT_EXIT(
      {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
        TextWriter writer;
        if (writer.Create(target)) _exit(3);
        _exit(writer.Reason() == "Permission denied" ? 0 : 4);
      },
      ::testing::ExitedWithCode(0), "");
}

// A target that is a symbolic link is replaced where the link leads; the link stays.
TEST(TextWriter, ReplacesWhereALinkLeads) {
  for (bool named : {false, true}) {
    SCOPED_TRACE(named ? "named temporaries" : "files without a name");
    AllowUnnamedFiles(!named);
    TempDir dir;
    std::filesystem::create_directory(dir.File("home"));
    std::filesystem::create_directory(dir.File("shared"));
    WriteFile(dir.File("shared/team.ldf"), "old\r\n");
    // A relative link is resolved from the folder that holds it, not from the current directory:
    // "../shared/team.ldf" in home leads to shared/team.ldf.
    ASSERT_EQ(symlink("../shared/team.ldf", dir.File("home/SKELVANE.ldf").c_str()), 0);
    ASSERT_EQ(symlink("SKELVANE.ldf", dir.File("home/second.ldf").c_str()), 0);  // a chain
    ASSERT_EQ(symlink(dir.File("shared/new.pdf").c_str(), dir.File("home/SKELVANE.pdf").c_str()),
              0);  // leads nowhere yet
    PendingFiles pending;
    // Two links have to be followed here, second.ldf to SKELVANE.ldf to team.ldf. Stopping after
    // the first would replace the link SKELVANE.ldf by a file.
    AddFile(pending, dir.File("home/second.ldf"), "new");
    AddFile(pending, dir.File("home/SKELVANE.pdf"), "pins");
    EXPECT_EQ(pending.Commit(), Names{});
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("home/SKELVANE.ldf")));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("home/second.ldf")));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("home/SKELVANE.pdf")));
    EXPECT_EQ(ReadFile(dir.File("shared/team.ldf")), "new\r\n");
    // The link led to a name that did not exist, and the commit creates the file there.
    EXPECT_EQ(ReadFile(dir.File("shared/new.pdf")), "pins\r\n");
    // Both folders are listed, as a temporary could be left beside the link or beside the file it
    // leads to.
    EXPECT_EQ(Listing(dir.File("home")), (Names{"SKELVANE.ldf", "SKELVANE.pdf", "second.ldf"}));
    EXPECT_EQ(Listing(dir.File("shared")), (Names{"new.pdf", "team.ldf"}));
  }
  AllowUnnamedFiles(true);
}

TEST(TextWriter, ReplacementKeepsOwnerAndGroup) {
  if (geteuid() != 0) GTEST_SKIP() << "only the superuser can make a file another user's";
  TempDir dir;
  const std::string target = dir.File("SKELVANE.ldf");
  WriteFile(target, "old");
  ASSERT_EQ(chown(target.c_str(), 65534, 65534), 0);
  // 0604 is a mode that a usual umask would not produce, so finding it afterwards shows that it
  // was copied from the old file.
  ASSERT_EQ(chmod(target.c_str(), 0604), 0);
  PendingFiles pending;
  AddFile(pending, target, "new");
  ASSERT_EQ(pending.Commit(), Names{});
  struct stat st;
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  EXPECT_EQ(st.st_mode & 07777, 0604u);
  EXPECT_EQ(ReadFile(target), "new\r\n");

  // An ordinary user cannot give the file away: it becomes theirs, with its mode.
  ASSERT_EQ(chown(target.c_str(), 0, 0), 0);
  // The second half replaces a file owned by user 0 as another user. That user needs to write to
  // the directory for the temporary and the rename, and to the target itself, since Create refuses
  // one that is not writable.
  ASSERT_EQ(chmod(dir.Path().c_str(), 0777), 0);
  ASSERT_EQ(chmod(target.c_str(), 0666), 0);
  EXPECT_EXIT(
      {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
        PendingFiles pending;
        TextWriter writer;
        if (!writer.Create(target)) _exit(3);
        Replacement done;
        if (!writer.Finish(false, &done)) _exit(4);
        pending.Add(done);
        _exit(pending.Commit().empty() ? 0 : 5);
      },
      ::testing::ExitedWithCode(0), "");
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  // The ownership could not be kept, and the commit succeeds all the same. The mode is still the
  // old file's 0666, without the umask applied.
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_mode & 07777, 0666u);
}

// The id of a process that has ended.
long GonePid() {
  // The child ends at once, and waitpid collects it. Until then its id would still belong to an
  // existing process and would not count as gone.
  pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

TEST(RemoveStaleTemporaries, RemovesOnlyThoseOfProcessesThatAreGone) {
  TempDir dir;
  const std::string gone = std::to_string(GonePid());
  // The parent process serves as a live process other than this one; the test's own id is the
  // other live case.
  const std::string alive = std::to_string(getppid());
  const std::string own = std::to_string(getpid());
  // Names that must survive: two of live processes, and five that miss the form
  // ".NAME.tmp-PID-XXXXXX" by having no process id, five or seven characters at the end, no
  // leading dot, or no temporary part at all.
  const Names kept = {
      ".BOARD.SCR.tmp-" + alive + "-aB3xYz",
      ".SKELVANE.ldf.tmp-" + own + "-Q1w2E3",
      ".SKELVANE.ldf.tmp-Q1w2E3",              // no process named
      ".SKELVANE.ldf.tmp-" + gone + "-Q1w2E",  // not the form
      ".SKELVANE.ldf.tmp-" + gone + "-Q1w2E3x",
      "SKELVANE.ldf.tmp-" + gone + "-Q1w2E3",
      "SKELVANE.ldf",
  };
  for (const std::string& name : kept) WriteFile(dir.File(name), "");
  // These two have the right form and a process that is gone, so they must be removed. The second
  // shows that six digits serve as the ending too.
  WriteFile(dir.File(".SKELVANE.ldf.tmp-" + gone + "-Q1w2E3"), "");
  WriteFile(dir.File(".BOARD.SCR.tmp-" + gone + "-000000"), "");
  RemoveStaleTemporaries(dir.Path());
  Names expected = kept;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Listing(dir.Path()), expected);

  // A writer clears its target's directory of them before it starts.
  WriteFile(dir.File(".OUT.SCR.tmp-" + gone + "-abcdef"), "");
  TextWriter writer;
  // Create does the cleanup itself before it makes its own file, and Discard then removes that
  // one, so the listing is the same as before.
  ASSERT_TRUE(writer.Create(dir.File("OUT.SCR")));
  writer.Discard();
  EXPECT_EQ(Listing(dir.Path()), expected);
}

// Waits for the child pid and returns its status.
int StatusOf(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

TEST(RemoveStaleTemporaries, CleansUpAfterARunKilledOutright) {
  // Needed for the test to mean anything: a file without a name would go with the killed child and
  // leave nothing to clean up.
  NamedTemporaries named;
  TempDir dir;
  WriteFile(dir.File("OUT.SCR"), "old");
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    TextWriter writer;
    if (!writer.Create(dir.File("OUT.SCR"))) _exit(1);
    writer.WriteLine("half");
    kill(getpid(), SIGKILL);
    _exit(1);
  }
  int status = StatusOf(pid);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  Names left = Listing(dir.Path());
  // The old OUT.SCR and the child's temporary. The temporary is left[0], since "." sorts before
  // "O".
  ASSERT_EQ(left.size(), 2u);
  // rfind with start 0 can match only at the beginning, so a result of 0 means that the name
  // starts with this prefix. The child has been waited for, so its id now counts as gone for the
  // cleanup below.
  EXPECT_EQ(left[0].rfind(".OUT.SCR.tmp-" + std::to_string(pid) + "-", 0), 0u) << left[0];
  RemoveStaleTemporaries(dir.Path());
  EXPECT_EQ(Listing(dir.Path()), Names{"OUT.SCR"});
  EXPECT_EQ(ReadFile(dir.File("OUT.SCR")), "old");
}

// What a batch run's handler does: remove the temporaries, then end by the signal as usual.
void RemoveAndReraise(int signal) {
  // The default action has to be back before the signal is raised again; with this handler still
  // installed, the signal would call it once more instead of ending the process. The parent then
  // sees a death by that signal and not an ordinary exit.
  RemoveTemporariesNow();
  std::signal(signal, SIG_DFL);
  raise(signal);
}

TEST(RemoveTemporariesNow, LeavesNoNamedTemporaryBehindASignal) {
  NamedTemporaries named;
  TempDir dir;
  WriteFile(dir.File("SKELVANE.ldf"), "old");
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Installed before the first temporary exists, so there is no moment at which the signal could
    // end the child without the cleanup.
    std::signal(SIGTERM, RemoveAndReraise);
    PendingFiles pending;
    AddFile(pending, dir.File("SKELVANE.ldf"), "finished");  // one waiting for the commit
    TextWriter writer;                                       // one half written
    if (!writer.Create(dir.File("BOARD.SCR"))) _exit(1);
    writer.WriteLine("half");
    // Three names: SKELVANE.ldf, its finished temporary and the half-written one for BOARD.SCR.
    // Without this check the test could pass although no temporary was ever there to remove.
    if (Listing(dir.Path()).size() != 3) _exit(1);
    raise(SIGTERM);
    _exit(1);
  }
  int status = StatusOf(pid);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_EQ(Listing(dir.Path()), Names{"SKELVANE.ldf"});
  EXPECT_EQ(ReadFile(dir.File("SKELVANE.ldf")), "old");
}

// The type that a handler may write and ordinary code may read portably; volatile makes the checks
// read it afresh each time.
volatile std::sig_atomic_t signal_seen = 0;
void NoteSignal(int) { signal_seen = 1; }

TEST(SignalsHeld, SignalsWaitUntilTheLastHoldEnds) {
  auto before = std::signal(SIGUSR1, NoteSignal);
  signal_seen = 0;
  {
    SignalsHeld outer;
    {
      SignalsHeld inner;
      // raise returns with the signal still pending, as it is blocked. The end of inner must not
      // deliver it while outer lives.
      raise(SIGUSR1);
    }
    EXPECT_EQ(signal_seen, 0) << "delivered while held";
  }
  EXPECT_EQ(signal_seen, 1);

  // A commit holds them too, and lets them go when it is done.
  TempDir dir;
  PendingFiles pending;
  AddFile(pending, dir.File("OUT.SCR"), "x");
  signal_seen = 0;
  EXPECT_EQ(pending.Commit(), Names{});
  // Outside a hold, raise runs the handler before it returns. Had the commit left the signals
  // blocked, signal_seen would still be 0 below.
  raise(SIGUSR1);
  EXPECT_EQ(signal_seen, 1);
  std::signal(SIGUSR1, before);

  const std::vector<int> signals = TerminatingSignals();
  // Each of these ends a process by default and can be caught. Those in the next loop must stay
  // out: SIGSEGV reports a fault in the process itself, SIGKILL cannot be caught or held, and
  // SIGCHLD does not end a process.
  for (int s : {SIGHUP, SIGINT, SIGTERM, SIGUSR1, SIGQUIT}) {
    EXPECT_NE(std::find(signals.begin(), signals.end(), s), signals.end()) << s;
  }
  for (int s : {SIGSEGV, SIGKILL, SIGCHLD}) {
    EXPECT_EQ(std::find(signals.begin(), signals.end(), s), signals.end()) << s;
  }
}

// The two locks are held one after the other, never together, so no call here has to wait.
TEST(HomeLock, TheLockFileIsTheOwnersAloneAndGoesWithTheLock) {
  TempDir dir;
  const std::string path = LockFileName(dir.Path(), "SKELVANE");
  EXPECT_EQ(path, dir.File(".SKELVANE.lock"));
  HomeLock first;
  HomeLock second;
  std::string reason;
  ASSERT_TRUE(first.Lock(path, &reason)) << reason;
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  first.Unlock();
  EXPECT_FALSE(FileExists(path)) << "the holder removes the lock file";
  // The first holder removed the file, so this lock has to create it again.
  EXPECT_TRUE(second.Lock(path, &reason)) << reason;
  second.Unlock();

  HomeLock nowhere;
  // Lock makes a missing file but not a missing directory, so the open fails, and its reason
  // replaces what the string held.
  EXPECT_FALSE(nowhere.Lock(dir.File("missing/.SKELVANE.lock"), &reason));
  EXPECT_EQ(reason, "No such file or directory");
}

// A run that wants the lock waits for the one that holds it.
TEST(HomeLock, LockWaitsForTheHolderToLetGo) {
  TempDir dir;
  const std::string path = LockFileName(dir.Path(), "SKELVANE");
  // Two pipes set the order: go tells the child that the lock is taken, and locked tells the
  // parent that the child has got it.
  int go[2];
  int locked[2];
  ASSERT_EQ(pipe(go), 0);
  ASSERT_EQ(pipe(locked), 0);
  // The other process starts before this one holds the lock: a child would otherwise share the
  // lock it inherits.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Each side closes the ends it does not use. If the other process dies, a read then sees the
    // end of the pipe instead of waiting on a write end that it holds open itself.
    close(go[1]);
    close(locked[0]);
    char byte;
    if (read(go[0], &byte, 1) != 1) _exit(1);
    HomeLock waiting;
    std::string why;
    if (!waiting.Lock(path, &why)) _exit(1);
    // The byte is sent only once Lock has returned. _exit runs no destructors, so the lock goes
    // with the process and the directory is left for the parent to remove.
    _exit(write(locked[1], "L", 1) == 1 ? 0 : 1);
  }
  close(go[0]);
  close(locked[1]);
  HomeLock held;
  std::string reason;
  ASSERT_TRUE(held.Lock(path, &reason));
  ASSERT_EQ(write(go[1], "G", 1), 1);
  // A poll result of 0 means that 300 ms passed in silence. An early "L" gives 1, and so does a
  // child that died, since its closed pipe also wakes the poll.
  struct pollfd ready = {locked[0], POLLIN, 0};
  EXPECT_EQ(poll(&ready, 1, 300), 0) << "the other process took a lock that is held";
  // Has to come before the read below, which waits for the child, while the child waits for this
  // lock.
  held.Unlock();
  char byte = 0;
  EXPECT_EQ(read(locked[0], &byte, 1), 1);
  EXPECT_EQ(byte, 'L');
  close(go[1]);
  close(locked[0]);
  int status = StatusOf(pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}
#endif

}  // namespace
}  // namespace skelvane
