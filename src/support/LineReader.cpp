#include "support/LineReader.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "support/AtomicFiles.h"
#include "support/FileHandles.h"
#include "support/FileSystem.h"

namespace skelvane {

namespace {

constexpr std::size_t kBufferSize = 1 << 16;

// The position of the first LF or CR in data[from, to), or to when there is none. One pass for
// both, sixteen or eight bytes at a time: in a word, a byte equal to LF or CR becomes zero in one
// of the two words, and the lowest zero byte of a word is found exactly (the borrow of the
// subtraction only marks bytes above it). A line of a script or a report is short, so this beats
// two memchr calls a line (the report and the script of 100,000 parts: 396 M -> 277 M
// instructions in the line reader).
std::size_t FindLineEndIn(const char* data, std::size_t from, std::size_t to) {
#if defined(__SSE2__)
  // Sixteen bytes at a time where the processor has the instructions for it (every x86-64).
  const __m128i lf16 = _mm_set1_epi8('\n');
  const __m128i cr16 = _mm_set1_epi8('\r');
  for (; from + 16 <= to; from += 16) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from));
    int hit = _mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, lf16), _mm_cmpeq_epi8(bytes, cr16)));
    if (hit != 0)
      return from + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(hit)));
  }
#endif
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHighs = 0x8080808080808080u;
    for (; from + 8 <= to; from += 8) {
      std::uint64_t word;
      std::memcpy(&word, data + from, 8);
      std::uint64_t lf = word ^ (kOnes * '\n');
      std::uint64_t cr = word ^ (kOnes * '\r');
      std::uint64_t hit = (((lf - kOnes) & ~lf) | ((cr - kOnes) & ~cr)) & kHighs;
      if (hit != 0) return from + static_cast<std::size_t>(std::countr_zero(hit) / 8);
    }
  }
  for (; from < to; ++from) {
    if (data[from] == '\n' || data[from] == '\r') return from;
  }
  return to;
}

}  // namespace

TextReader::TextReader() : buffer_(new char[kBufferSize]) {}

TextReader::~TextReader() { Close(); }

bool TextReader::Open(const std::string& path) {
  return OpenFor(path, nullptr) == OpenResult::kOpened;
}

OpenResult TextReader::OpenFor(const std::string& path, std::string* reason) {
  Close();
  OpenResult result = OpenForReading(path, &handle_, &reason_);
  if (result != OpenResult::kOpened) handle_ = -1;
  if (reason != nullptr) *reason = reason_;
  return result;
}

bool TextReader::OpenWritten(const Replacement& file) {
  if (file.handle < 0) return Open(file.temp_name);
  Close();
  handle_ = DuplicateHandle(file.handle);
  if (handle_ >= 0 && !SeekStart(handle_)) Close();
  return handle_ >= 0;
}

void TextReader::Close() {
  if (handle_ >= 0) CloseHandle(handle_);
  handle_ = -1;
  pos_ = end_ = searched_ = 0;
  skip_lf_ = false;
  failed_ = false;
  reason_.clear();
}

void TextReader::Fail() {
  failed_ = true;
  reason_ = ErrorText(LastError());
}

bool TextReader::Identity(FileIdentity* identity) const {
  return handle_ >= 0 && IdentityOfHandle(handle_, identity);
}

void TextReader::Rewind() {
  if (handle_ < 0) return;
  pos_ = end_ = searched_ = 0;
  skip_lf_ = false;
  if (!SeekStart(handle_)) {
    Fail();
    CloseHandle(handle_);
    handle_ = -1;
  }
}

bool TextReader::ReadMore() {
  if (handle_ < 0) return false;
  std::size_t rest = end_ - pos_;
  if (pos_ > 0 && rest > 0) std::memmove(buffer_.get(), buffer_.get() + pos_, rest);
  searched_ = searched_ > pos_ ? searched_ - pos_ : 0;
  pos_ = 0;
  end_ = rest;
  long n = ReadSome(handle_, buffer_.get() + end_, kBufferSize - end_);
  if (n < 0) Fail();
  if (n <= 0) return false;
  end_ += static_cast<std::size_t>(n);
  return true;
}

std::size_t TextReader::FindLineEnd(std::size_t from) {
  // Bytes searched before and found without a line end are not searched again, whatever mix of
  // line ends the file has.
  std::size_t end = FindLineEndIn(buffer_.get(), std::max(searched_, from), end_);
  searched_ = end;
  return end;
}

void TextReader::SkipRestOfLine() {
  pos_ = end_;  // nothing up to end_ ends the line
  while (ReadMore()) {
    std::size_t end = FindLineEnd(0);
    if (end < end_) {
      PassLineEnd(end);
      return;
    }
    pos_ = end_;
  }
}

bool TextReader::ReadLine(std::string_view* line) {
  *line = {};
  if (skip_lf_) {
    skip_lf_ = false;
    if (pos_ == end_) ReadMore();
    if (pos_ < end_ && buffer_[pos_] == '\n') ++pos_;
  }
  for (;;) {
    std::size_t end = FindLineEnd(pos_);
    if (end < end_) {
      *line = std::string_view(buffer_.get() + pos_, std::min(end - pos_, kMaxTextLength));
      PassLineEnd(end);
      return true;
    }
    if (end_ - pos_ > kMaxTextLength) {
      // Longer than any line is kept: keep the first 255 bytes, skip the rest.
      long_line_ = std::string_view(buffer_.get() + pos_, kMaxTextLength);
      SkipRestOfLine();
      *line = long_line_.view();
      return true;
    }
    if (!ReadMore()) {
      if (pos_ == end_) return false;
      *line = std::string_view(buffer_.get() + pos_, end_ - pos_);  // the last line has no end
      pos_ = end_;
      return true;
    }
  }
}

bool TextReader::ReadMarkedLine(std::string_view* line, char mark, std::uint64_t* marks) {
#if defined(__SSE2__)
  // A line that ends within its first 64 bytes and within the buffer is found sixteen bytes at
  // a time as FindLineEndIn finds it, the same bytes compared with mark on the way. Any other
  // line is read as ReadLine reads it, and its marks looked for after.
  if (!skip_lf_) {
    const char* data = buffer_.get() + pos_;
    const __m128i lf16 = _mm_set1_epi8('\n');
    const __m128i cr16 = _mm_set1_epi8('\r');
    const __m128i mark16 = _mm_set1_epi8(mark);
    std::uint64_t found = 0;
    for (std::size_t at = 0; at < 64 && pos_ + at + 16 <= end_; at += 16) {
      __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
      unsigned ends = static_cast<unsigned>(_mm_movemask_epi8(
          _mm_or_si128(_mm_cmpeq_epi8(bytes, lf16), _mm_cmpeq_epi8(bytes, cr16))));
      std::uint64_t hits =
          static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, mark16)));
      if (ends != 0) {
        unsigned e = static_cast<unsigned>(std::countr_zero(ends));
        *marks = found | (hits & ((1u << e) - 1)) << at;
        *line = std::string_view(data, at + e);
        searched_ = pos_ + at + e;
        PassLineEnd(searched_);
        return true;
      }
      found |= hits << at;
    }
  }
#endif
  if (!ReadLine(line)) {
    *marks = 0;
    return false;
  }
  *marks = MarksOf(*line, mark);
  return true;
}

std::uint64_t MarksOf(std::string_view line, char mark) {
  std::uint64_t marks = 0;
  std::size_t n = std::min<std::size_t>(line.size(), 64);
  for (std::size_t i = 0; i < n; ++i) {
    if (line[i] == mark) marks |= std::uint64_t{1} << i;
  }
  return marks;
}

bool TextReader::ReadWholeLine(std::string* line, std::size_t limit, bool* cut) {
  line->clear();
  *cut = false;
  if (skip_lf_) {
    skip_lf_ = false;
    if (pos_ == end_) ReadMore();
    if (pos_ < end_ && buffer_[pos_] == '\n') ++pos_;
  }
  bool any = false;
  auto keep = [&](std::size_t from, std::size_t to) {
    std::size_t room = limit - std::min(limit, line->size());
    if (to - from > room) *cut = true;
    line->append(buffer_.get() + from, std::min(to - from, room));
  };
  for (;;) {
    std::size_t end = FindLineEnd(pos_);
    if (end < end_) {
      keep(pos_, end);
      PassLineEnd(end);
      return true;
    }
    any = any || pos_ < end_;
    keep(pos_, end_);
    pos_ = end_;
    if (!ReadMore()) return any;
  }
}

bool TextReader::ReadLine(ShortText* line) {
  std::string_view view;
  bool more = ReadLine(&view);
  line->Assign(view);
  return more;
}

OpenResult ReadWholeFile(const std::string& path, std::string* bytes, std::string* reason) {
  bytes->clear();
  int handle = -1;
  std::string why;
  OpenResult result = OpenForReading(path, &handle, &why);
  if (result == OpenResult::kOpened) {
    char buffer[1 << 14];
    long n;
    while ((n = ReadSome(handle, buffer, sizeof buffer)) > 0) bytes->append(buffer, n);
    if (n < 0) {
      why = ErrorText(LastError());
      result = OpenResult::kFailed;
      bytes->clear();
    }
    CloseHandle(handle);
  }
  if (reason != nullptr) *reason = why;
  return result;
}

}  // namespace skelvane
