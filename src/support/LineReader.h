// The line reader: the report, the settings file and the databases are read through it, one
// line at a time, with the line ends of every platform.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "support/ShortText.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace skelvane {

struct FileIdentity;
struct Replacement;

// What became of an attempt to open a file.
enum class OpenResult {
  kOpened,
  kMissing,  // nothing of that name exists
  kFailed,   // something exists but cannot be read as a file: no permission, the open-file
             // limit, an I/O error, or a directory, device or pipe in place of a regular file
};

// Reads a regular file line by line. A line ends at LF, CR LF or a lone CR; a last line without an
// end is still a line; an empty file has no lines. A longer line keeps its first 255 bytes and the
// rest of it is skipped. Every other byte is an ordinary character. A read error ends the file
// early; Failed() then tells it from a true end.
class TextReader {
 public:
  TextReader();
  ~TextReader();
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  // Returns false when path is not a regular file or cannot be opened for reading.
  [[nodiscard]] bool Open(const std::string& path);
  // The same, telling a missing file from one that cannot be opened. When the result is not
  // kOpened, *reason (when given) holds the system's reason ("No such file or directory",
  // "Permission denied", "Not a regular file").
  [[nodiscard]] OpenResult OpenFor(const std::string& path, std::string* reason);
  // Opens what a TextWriter wrote and finished into file, before it is committed: the file
  // without a name through a handle of its own, a named temporary by its name. Returns false when
  // it cannot be read.
  [[nodiscard]] bool OpenWritten(const Replacement& file);
  bool IsOpen() const { return handle_ >= 0; }
  // Returns false at the end of the file; *line is then empty.
  [[nodiscard]] bool ReadLine(ShortText* line);
  // The same without a copy: *line points into the reader and is valid until the next call.
  [[nodiscard]] bool ReadLine(std::string_view* line);
  // The same, and *marks gets a bit for each of the line's first 64 bytes that is mark (bit i
  // for byte i), found in the same pass that finds the line's end, so that a short line of a
  // known shape is split without a second scan.
  [[nodiscard]] bool ReadLine(std::string_view* line, char mark, std::uint64_t* marks) {
#if defined(__SSE2__)
    // A line that ends within 32 bytes, with as many in the buffer, is found here, in the
    // caller's loop.
    unsigned e = 0;
    if (!skip_lf_ && end_ - pos_ >= 32 && FindShortLine(buffer_.get() + pos_, mark, &e, marks)) {
      *line = std::string_view(buffer_.get() + pos_, e);
      searched_ = pos_ + e;
      PassLineEnd(searched_);
      return true;
    }
#endif
    return ReadMarkedLine(line, mark, marks);
  }
  // Hands out the lines that follow to take(line, marks), each with its marks as ReadLine(line,
  // mark, marks) gives them, as long as take returns true: a line that take refuses is still to
  // be read. Only lines found within the buffer within their first 32 bytes are handed out here,
  // without a call a line, for a caller's loop over short lines of one shape; it returns at the
  // first other line, for ReadLine.
  template <typename Take>
  void TakeShortLines(char mark, Take take) {
#if defined(__SSE2__)
    if (skip_lf_ || end_ - pos_ < 33) return;
    const char* at = buffer_.get() + pos_;
    // 33 bytes: a CR at the 32nd is followed by the byte that tells whether an LF belongs to it.
    const char* const last = buffer_.get() + end_ - 33;
    for (; at <= last;) {
      unsigned e = 0;
      std::uint64_t marks = 0;
      if (!FindShortLine(at, mark, &e, &marks)) break;
      const char* next = at + e + 1;
      if (at[e] == '\r' && *next == '\n') ++next;
      if (!take(std::string_view(at, e), marks)) break;
      at = next;
    }
    pos_ = static_cast<std::size_t>(at - buffer_.get());
#else
    (void)mark;
    (void)take;
#endif
  }
  // Reads the next line whole into *line, without its end: at most limit bytes of it are kept and
  // the rest of it is skipped; *cut says whether any was. Returns false at the end of the file.
  // For files whose lines are not texts of 255 bytes (a resolution sheet).
  [[nodiscard]] bool ReadWholeLine(std::string* line, std::size_t limit, bool* cut);
  // True when reading stopped at an error rather than at the end of the file, since the last
  // Open: a Rewind keeps it, as a file read again was still not read whole.
  bool Failed() const { return failed_; }
  // The system's reason for the last failure of OpenFor, reading or Rewind; empty when none.
  const std::string& Reason() const { return reason_; }
  // The identity of the open file, to compare with FileIdentityOf its path later. Returns false
  // when no file is open.
  [[nodiscard]] bool Identity(FileIdentity* identity) const;
  // Goes back to the first line. A read failure before stays (Failed, Reason).
  void Rewind();
  void Close();

 private:
#if defined(__SSE2__)
  // Looks for the end of the line at `at` in its first 32 bytes, which must all be readable, with
  // two compares of sixteen bytes with LF, CR and mark. True when one of them is an LF or a CR:
  // *end gets the line's length and *marks a bit for each of its bytes that is mark.
  static bool FindShortLine(const char* at, char mark, unsigned* end, std::uint64_t* marks) {
    __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16));
    auto bits = [low, high](char c) {
      __m128i c16 = _mm_set1_epi8(c);
      return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(low, c16))) |
             static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(high, c16))) << 16;
    };
    unsigned ends = bits('\n') | bits('\r');
    if (ends == 0) return false;
    *end = static_cast<unsigned>(std::countr_zero(ends));
    *marks = bits(mark) & ((1u << *end) - 1);
    return true;
  }
#endif
  // ReadLine(line, mark, marks) for a line that does not end within 32 bytes of the buffer.
  bool ReadMarkedLine(std::string_view* line, char mark, std::uint64_t* marks);
  // Moves the bytes not yet read to the front of the buffer and reads more behind them. Returns
  // false at the end of the file or on an error.
  bool ReadMore();
  // The position of the first LF or CR in buffer_[from, end_), or end_ when there is none.
  std::size_t FindLineEnd(std::size_t from);
  // Skips the rest of a line that is too long, up to and including its end.
  void SkipRestOfLine();
  // Moves past the line end at end: an LF, or a CR and the LF that may follow it.
  void PassLineEnd(std::size_t end) {
    pos_ = end + 1;
    if (buffer_[end] != '\r') return;
    if (pos_ == end_) {
      skip_lf_ = true;  // the LF that may follow is not read yet
    } else if (buffer_[pos_] == '\n') {
      ++pos_;
    }
  }
  void Fail();

  int handle_ = -1;
  std::unique_ptr<char[]> buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  // No LF or CR lies in buffer_[pos_, searched_): what a search found before, so that the bytes
  // of a line that did not fit the buffer are not searched again after it is read on.
  std::size_t searched_ = 0;
  bool skip_lf_ = false;  // the last line ended at a CR, so an LF that follows belongs to it
  bool failed_ = false;
  std::string reason_;
  ShortText long_line_;  // the first 255 bytes of a line that did not fit the buffer's rest
};

// The bits that TextReader::ReadLine(line, mark, marks) gives for line: bit i for each of its
// first 64 bytes that is mark.
std::uint64_t MarksOf(std::string_view line, char mark);

// Reads the whole regular file at path into *bytes, every byte as it stands, for a file that is
// edited rather than read line by line. kMissing and kFailed as OpenFor gives them; a read error
// gives kFailed. *reason (when given) then holds the system's reason.
[[nodiscard]] OpenResult ReadWholeFile(const std::string& path, std::string* bytes,
                                       std::string* reason);

}  // namespace skelvane
