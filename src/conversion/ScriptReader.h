// Reads back a script that a run wrote: the parts its placement commands add and the nets its
// signal commands wire, so that the script can be checked against the report it was made from.
// It reads exactly the commands a run writes; which lines are template lines from the settings
// the caller says, since a template line may hold anything, a command included.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace skelvane {

class TextReader;

// Texts kept once each and named by number, so that a board of a million pins holds every
// reference, pin number and net name once. Number 0 is the empty text. Equal numbers mean equal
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
  std::vector<std::uint64_t> slots_;   // upper half of the hash, number plus one; 0 is free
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
};

// A part as its Add and Value lines give it. Texts are numbers in ScriptBoard::texts; fields keep
// the text inside their apostrophes, with doubled apostrophes made single.
struct ScriptPart {
  std::uint32_t reference = 0;
  std::uint32_t form = 0;
  std::uint32_t library = 0;  // of the last Use line before the Add line; empty when none
  std::uint32_t value = 0;
  bool has_value = false;     // a Value line for the reference followed the Add line
  std::int32_t line = 0;      // of the Add line, from 1
};

struct ScriptPin {
  std::uint32_t reference = 0;
  std::uint32_t number = 0;
  std::uint32_t net = 0;  // index in ScriptBoard::nets
  std::int32_t line = 0;
};

// A signal command: its pins are pins[first_pin, first_pin + pin_count).
struct ScriptNet {
  std::uint32_t name = 0;
  std::int32_t line = 0;
  std::uint32_t first_pin = 0;
  std::uint32_t pin_count = 0;
  bool closed = false;  // an end line closed it
};

struct ScriptBoard {
  TextTable texts;
  std::vector<ScriptPart> parts;
  std::vector<ScriptNet> nets;
  std::vector<ScriptPin> pins;
  // Lines of the placement or signal section that are none of the commands expected there (a
  // Value line for a part not just added, a pin line outside a signal command, a field cut off
  // before its closing apostrophe).
  std::vector<std::int32_t> unread_lines;
  std::int32_t line_count = 0;
};

// Rebuilds the board of the script file. Returns false when the file cannot be opened.
[[nodiscard]] bool ReadScript(const std::string& path, const ScriptSections& sections,
                              ScriptBoard* board);
// The same from the first line of an open reader.
void ReadScript(TextReader& file, const ScriptSections& sections, ScriptBoard* board);
// The same for script text whose lines end in CR LF, LF or CR.
void ReadScriptText(std::string_view text, const ScriptSections& sections, ScriptBoard* board);

}  // namespace skelvane
