// The questions the system asks of the file system, and the few things it asks the file system
// to do outside a file: make a folder for its owner alone (the per-user home), guard the standard
// streams.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace skelvane {

bool IsRegularFile(const std::string& path);
bool FileExists(const std::string& path);
// The text of a path that the C++ library gives (a folder's entry, a path it made), spelled as the
// program spells its paths: on Windows in code page 1252, where the library would give UTF-8.
std::string PathText(const std::filesystem::path& path);
// The full path of the running executable, or the empty text when the platform does not say.
std::string ExecutablePath();
// The program's arguments, argv[0] first, as the program's texts spell them: on Windows read from
// the system's own command line into code page 1252 (the C run-time's argv follows the system's
// code page, which may be another), a character that code page lacks as '?'; elsewhere argv.
std::vector<std::string> ProgramArguments(int argc, char** argv);
// The value of the environment variable name, as the program's texts spell it (code page 1252
// on Windows); empty when it is unset or cannot be spelled so.
std::string EnvironmentText(const char* name);
// dir + name when that file exists or no other does; otherwise dir + the first name in dir, in
// byte order, that differs from name only in case. Requires: dir is empty or ends in a separator.
std::string FindCompanionFile(const std::string& dir, std::string_view name);

// path with its symbolic links followed, as far as they lead: the place where a file written
// "at path" must go so that a link stays a link. A link that leads nowhere gives the name it
// leads to; a loop, or a path without links, gives path itself. Only the last component is
// followed: the directories on the way are left to the system.
std::string FollowLinks(const std::string& path);

// What tells one version of a file from another: the same identity means the same file,
// unchanged as far as the system can tell.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t mtime_seconds = 0;
  std::int64_t mtime_nanoseconds = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The identity of the file at path (links followed). Returns false when there is none.
[[nodiscard]] bool FileIdentityOf(const std::string& path, FileIdentity* identity);

// Where a file is, or would be made: the device and inode of the file at path (links followed),
// or, when nothing is there, those of the directory it would be made in and its name there. Two
// names are one file exactly when their places are equal, whatever their spelling or links.
struct FilePlace {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::string name;  // empty for a file that exists
  bool operator==(const FilePlace&) const = default;
};

// The place of path. Returns false when neither the file nor the directory it would be made in
// exists.
[[nodiscard]] bool FilePlaceOf(const std::string& path, FilePlace* place);
// The place of the file that standard output writes to, whatever its name. Returns false when
// standard output is closed.
[[nodiscard]] bool StandardOutputPlace(FilePlace* place);

// Makes the directory dir, and those above it that are missing, for their owner alone (mode
// 0700). Returns true when dir is a directory afterwards, whether made now or there before;
// otherwise false with the system's reason in *reason.
[[nodiscard]] bool MakeDirectory(const std::string& dir, std::string* reason);

// True when standard output is a terminal, where a user watches the progress line by line.
bool StandardOutputIsTerminal();
// True when path leads to the file that standard output writes to: /dev/stdout, /dev/fd/1, or
// the file that standard output was sent to, by its name.
bool IsStandardOutput(const std::string& path);

// True when path itself is a symbolic link (whether or not it leads anywhere).
bool IsSymbolicLink(const std::string& path);
// True when a user other than this one may create, remove or rename names in the folder dir:
// it is writable by all (sticky or not), by a group the user is not in, or owned by another
// user who may write it. A folder that cannot be looked at counts as not.
bool OthersMayWrite(const std::string& dir);
// The number of names (hard links) the existing file path has; 0 when there is none.
std::int64_t HardLinkCount(const std::string& path);

// Whether MakeDirectory(dir) could make dir: the nearest folder above it that exists is a
// folder the user may write. Returns false with the reason ("Not a directory", "Permission
// denied") otherwise. Makes nothing.
[[nodiscard]] bool CanMakeDirectory(const std::string& dir, std::string* reason);

// Opens each of the standard descriptors 0, 1 and 2 that is closed on the null device, so that
// no file opened later takes its number and is read as input or written as output. To be
// called first thing in main.
void OpenClosedStandardStreams();

}  // namespace skelvane
