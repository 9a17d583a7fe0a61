// The fuzz input is a script, read by ScriptReader with the counts of its template lines taken
// from its first bytes. Reading must not fail on any bytes, and the reader and the writer must
// agree: every command read, written again by ScriptWriter, reads back as the same command.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "conversion/ScriptReader.h"
#include "conversion/ScriptWriter.h"
#include "support/AtomicFiles.h"
#include "support/LineReader.h"

namespace {

using skelvane::ScriptCommand;
using skelvane::fuzzing::Fail;

struct Command {
  ScriptCommand::Kind kind;
  std::string first, second;
  bool operator==(const Command& other) const {
    return kind == other.kind && first == other.first && second == other.second;
  }
};

std::vector<Command> ReadAll(skelvane::ScriptReader& reader) {
  std::vector<Command> commands;
  ScriptCommand c;
  while (reader.Next(&c)) commands.push_back({c.kind, std::string(c.first), std::string(c.second)});
  return commands;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  skelvane::ScriptSections sections;
  sections.header0 = data[0] % 3;
  sections.placements = data[1] % 16;
  sections.footer0 = data[0] / 3 % 3;
  sections.header1 = data[2] % 3;
  sections.footer1 = data[2] / 3 % 3;
  std::string text(skelvane::fuzzing::AsText(data + 3, size - 3));
  skelvane::ScriptReader reader(text, sections);
  std::vector<Command> read = ReadAll(reader);

  // The commands read, written again: placements first, then the signal commands.
  std::vector<Command> again;
  std::size_t placements = 0;
  bool fits = true;
  for (const Command& c : read) {
    if (c.kind == ScriptCommand::Kind::kUnread) continue;
    // An Add or a pin line is written again when the writer says it fits, which it must then
    // do; the other lines when their fields fit even with every apostrophe doubled (a signal's
    // long net name is cut on purpose).
    if (c.kind == ScriptCommand::Kind::kAdd) {
      fits = fits && skelvane::ScriptWriter::AddFits(c.first, c.second, "R0");
    } else if (c.kind == ScriptCommand::Kind::kPin) {
      fits = fits && skelvane::ScriptWriter::PinFits(c.first, c.second);
    } else {
      fits = fits && c.first.size() <= 100 && c.second.size() <= 100;
    }
    bool placement = c.kind == ScriptCommand::Kind::kUse || c.kind == ScriptCommand::Kind::kAdd ||
                     c.kind == ScriptCommand::Kind::kValue;
    placements += placement;
    again.push_back(c);
  }
  if (!fits) return 0;
  const std::string name = skelvane::fuzzing::ScratchDir() + "again.scr";
  skelvane::TextWriter out;
  if (!out.Create(name)) Fail("cannot create a scratch script");
  skelvane::ScriptWriter writer(out);
  for (const Command& c : again) {
    switch (c.kind) {
      case ScriptCommand::Kind::kUse: writer.UseLibrary(c.first); break;
      case ScriptCommand::Kind::kAdd: writer.Add(c.first, c.second, "R0", 0, 0); break;
      case ScriptCommand::Kind::kValue: writer.Value(c.first, c.second); break;
      case ScriptCommand::Kind::kSignal: writer.Signal(c.first); break;
      case ScriptCommand::Kind::kPin: writer.Pin(c.first, c.second); break;
      case ScriptCommand::Kind::kEnd: writer.EndSignal(); break;
      case ScriptCommand::Kind::kUnread: break;
    }
  }
  skelvane::Replacement done;
  if (!out.Finish(/*durable=*/false, &done)) Fail("cannot write a scratch script");
  {
    skelvane::TextReader file;
    if (!file.OpenWritten(done)) Fail("cannot read a scratch script back");
    skelvane::ScriptSections written;
    written.placements = static_cast<std::int32_t>(placements);
    skelvane::ScriptReader back(&file, written);
    if (ReadAll(back) != again) Fail("a command written again reads back otherwise");
    if (back.Failed()) Fail("the scratch script could not be read to its end");
  }
  skelvane::PendingFiles scratch;  // the temporary is let go, never committed
  scratch.Add(std::move(done));
  scratch.Discard();
  return 0;
}
