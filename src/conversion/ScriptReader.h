// Reads back a script that a run wrote, one command at a time: the Use, Add and Value lines of
// its placements and the signal commands that wire its nets, so that the script as written can
// be compared with what the run meant to write (IntendedScript.h). It reads exactly the
// commands a run writes; which lines are template lines from the settings the caller says, since
// a template line may hold anything, a command included.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "support/LineReader.h"

namespace skelvane {

// How many lines of each kind the run wrote, in the order written: template lines, the Use, Add
// and Value lines of the placements, template lines, the signal commands (whatever lies between
// footer0 and header1), template lines. A script whose run found no component holds only the
// header0 and footer1 lines; the other counts are then 0.
struct ScriptSections {
  std::int32_t header0 = 0;
  std::int32_t placements = 0;
  std::int32_t footer0 = 0;
  std::int32_t header1 = 0;
  std::int32_t footer1 = 0;
  // The lines of the signal commands, when the caller knows them; -1: whatever lies between
  // footer0 and header1. A line past the template lines that follow them is then none of the
  // commands written in its place.
  std::int32_t signal_lines = -1;
};

// One line of the placement or signal section. Fields keep the text inside their apostrophes,
// with doubled apostrophes made single.
struct ScriptCommand {
  enum class Kind {
    kUse,     // first: the library
    kAdd,     // first: the package, second: the reference
    kValue,   // first: the reference of the part just added, second: its value
    kSignal,  // first: the net name; a signal command still open is not closed
    kPin,     // first: the reference, second: the pin number, in the open signal command
    kEnd,     // the end line that closes the open signal command
    kUnread,  // none of the commands expected there: a Value line for a part not just added, a
              // pin line outside a signal command, a field cut off before its closing apostrophe
  };
  Kind kind = Kind::kUnread;
  std::string_view first;
  std::string_view second;
  std::int32_t line = 0;  // from 1
};

// Gives the commands of a script in order. Its fields are valid until the next call of Next.
class ScriptReader {
 public:
  // Reads from the first line of an open reader, which must outlive this one.
  ScriptReader(TextReader* file, const ScriptSections& sections);
  // Reads script text whose lines end in CR LF, LF or CR.
  ScriptReader(std::string_view text, const ScriptSections& sections);

  // The next command; false after the last one, or when the file could not be read on.
  [[nodiscard]] bool Next(ScriptCommand* command);
  // The next line, when it is a pin line of the open signal command whose fields hold no
  // apostrophe (nearly every line of a script): its reference and pin number, valid until the
  // next call, as Next would give them. Otherwise false, and Next gives that line, unless it is
  // the end line of the open signal command: *ended is then true, and the line is read. A script
  // is read the same with or without this call.
  [[nodiscard]] bool NextPin(std::string_view* reference, std::string_view* number,
                             bool* ended) {
    *ended = false;
    // Only where Next would read the line as a signal command's: inside the signal commands the
    // run wrote, with no lines held back.
    if (!open_ || pending_ || !pins_ahead_ ||
        (signals_end_ >= 0 && line_count_ >= signals_end_)) {
      return false;
    }
    std::string_view line;
    std::uint64_t apostrophes = 0;
    if (!ReadLine(&line, &apostrophes)) return false;
    ++line_count_;
    if (SplitPlainPin(line, apostrophes, reference, number)) return true;
    if (line.size() == 4 && std::memcmp(line.data(), "   ;", 4) == 0) {
      open_ = false;  // as Next reads it
      *ended = true;
      return false;
    }
    pending_ = true;
    pending_line_ = line;
    pending_apostrophes_ = apostrophes;
    return false;
  }
  // Reads the plain pin lines that follow in the open signal command, as NextPin would read
  // them, and gives each to visit(reference, number), in the caller's loop. Returns at the first
  // line of another kind, or of 32 bytes or more, which NextPin or Next then reads.
  template <typename Visit>
  void PlainPins(Visit visit) {
    if (!open_ || pending_ || !pins_ahead_ || file_ == nullptr) return;
    std::int64_t room = signals_end_ >= 0 ? std::int64_t{signals_end_} - line_count_
                                          : std::int64_t{1} << 62;
    std::int64_t taken = 0;
    file_->TakeShortLines('\'', [&](std::string_view line, std::uint64_t apostrophes) {
      std::string_view reference, number;
      if (taken == room || !SplitPlainPin(line, apostrophes, &reference, &number)) return false;
      ++taken;
      visit(reference, number);
      return true;
    });
    line_count_ += static_cast<std::int32_t>(taken);
  }
  // Splits a pin line whose fields hold no apostrophe, "   'REF' 'NUM'", by the apostrophes of
  // its first 64 bytes: one at 3, one at the reference's end c, one at c + 2 and one at the
  // line's last byte, and no other. False for any other line, which the field reader then reads.
  static bool SplitPlainPin(std::string_view line, std::uint64_t apostrophes,
                            std::string_view* reference, std::string_view* number) {
    const char* d = line.data();
    std::size_t size = line.size();
    if (size < 8 || size > 64 || (apostrophes & 0xF) != 0x8) return false;
    std::uint32_t head;
    std::memcpy(&head, d, 4);
    std::uint32_t plain_head;
    std::memcpy(&plain_head, "   '", 4);
    if (head != plain_head) return false;
    auto bit = [](std::size_t i) { return std::uint64_t{1} << i; };
    std::uint64_t rest = apostrophes & (apostrophes - 1);  // those after the one at 3
    std::size_t close = rest != 0 ? static_cast<std::size_t>(std::countr_zero(rest)) : size;
    if (close + 3 >= size || rest != (bit(close) | bit(close + 2) | bit(size - 1)) ||
        d[close + 1] != ' ') {
      return false;
    }
    *reference = std::string_view(d + 4, close - 4);
    *number = std::string_view(d + close + 3, size - 1 - (close + 3));
    return true;
  }
  // The file could not be read to its end.
  bool Failed() const;

 private:
  bool ReadLine(std::string_view* line);
  // The same with a bit for each apostrophe among the line's first 64 bytes.
  bool ReadLine(std::string_view* line, std::uint64_t* apostrophes) {
    if (file_ != nullptr) return file_->ReadLine(line, '\'', apostrophes);
    return ReadTextLine(line, apostrophes);
  }
  bool ReadTextLine(std::string_view* line, std::uint64_t* apostrophes);
  // The next line that is not a template line, with its number; false at the end.
  bool NextLine(std::string_view* line, std::int32_t* number);
  bool Placement(std::string_view line, std::uint64_t apostrophes, ScriptCommand* command);
  // apostrophes: a bit for each apostrophe among the line's first 64 bytes.
  bool Signal(std::string_view line, std::uint64_t apostrophes, ScriptCommand* command);

  TextReader* file_ = nullptr;
  std::string_view text_;
  ScriptSections sections_;
  // The last line before the placements, before footer0, before the signal commands, and the
  // last line of the signal commands (-1 when the caller does not know it).
  std::int32_t placements_from_, footer0_from_, signals_from_, signals_end_;
  std::int32_t line_count_ = 0;  // the lines read so far
  // No lines are held back: NextPin may read ahead.
  bool pins_ahead_ = true;
  // A line that NextPin read and did not take, for Next (it was counted).
  bool pending_ = false;
  std::string_view pending_line_;
  std::uint64_t pending_apostrophes_ = 0;
  // A line is given once it is known not to be one of the last header1 + footer1 lines, which
  // are template lines: those are held back in a ring of one slot more until then, so that the
  // line given stays whole while the next is read. A file's lines are kept in held_bytes_, a
  // line's longest text to a slot.
  std::vector<std::string_view> held_;
  std::vector<char> held_bytes_;
  std::size_t held_count_ = 0;  // lines in the ring
  std::size_t next_held_ = 0;
  std::string added_;          // the reference of the part just added
  bool value_allowed_ = false; // a Value line may follow for it
  bool open_ = false;          // a signal command is open
  std::string a_, b_;          // fields that needed their apostrophes undoubled
};

}  // namespace skelvane
