// The line reader on the fuzz input, checked against a plain restatement of its rules: lines end
// at LF, CR LF or a lone CR, a last line without an end is still a line, and a line keeps its first
// 255 bytes. The same bytes are read again behind a long first line, so that the input meets the
// edge of the reader's buffer, and each file is read again after Rewind from the middle and from
// the end.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "support/LineReader.h"

namespace {

using skelvane::fuzzing::AsText;
using skelvane::fuzzing::Fail;
using skelvane::fuzzing::ScratchDir;
using skelvane::fuzzing::WriteBytes;

constexpr std::size_t kReaderBuffer = 64 * 1024;

std::vector<std::string> SplitLines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= bytes.size(); ++i) {
    if (i < bytes.size() && bytes[i] != '\n' && bytes[i] != '\r') continue;
    if (i == bytes.size() && start == i) break;
    lines.emplace_back(bytes.substr(start, std::min<std::size_t>(i - start, 255)));
    if (i + 1 < bytes.size() && bytes[i] == '\r' && bytes[i + 1] == '\n') ++i;
    start = i + 1;
  }
  return lines;
}

// Reads up to limit lines.
std::vector<std::string> ReadLines(skelvane::TextReader& reader, std::size_t limit) {
  std::vector<std::string> lines;
  skelvane::ShortText line;
  while (lines.size() < limit && reader.ReadLine(&line)) lines.push_back(line.str());
  return lines;
}

void Check(const std::string& bytes, std::size_t rewind_after) {
  const std::string file = ScratchDir() + "lines.txt";
  WriteBytes(file, bytes);
  const std::vector<std::string> expected = SplitLines(bytes);
  skelvane::TextReader reader;
  if (!reader.Open(file)) Fail("cannot open a regular file");
  std::vector<std::string> head = ReadLines(reader, rewind_after);
  if (!std::equal(head.begin(), head.end(), expected.begin(),
                  expected.begin() + static_cast<std::ptrdiff_t>(head.size()))) {
    Fail("the first lines differ from the rules");
  }
  reader.Rewind();
  if (ReadLines(reader, SIZE_MAX) != expected) Fail("the lines after Rewind differ from the rules");
  skelvane::ShortText line("stale");
  if (reader.ReadLine(&line) || !line.empty()) Fail("a line after the end");
  reader.Rewind();
  if (ReadLines(reader, SIZE_MAX) != expected) Fail("the lines after the end and Rewind differ");
  if (reader.Failed()) Fail("a read error on a regular file");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(AsText(data, size));
  std::size_t pick = size == 0 ? 0 : data[0];
  Check(bytes, pick % 8);
  // A first line that ends just before the buffer's edge: the edge falls within the input's first
  // 64 bytes.
  std::string padded(kReaderBuffer - 1 - pick % 64, 'x');
  padded += '\n';
  Check(padded + bytes, 1 + pick % 8);
  return 0;
}
