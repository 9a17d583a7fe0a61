#include "WindowsCommandLine.h"

#include <cstddef>

namespace skelvane {

namespace {

// An argument the run-time reads back unchanged without quotes.
bool NeedsNoQuotes(const std::string& argument) {
  return !argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos;
}

// The argument between quotes. Backslashes are plain characters except before a quote, where
// each pair stands for one: so those before a quote of the argument or before the closing quote
// are doubled, and a quote of the argument is escaped.
void AppendQuoted(const std::string& argument, std::string* line) {
  *line += '"';
  std::size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') backslashes = 2 * backslashes + 1;
    line->append(backslashes, '\\');
    backslashes = 0;
    *line += c;
  }
  line->append(2 * backslashes, '\\');
  *line += '"';
}

}  // namespace

std::string WindowsCommandLine(const std::vector<std::string>& arguments) {
  std::string line;
  for (const std::string& argument : arguments) {
    if (!line.empty()) line += ' ';
    if (NeedsNoQuotes(argument)) {
      line += argument;
    } else {
      AppendQuoted(argument, &line);
    }
  }
  return line;
}

}  // namespace skelvane
