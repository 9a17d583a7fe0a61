// The text-file layer: a line reader, a CR LF writer that writes beside its target, the set of
// replacements that a run commits together, and the few questions asked of the file system.
// This is the only place that calls the operating system directly.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/ShortText.h"

namespace skelvane {

// Whole lines of a file as they stand in it, for a pass that shares them out between threads.
// The bytes are followed by some more, so that a search for line ends may look at 16 bytes at a
// time.
struct LineBlock {
  std::unique_ptr<char[]> bytes;  // the lines, then the padding; not cleared when it grows
  std::size_t size = 0;           // of the lines
  std::size_t capacity = 0;       // of bytes
  const char* data() const { return bytes.get(); }
};

// The next line of block[*pos, end), read as TextReader reads lines; false at end. Requires:
// *pos and end lie where lines begin, as CutAfterLine and ReadLines give them.
bool NextLine(const LineBlock& block, std::size_t end, std::size_t* pos, std::string_view* line);
// The first place at or after from where a line of block begins, or block.size.
std::size_t CutAfterLine(const LineBlock& block, std::size_t from);

// Reads a regular file line by line. A line ends at LF, CR LF or a lone CR; a last line without an
// end is still a line; an empty file has no lines. A longer line keeps its first 255 bytes and the
// rest of it is skipped. Every other byte is an ordinary character. Read errors end the file.
class TextReader {
 public:
  TextReader();
  ~TextReader();
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  // Returns false when path is not a regular file or cannot be opened for reading.
  [[nodiscard]] bool Open(const std::string& path);
  bool IsOpen() const { return handle_ >= 0; }
  // Returns false at the end of the file; *line is then empty.
  [[nodiscard]] bool ReadLine(ShortText* line);
  // The same without a copy: *line points into the reader and is valid until the next call.
  [[nodiscard]] bool ReadLine(std::string_view* line);
  // Replaces *block by the lines that follow, at least size bytes of them while the file has them.
  // A line of more than 255 bytes may lose bytes beyond those, which no reading keeps anyway.
  // Returns false at the end of the file.
  bool ReadLines(LineBlock* block, std::size_t size);
  // Goes back to the first line.
  void Rewind();
  void Close();
  // True when a read failed since the file was opened (the lines before it were read).
  bool ReadFailed() const { return read_failed_; }

 private:
  // Moves the bytes not yet read to the front of the buffer and reads more behind them. Returns
  // false at the end of the file or on an error.
  bool ReadMore();
  // Skips the rest of a line that is too long, up to and including its end.
  void SkipRestOfLine();
  // Moves past the line end at end: an LF, or a CR and the LF that may follow it.
  void PassLineEnd(std::size_t end);

  int handle_ = -1;
  std::unique_ptr<char[]> buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool skip_lf_ = false;  // the last line ended at a CR, so an LF that follows belongs to it
  bool read_failed_ = false;
  ShortText long_line_;   // the first 255 bytes of a line that did not fit the buffer's rest
};

// A file written in full beside its target and then renamed over it, so that the target is
// either as it was or complete. On Linux the file has no name at all until the commit: it is held
// open in handle, so that a process that dies at any point leaves nothing behind. Where that is not
// possible it is a named temporary file and handle is -1. PendingFiles owns what it is given.
struct Replacement {
  std::string temp_name;  // empty while the file has no name
  std::string target;
  int handle = -1;       // the open file without a name, or -1
  bool durable = false;  // the file was synced to the disk, and so may be renamed at once
};

// Writes lines ended by CR LF into a temporary file in the target's directory (one without a name
// where the platform allows it).
class TextWriter {
 public:
  TextWriter();
  ~TextWriter();  // discards an unfinished file
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  // Returns false when the target cannot be written: its directory is missing or not writable,
  // or the target exists and is not a writable regular file.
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
  // failed; otherwise *done holds the file and its target, to be given to PendingFiles.
  // Requires: IsOpen().
  [[nodiscard]] bool Finish(bool durable, Replacement* done);
  // Closes and removes the file.
  void Discard();

 private:
  void Flush();

  int handle_ = -1;
  bool failed_ = false;
  std::string temp_name_;
  std::string target_;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
};

// The files that a run has written, renamed over their targets together when it succeeds.
class PendingFiles {
 public:
  PendingFiles() = default;
  ~PendingFiles() { Discard(); }
  PendingFiles(const PendingFiles&) = delete;
  PendingFiles& operator=(const PendingFiles&) = delete;

  void Add(Replacement replacement);
  // Removes the file queued for target, if any; the target stays as it is.
  void Withdraw(const std::string& target);
  // Renames every file over its target, in the order added (a file without a name is first given
  // one beside its target, or the target's own when there is no target yet). Returns the targets
  // that could not be replaced (their temporary files are removed).
  std::vector<std::string> Commit();
  // Removes every temporary file (or closes it, when it has no name); the targets stay as they
  // were.
  void Discard();

 private:
  std::vector<Replacement> files_;
};

bool IsRegularFile(const std::string& path);
bool FileExists(const std::string& path);
// True when both names lead to the same existing file.
bool SameFile(const std::string& a, const std::string& b);
// The full path of the running executable, or the empty text when the platform does not say.
std::string ExecutablePath();
// dir + name when that file exists or no other does; otherwise dir + the first name in dir, in
// byte order, that differs from name only in case. Requires: dir is empty or ends in a separator.
std::string FindCompanionFile(const std::string& dir, std::string_view name);

}  // namespace skelvane
