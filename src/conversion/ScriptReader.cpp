#include "conversion/ScriptReader.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "support/LineReader.h"
#include "support/ShortText.h"

namespace skelvane {

namespace {

// A field of a command. Inside apostrophes a doubled apostrophe stands for one; a field without
// them runs up to the first stop character or the end of the line. A field is a view of the line
// unless an apostrophe had to be undoubled; it is then built in a buffer the caller gives.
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
  bool Quoted(std::string* buffer, std::string_view* field) {
    if (!Skip("'")) return false;
    std::size_t start = pos_;
    bool undoubled = false;
    while (pos_ < line_.size()) {
      std::size_t apostrophe = line_.find('\'', pos_);
      if (apostrophe == std::string_view::npos) return false;
      if (undoubled) buffer->append(line_.substr(pos_, apostrophe - pos_));
      pos_ = apostrophe + 1;
      if (pos_ < line_.size() && line_[pos_] == '\'') {
        if (!undoubled) buffer->assign(line_.substr(start, apostrophe + 1 - start));
        else *buffer += '\'';
        undoubled = true;
        ++pos_;
      } else {
        *field = undoubled ? std::string_view(*buffer) : line_.substr(start, apostrophe - start);
        return true;
      }
    }
    return false;
  }

  // A field that stands in apostrophes only when it has to: up to stop or the end.
  bool Unquoted(char stop, std::string* buffer, std::string_view* field) {
    if (pos_ < line_.size() && line_[pos_] == '\'') return Quoted(buffer, field);
    std::size_t end = line_.find(stop, pos_);
    if (end == std::string_view::npos) end = line_.size();
    *field = line_.substr(pos_, end - pos_);
    pos_ = end;
    return true;
  }

 private:
  std::string_view line_;
  std::size_t pos_ = 0;
};

}  // namespace

ScriptReader::ScriptReader(TextReader* file, const ScriptSections& sections)
    : file_(file),
      sections_(sections),
      placements_from_(sections.header0),
      footer0_from_(placements_from_ + sections.placements),
      signals_from_(footer0_from_ + sections.footer0),
      signals_end_(sections.signal_lines >= 0 ? signals_from_ + sections.signal_lines : -1) {
  std::int32_t held = sections.header1 + sections.footer1;
  if (held <= 0 || sections.signal_lines >= 0) return;
  pins_ahead_ = false;
  held_.resize(static_cast<std::size_t>(held) + 1);
  if (file_ != nullptr) held_bytes_.resize(held_.size() * kMaxTextLength);
}

ScriptReader::ScriptReader(std::string_view text, const ScriptSections& sections)
    : ScriptReader(nullptr, sections) {
  text_ = text;
}

bool ScriptReader::Failed() const { return file_ != nullptr && file_->Failed(); }

bool ScriptReader::ReadLine(std::string_view* line) {
  if (file_ != nullptr) return file_->ReadLine(line);
  if (text_.empty()) return false;
  std::size_t end = text_.find_first_of("\r\n");
  if (end == std::string_view::npos) end = text_.size();
  *line = text_.substr(0, end);
  bool cr = end < text_.size() && text_[end] == '\r';
  text_.remove_prefix(end < text_.size() ? end + 1 : end);
  if (cr && !text_.empty() && text_[0] == '\n') text_.remove_prefix(1);
  return true;
}

bool ScriptReader::ReadTextLine(std::string_view* line, std::uint64_t* apostrophes) {
  if (!ReadLine(line)) return false;
  *apostrophes = MarksOf(*line, '\'');
  return true;
}

bool ScriptReader::NextLine(std::string_view* line, std::int32_t* number) {
  std::string_view read;
  while (ReadLine(&read)) {
    ++line_count_;
    if (held_.empty()) {
      *line = read;
      *number = line_count_;
      return true;
    }
    // A file's line lasts only until the next is read, so it is copied into its slot; a line
    // of a text stays where it is.
    std::size_t slot = next_held_;
    if (file_ != nullptr) {
      read = read.substr(0, kMaxTextLength);
      char* bytes = held_bytes_.data() + slot * kMaxTextLength;
      if (!read.empty()) std::memcpy(bytes, read.data(), read.size());
      read = std::string_view(bytes, read.size());
    }
    held_[slot] = read;
    next_held_ = slot + 1 == held_.size() ? 0 : slot + 1;
    if (held_count_ + 1 < held_.size()) {
      ++held_count_;
      continue;
    }
    // The oldest line, held as many lines back as there are template lines at the end.
    *line = held_[next_held_];
    *number = line_count_ - static_cast<std::int32_t>(held_count_);
    return true;
  }
  return false;
}

bool ScriptReader::Next(ScriptCommand* command) {
  std::string_view line;
  std::int32_t number = 0;
  for (;;) {
    // Without lines held back (the run knows how many lines the signals take), a line of a
    // file is given as the reader hands it out, the apostrophes of its first 64 bytes found
    // with its end; a line held back has them looked for after.
    std::uint64_t apostrophes = 0;
    if (pending_) {
      pending_ = false;
      line = pending_line_;
      apostrophes = pending_apostrophes_;
      number = line_count_;
    } else if (held_.empty() && file_ != nullptr) {
      if (!file_->ReadLine(&line, '\'', &apostrophes)) return false;
      number = ++line_count_;
    } else if (NextLine(&line, &number)) {
      apostrophes = MarksOf(line, '\'');
    } else {
      return false;
    }
    if (number <= placements_from_ || (number > footer0_from_ && number <= signals_from_)) continue;
    *command = ScriptCommand();
    command->line = number;
    if (signals_end_ >= 0 && number > signals_end_) {
      if (number <= signals_end_ + sections_.header1 + sections_.footer1) continue;
      command->kind = ScriptCommand::Kind::kUnread;
      return true;
    }
    bool read = number <= footer0_from_ ? Placement(line, apostrophes, command)
                                        : Signal(line, apostrophes, command);
    if (!read) command->kind = ScriptCommand::Kind::kUnread;
    return true;
  }
}

bool ScriptReader::Placement(std::string_view line, std::uint64_t apostrophes,
                             ScriptCommand* command) {
  using Kind = ScriptCommand::Kind;
  // Most Add lines have a package without apostrophes and a reference whose closing apostrophe
  // stands in the first 64 bytes: "Add PKG 'REF' ...", split by the apostrophes found with the
  // line's end.
  const char* d = line.data();
  std::size_t size = line.size();
  if (size > 5 && std::memcmp(d, "Add ", 4) == 0 && d[4] != '\'') {
    std::size_t blank = line.find(' ', 4);
    if (blank != std::string_view::npos && blank + 2 < std::min<std::size_t>(size, 64) &&
        d[blank + 1] == '\'') {
      std::uint64_t after = apostrophes >> (blank + 2);  // those after the opening one
      std::size_t close = after != 0 ? blank + 2 + static_cast<std::size_t>(std::countr_zero(after))
                                     : size;
      if (close + 1 < size && d[close + 1] == ' ') {
        command->kind = Kind::kAdd;
        command->first = line.substr(4, blank - 4);
        command->second = line.substr(blank + 2, close - blank - 2);
        added_.assign(command->second);
        value_allowed_ = true;
        return true;
      }
    }
  }
  FieldReader f(line);
  if (f.Skip("Use ")) {
    command->kind = Kind::kUse;
    return f.Unquoted(';', &a_, &command->first) && f.Skip(";") && f.AtEnd();
  }
  if (f.Skip("Add ")) {
    // The rotation and the position that follow the reference are not read.
    if (!f.Unquoted(' ', &a_, &command->first) || !f.Skip(" ") ||
        !f.Quoted(&b_, &command->second) || !f.Skip(" ")) {
      return false;
    }
    command->kind = Kind::kAdd;
    added_.assign(command->second);
    value_allowed_ = true;
    return true;
  }
  if (f.Skip("Value ")) {
    if (!f.Unquoted(' ', &a_, &command->first) || !f.Skip(" ")) return false;
    // The value keeps its blanks unquoted, so it runs up to the semicolon that ends the line.
    std::string_view rest = f.Rest();
    if (!rest.empty() && rest[0] == '\'') {
      if (!f.Quoted(&b_, &command->second) || !f.Skip(";") || !f.AtEnd()) return false;
    } else {
      if (rest.empty() || rest.back() != ';') return false;
      command->second = rest.substr(0, rest.size() - 1);
    }
    if (!value_allowed_ || command->first != added_) return false;
    command->kind = Kind::kValue;
    value_allowed_ = false;
    return true;
  }
  return false;
}

bool ScriptReader::Signal(std::string_view line, std::uint64_t apostrophes,
                          ScriptCommand* command) {
  using Kind = ScriptCommand::Kind;
  const char* d = line.data();
  std::size_t size = line.size();
  if (size == 4 && std::memcmp(d, "   ;", 4) == 0) {
    if (!open_) return false;
    command->kind = Kind::kEnd;
    open_ = false;
    return true;
  }
  if (open_ && SplitPlainPin(line, apostrophes, &command->first, &command->second)) {
    command->kind = Kind::kPin;
    return true;
  }
  // A net's name without an apostrophe in the first 64 bytes of its line, as most are.
  if (size >= 9 && size <= 64 && std::memcmp(d, "SIGNAL '", 8) == 0 &&
      apostrophes == ((std::uint64_t{1} << 7) | (std::uint64_t{1} << (size - 1)))) {
    command->kind = Kind::kSignal;
    command->first = std::string_view(d + 8, size - 9);
    open_ = true;
    return true;
  }
  FieldReader f(line);
  if (f.Skip("SIGNAL ")) {
    if (!f.Quoted(&a_, &command->first) || !f.AtEnd()) return false;
    command->kind = Kind::kSignal;
    // A signal command that is not closed is still a net; the unread line after it tells.
    open_ = true;
    return true;
  }
  if (f.Skip("   ")) {
    if (!open_ || !f.Quoted(&a_, &command->first) || !f.Skip(" ") ||
        !f.Quoted(&b_, &command->second) || !f.AtEnd()) {
      return false;
    }
    command->kind = Kind::kPin;
    return true;
  }
  return false;
}

}  // namespace skelvane
