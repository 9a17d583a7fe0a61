// Reads back a script that a run wrote, one command at a time: the Use, Add and Value lines of
// its placements and the signal commands that wire its nets, so that the script can be checked
// against the report it was made from while both are read side by side. It reads exactly the
// commands a run writes; which lines are template lines from the settings the caller says, since
// a template line may hold anything, a command included.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace skelvane {

class TextReader;

// Texts kept once each and named by number, so that the check holds each reference, pin
// number and net name of a board once. Number 0 is the empty text. Equal numbers mean equal
// texts within one table.
class TextTable {
 public:
  static constexpr std::uint32_t kMissing = 0xFFFFFFFFu;

  TextTable();
  // The number of text, which is added when it is not there yet.
  std::uint32_t Add(std::string_view text);
  // The number of text, or kMissing.
  std::uint32_t Find(std::string_view text) const;
  // Requires: id < Count().
  std::string_view Get(std::uint32_t id) const {
    return std::string_view(bytes_.data() + starts_[id], starts_[id + 1] - starts_[id]);
  }
  std::uint32_t Count() const { return static_cast<std::uint32_t>(starts_.size() - 1); }

 private:
  // The slot that holds text or the free one where it would go.
  std::size_t SlotOf(std::string_view text, std::uint64_t hash) const;
  void Grow();

  std::string bytes_;
  std::vector<std::uint32_t> starts_;  // text i is bytes_[starts_[i], starts_[i + 1])
  // The lower half of the hash, which places a text when the slots grow, and its number plus
  // one; 0 is free.
  std::vector<std::uint64_t> slots_;
  std::uint32_t small_numbers_[1000];  // the number plus one of "0" to "999", found without a hash
};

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
  // The pin lines among the signal commands, when the caller knows them; 0 otherwise.
  std::int64_t pin_lines = 0;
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

  // The next command; false after the last one.
  [[nodiscard]] bool Next(ScriptCommand* command);
  // The lines read so far: after the last command, all lines of the script.
  std::int32_t LineCount() const { return line_count_; }
  const ScriptSections& Sections() const { return sections_; }

 private:
  bool ReadLine(std::string_view* line);
  // The next line that is not a template line, with its number; false at the end.
  bool NextLine(std::string_view* line, std::int32_t* number);
  bool Placement(std::string_view line, ScriptCommand* command);
  bool Signal(std::string_view line, ScriptCommand* command);

  TextReader* file_ = nullptr;
  std::string_view text_;
  ScriptSections sections_;
  std::int32_t line_count_ = 0;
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
