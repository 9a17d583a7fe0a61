#include "settings/SettingsEdit.h"

#include <algorithm>
#include <cstddef>

#include "support/AtomicFiles.h"
#include "support/LineReader.h"
#include "support/ShortText.h"

namespace skelvane {

namespace {

// One line of the file: its text and the line end that follows it (empty for a last line
// without one).
struct Line {
  std::string_view text;
  std::string_view end;
};

std::vector<Line> SplitLines(std::string_view text) {
  std::vector<Line> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.push_back({text.substr(start), {}});
      break;
    }
    std::size_t after = end + 1;
    if (text[end] == '\r' && after < text.size() && text[after] == '\n') ++after;
    lines.push_back({text.substr(start, end - start), text.substr(end, after - end)});
    start = after;
  }
  return lines;
}

// A line as the reader sees it: its first 255 bytes.
std::string_view AsRead(std::string_view line) { return line.substr(0, kMaxTextLength); }

// The section a header line opens, trimmed and upper-cased; false for any other line. A line
// that starts with a blank is never a header.
bool HeaderName(std::string_view line, std::string* name) {
  line = AsRead(line);
  if (line.empty() || line[0] != '[') return false;
  std::string_view trimmed = TrimView(line);
  if (trimmed.empty() || trimmed.back() != ']') return false;
  std::size_t close = line.find(']');
  *name = UpperCase(TrimView(line.substr(1, close - 1))).str();
  return true;
}

// The key of a key line, trimmed and upper-cased; false for a line without "=".
bool KeyName(std::string_view line, std::string* key) {
  line = AsRead(line);
  std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return false;
  *key = UpperCase(TrimView(line.substr(0, equals))).str();
  return true;
}

std::string OneLine(std::string_view value) {
  return std::string(value.substr(0, value.find_first_of("\r\n")));
}

}  // namespace

std::string WithSettings(std::string_view text, std::string_view section,
                         const SettingValues& values) {
  const std::string wanted = UpperCase(TrimView(section)).str();
  std::vector<Line> lines = SplitLines(text);
  // Where the first section of that name starts and ends (the line after its last key line),
  // and which of its key lines holds each key first.
  std::size_t header = lines.size();
  std::size_t after_keys = lines.size();
  std::vector<std::size_t> found(values.size(), lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string name;
    if (HeaderName(lines[i].text, &name)) {
      if (header < lines.size()) break;  // the end of the wanted section
      if (name == wanted) after_keys = (header = i) + 1;
      continue;
    }
    std::string key;
    if (header == lines.size() || !KeyName(lines[i].text, &key)) continue;
    after_keys = i + 1;
    for (std::size_t k = 0; k < values.size(); ++k) {
      if (found[k] == lines.size() && UpperCase(TrimView(values[k].first)).str() == key) {
        found[k] = i;
      }
    }
  }
  std::string added;
  for (std::size_t k = 0; k < values.size(); ++k) {
    if (found[k] == lines.size()) {
      added += values[k].first + "=" + OneLine(values[k].second) + "\r\n";
    }
  }
  if (header == lines.size() && !added.empty()) {
    std::string section_header(1, '[');
    section_header += section;
    section_header += "]\r\n";
    added.insert(0, section_header);
  }

  std::string result;
  result.reserve(text.size() + added.size() + 64);
  for (std::size_t i = 0; i <= lines.size(); ++i) {
    if (i == after_keys && !added.empty()) {
      if (!result.empty() && result.back() != '\n' && result.back() != '\r') result += "\r\n";
      result += added;
    }
    if (i == lines.size()) break;
    auto k = std::find(found.begin(), found.end(), i);
    if (k == found.end()) {
      result += lines[i].text;
    } else {
      std::string_view line = lines[i].text;
      result += line.substr(0, line.find('=') + 1);
      result += OneLine(values[k - found.begin()].second);
    }
    result += lines[i].end;
  }
  return result;
}

bool WriteSettings(const std::string& path, std::string_view section, const SettingValues& values,
                   std::string* reason) {
  std::string text;
  OpenResult read = ReadWholeFile(path, &text, reason);
  if (read == OpenResult::kFailed) return false;
  return ReplaceFile(path, WithSettings(text, section, values), reason);
}

}  // namespace skelvane
