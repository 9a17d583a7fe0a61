#include "conversion/ScriptReader.h"

#include <cstring>

#include "support/LineReader.h"
#include "support/TextIndex.h"

namespace skelvane {

namespace {

constexpr std::size_t kFirstSlots = 1024;

// The number of a text of one to three digits without a leading zero, or -1.
int SmallNumber(std::string_view text) {
  if (text.empty() || text.size() > 3 || (text.size() > 1 && text[0] == '0')) return -1;
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

// A field of a command. Inside apostrophes a doubled apostrophe stands for one; a field without
// them runs up to the first stop character or the end of the line.
class FieldReader {
 public:
  explicit FieldReader(std::string_view line) : line_(line) {}

  // Passes over literal text; false when the line does not go on with it.
  bool Skip(std::string_view literal) {
    if (line_.substr(pos_, literal.size()) != literal) return false;
    pos_ += literal.size();
    return true;
  }
  bool AtEnd() const { return pos_ == line_.size(); }
  std::string_view Rest() const { return line_.substr(pos_); }

  // A field inside apostrophes. False when the line has no apostrophe here or ends before the
  // closing one.
  bool Quoted(std::string* field) {
    field->clear();
    if (!Skip("'")) return false;
    while (pos_ < line_.size()) {
      std::size_t apostrophe = line_.find('\'', pos_);
      if (apostrophe == std::string_view::npos) return false;
      field->append(line_.substr(pos_, apostrophe - pos_));
      pos_ = apostrophe + 1;
      if (pos_ < line_.size() && line_[pos_] == '\'') {
        *field += '\'';
        ++pos_;
      } else {
        return true;
      }
    }
    return false;
  }

  // A field that stands in apostrophes only when it has to: up to stop or the end.
  bool Unquoted(char stop, std::string* field) {
    if (pos_ < line_.size() && line_[pos_] == '\'') return Quoted(field);
    std::size_t end = line_.find(stop, pos_);
    if (end == std::string_view::npos) end = line_.size();
    field->assign(line_.substr(pos_, end - pos_));
    pos_ = end;
    return true;
  }

 private:
  std::string_view line_;
  std::size_t pos_ = 0;
};

// Reads the lines of a script in order. A line is handled once it is known not to be one of
// the last header1 + footer1 lines, which are template lines: those are held back until then.
class ScriptParser {
 public:
  ScriptParser(const ScriptSections& sections, ScriptBoard* board)
      : sections_(sections), board_(board) {
    std::int32_t held = sections.header1 + sections.footer1;
    held_.resize(held > 0 ? static_cast<std::size_t>(held) : 0);
  }

  void Line(std::string_view line) {
    ++board_->line_count;
    if (held_.empty()) {
      Handle(line, board_->line_count);
      return;
    }
    std::string& slot = held_[next_held_];
    if (held_count_ == held_.size()) {
      Handle(slot, board_->line_count - static_cast<std::int32_t>(held_.size()));
    } else {
      ++held_count_;
    }
    slot.assign(line);
    next_held_ = (next_held_ + 1) % held_.size();
  }

 private:
  void Handle(std::string_view line, std::int32_t number) {
    std::int32_t placements_from = sections_.header0;
    std::int32_t footer0_from = placements_from + sections_.placements;
    std::int32_t signals_from = footer0_from + sections_.footer0;
    if (number <= placements_from || (number > footer0_from && number <= signals_from)) return;
    bool read = number <= footer0_from ? Placement(line, number) : Signal(line, number);
    if (!read) board_->unread_lines.push_back(number);
  }

  bool Placement(std::string_view line, std::int32_t number) {
    FieldReader f(line);
    if (f.Skip("Use ")) {
      if (!f.Unquoted(';', &a_) || !f.Skip(";") || !f.AtEnd()) return false;
      library_ = board_->texts.Add(a_);
      return true;
    }
    if (f.Skip("Add ")) {
      // The rotation and the position that follow the reference are not read.
      if (!f.Unquoted(' ', &a_) || !f.Skip(" ") || !f.Quoted(&b_) || !f.Skip(" ")) return false;
      ScriptPart part;
      part.form = board_->texts.Add(a_);
      part.reference = board_->texts.Add(b_);
      part.library = library_;
      part.line = number;
      board_->parts.push_back(part);
      return true;
    }
    if (f.Skip("Value ")) {
      if (!f.Unquoted(' ', &a_) || !f.Skip(" ")) return false;
      // The value keeps its blanks unquoted, so it runs up to the semicolon that ends the line.
      std::string_view rest = f.Rest();
      if (!rest.empty() && rest[0] == '\'') {
        if (!f.Quoted(&b_) || !f.Skip(";") || !f.AtEnd()) return false;
      } else {
        if (rest.empty() || rest.back() != ';') return false;
        b_.assign(rest.substr(0, rest.size() - 1));
      }
      if (board_->parts.empty()) return false;
      ScriptPart& part = board_->parts.back();
      if (part.has_value || board_->texts.Get(part.reference) != a_) return false;
      part.value = board_->texts.Add(b_);
      part.has_value = true;
      return true;
    }
    return false;
  }

  bool Signal(std::string_view line, std::int32_t number) {
    if (line == "   ;") {
      if (!open_) return false;
      board_->nets.back().closed = true;
      open_ = false;
      return true;
    }
    FieldReader f(line);
    if (f.Skip("SIGNAL ")) {
      if (!f.Quoted(&a_) || !f.AtEnd()) return false;
      ScriptNet net;
      net.name = board_->texts.Add(a_);
      net.line = number;
      net.first_pin = static_cast<std::uint32_t>(board_->pins.size());
      board_->nets.push_back(net);
      // A signal command that is not closed is still a net; the unread line after it tells.
      open_ = true;
      return true;
    }
    if (f.Skip("   ")) {
      if (!open_ || !f.Quoted(&a_) || !f.Skip(" ") || !f.Quoted(&b_) || !f.AtEnd()) return false;
      ScriptPin pin;
      pin.reference = board_->texts.Add(a_);
      pin.number = board_->texts.Add(b_);
      pin.net = static_cast<std::uint32_t>(board_->nets.size() - 1);
      pin.line = number;
      board_->pins.push_back(pin);
      ++board_->nets.back().pin_count;
      return true;
    }
    return false;
  }

  ScriptSections sections_;
  ScriptBoard* board_;
  std::vector<std::string> held_;  // a ring of the last lines read
  std::size_t held_count_ = 0;
  std::size_t next_held_ = 0;
  std::uint32_t library_ = 0;
  bool open_ = false;
  std::string a_, b_;  // fields, kept to reuse their room
};

}  // namespace

TextTable::TextTable() : starts_{0}, slots_(kFirstSlots, 0) {
  std::memset(small_numbers_, 0, sizeof small_numbers_);
  Add({});
}

std::size_t TextTable::SlotOf(std::string_view text, std::uint64_t hash) const {
  std::size_t mask = slots_.size() - 1;
  std::uint64_t tag = hash >> 32;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    std::uint64_t slot = slots_[i];
    if (slot == 0) return i;
    if ((slot >> 32) == tag && Get(static_cast<std::uint32_t>((slot & 0xFFFFFFFFu) - 1)) == text) {
      return i;
    }
  }
}

void TextTable::Grow() {
  std::vector<std::uint64_t> old = std::move(slots_);
  slots_.assign(2 * old.size(), 0);
  std::size_t mask = slots_.size() - 1;
  for (std::uint64_t slot : old) {
    if (slot == 0) continue;
    std::string_view text = Get(static_cast<std::uint32_t>((slot & 0xFFFFFFFFu) - 1));
    std::size_t i = HashBytes(text.data(), text.size()) & mask;
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

std::uint32_t TextTable::Add(std::string_view text) {
  int small = SmallNumber(text);
  if (small >= 0 && small_numbers_[small] != 0) return small_numbers_[small] - 1;
  std::uint64_t hash = HashBytes(text.data(), text.size());
  std::size_t at = SlotOf(text, hash);
  std::uint32_t id;
  if (slots_[at] != 0) {
    id = static_cast<std::uint32_t>((slots_[at] & 0xFFFFFFFFu) - 1);
  } else {
    id = Count();
    bytes_ += text;
    starts_.push_back(static_cast<std::uint32_t>(bytes_.size()));
    slots_[at] = (hash >> 32) << 32 | (static_cast<std::uint64_t>(id) + 1);
    if (2 * (static_cast<std::size_t>(id) + 2) > slots_.size()) Grow();
  }
  if (small >= 0) small_numbers_[small] = id + 1;
  return id;
}

std::uint32_t TextTable::Find(std::string_view text) const {
  int small = SmallNumber(text);
  if (small >= 0 && small_numbers_[small] != 0) return small_numbers_[small] - 1;
  std::uint64_t slot = slots_[SlotOf(text, HashBytes(text.data(), text.size()))];
  return slot == 0 ? kMissing : static_cast<std::uint32_t>((slot & 0xFFFFFFFFu) - 1);
}

bool ReadScript(const std::string& path, const ScriptSections& sections, ScriptBoard* board) {
  TextReader file;
  if (!file.Open(path)) return false;
  ReadScript(file, sections, board);
  return true;
}

void ReadScript(TextReader& file, const ScriptSections& sections, ScriptBoard* board) {
  *board = ScriptBoard();
  ScriptParser parser(sections, board);
  std::string_view line;
  while (file.ReadLine(&line)) parser.Line(line);
}

void ReadScriptText(std::string_view text, const ScriptSections& sections, ScriptBoard* board) {
  *board = ScriptBoard();
  ScriptParser parser(sections, board);
  while (!text.empty()) {
    std::size_t end = text.find_first_of("\r\n");
    if (end == std::string_view::npos) end = text.size();
    parser.Line(text.substr(0, end));
    bool cr = end < text.size() && text[end] == '\r';
    text.remove_prefix(end < text.size() ? end + 1 : end);
    if (cr && !text.empty() && text[0] == '\n') text.remove_prefix(1);
  }
}

}  // namespace skelvane
