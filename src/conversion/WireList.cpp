#include "conversion/WireList.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "conversion/ConversionState.h"
#include "conversion/PadLists.h"
#include "conversion/PinDefinitions.h"
#include "conversion/ReportLayout.h"
#include "conversion/ReportText.h"
#include "conversion/UserServices.h"
#include "support/TextFile.h"

namespace skelvane {

namespace {

constexpr std::string_view kEndLine = "   ;";

// The name of the net a header line opens: the text after its first "]". A bare header such as
// "[00007]" is named by the text inside its brackets, so that its pins are not lost.
std::string_view NetName(std::string_view header, std::size_t close) {
  std::string_view name = TrimView(header.substr(close + 1));
  if (!name.empty()) return name;
  std::string_view inside = header.substr(0, close);
  if (!inside.empty() && inside[0] == '[') inside.remove_prefix(1);
  return TrimView(inside);
}

// The position of the "]" of a header line (one that does not start with a blank), or npos for
// any other line.
std::size_t HeaderClose(std::string_view line) {
  return line[0] == ' ' ? std::string_view::npos : line.find(']');
}

// Copies text to at with every apostrophe doubled; returns the end of the copy.
char* CopyDoubled(char* at, std::string_view text) {
  for (char c : text) {
    *at++ = c;
    if (c == '\'') *at++ = c;
  }
  return at;
}

// The line that names a pin:    'REFERENCE' 'NUMBER'. Both fields are short (a reference is cut
// to 16 characters by the report's columns, a number has at most 11), so the line is made
// without a check per character; longer fields go the general way.
constexpr std::size_t kShortField = 16;
constexpr std::size_t kPinLineRoom = 4 + 2 * kShortField + 3 + 2 * kShortField + 1;
bool ShortPinFields(std::string_view reference, std::string_view number) {
  return reference.size() <= kShortField && number.size() <= kShortField;
}
char* MakePinLine(char* at, std::string_view reference, std::string_view number) {
  std::memcpy(at, "   '", 4);
  at = CopyDoubled(at + 4, reference);
  std::memcpy(at, "' '", 3);
  at = CopyDoubled(at + 3, number);
  *at++ = '\'';
  return at;
}
ShortText PinLine(std::string_view reference, std::string_view number) {
  ShortText line = "   '";
  AppendDoubled(line, reference);
  line += "' '";
  AppendDoubled(line, number);
  line += '\'';
  return line;
}

void WritePinLine(TextWriter& out, std::string_view reference, std::string_view number) {
  if (!ShortPinFields(reference, number)) {
    out.WriteLine(PinLine(reference, number));
    return;
  }
  out.EndLine(MakePinLine(out.BeginLine(kPinLineRoom), reference, number));
}

void AppendPinLine(std::string& out, std::string_view reference, std::string_view number) {
  if (!ShortPinFields(reference, number)) {
    out += PinLine(reference, number).view();
  } else {
    char line[kPinLineRoom];
    out.append(line, static_cast<std::size_t>(MakePinLine(line, reference, number) - line));
  }
  out += "\r\n";
}

PinFields SplitPin(const ConversionState& state, std::string_view line) {
  return state.Layout == ReportLayout::kWide ? SplitWidePin(line) : SplitNarrowPin(line);
}

bool HasWholePadList(const ConversionState& state, std::string_view pin_number_field) {
  return state.Layout == ReportLayout::kWide && IsWholePadList(pin_number_field);
}

// The wire pass in the report's order, line by line: the only part of it that asks the user.
class InOrder {
 public:
  InOrder(ConversionState& state, UserServices& services, PinDefinitionState& pins)
      : state_(state), services_(services), pins_(pins) {}

  bool open() const { return open_; }
  void set_open(bool open) { open_ = open; }

  // Handles a line that follows the wire marker. Returns false when the user stopped the run.
  [[nodiscard]] bool Line(std::string_view text) {
    if (TrimView(text).empty()) return true;
    std::size_t close = HeaderClose(text);
    if (close != std::string_view::npos) {
      if (open_) state_.OutFile.WriteLine(kEndLine);
      // A net without any name is skipped with its pins.
      std::string_view name = NetName(text, close);
      open_ = !name.empty();
      if (open_) state_.OutFile.WriteLine(QuotedLine("SIGNAL ", name));
      return true;
    }
    if (!open_) return true;
    PinFields pin = SplitPin(state_, text);
    if (HasWholePadList(state_, pin.number)) return PadLines(pin);
    if (!GetPin(state_, services_, pins_, pin.reference, pin.number, pin.name, &number_)) {
      return false;
    }
    EachPad(number_, [this, &pin](std::string_view pad) {
      WritePinLine(state_.OutFile, pin.reference, pad);
    });
    return true;
  }

  // A wide pin whose field lists its pads whole: one pin line per pad, each looked up (and
  // logged) as a pin of its own.
  [[nodiscard]] bool PadLines(const PinFields& pin) {
    bool going = true;
    EachPad(pin.number, [this, &pin, &going](std::string_view pad) {
      going = going && GetPin(state_, services_, pins_, pin.reference, pad, pin.name, &number_);
      if (going) WritePinLine(state_.OutFile, pin.reference, number_);
    });
    return going;
  }

  // Handles the lines of block[begin, end).
  [[nodiscard]] bool Lines(const LineBlock& block, std::size_t begin, std::size_t end) {
    std::string_view line;
    for (std::size_t pos = begin; NextLine(block, end, &pos, &line);) {
      if (!Line(line)) return false;
    }
    return true;
  }

 private:
  ConversionState& state_;
  UserServices& services_;
  PinDefinitionState& pins_;
  bool open_ = false;  // a net's signal command is open
  ShortText number_;
};

// What a thread made of one piece of a block, without the user. Its first pin lines belong to
// the net that is open before the piece, if one is: they are kept apart ("lead") until that is
// known. A thread stops at the first pin that only the user can number.
struct Piece {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::string lead_script, lead_trail;  // the pin lines before the first header
  bool has_header = false;
  std::string script,
      trail;  // from the first header on, less the "   ;" that may close the net before it
  bool stopped = false;  // at the line that starts at `stop`
  bool stopped_in_lead = false;
  std::size_t stop = 0;
  bool open = false;  // after the piece's last header (or at the stop)
};

void MakePiece(const ConversionState& state, const PinDefinitionState& pins, bool trail,
               const LineBlock& block, Piece* piece) {
  bool lead = true;
  bool open = true;  // the lead's pins are made as though a net were open
  ShortText number;
  std::string_view line;
  for (std::size_t pos = piece->begin, at = pos; NextLine(block, piece->end, &pos, &line);
       at = pos) {
    if (TrimView(line).empty()) continue;
    std::size_t close = HeaderClose(line);
    if (close != std::string_view::npos) {
      if (!lead && open) {
        piece->script += kEndLine;
        piece->script += "\r\n";
      }
      lead = false;
      piece->has_header = true;
      std::string_view name = NetName(line, close);
      open = !name.empty();
      if (open) {
        piece->script += QuotedLine("SIGNAL ", name).view();
        piece->script += "\r\n";
      }
      continue;
    }
    if (!open) continue;
    PinFields pin = SplitPin(state, line);
    std::string* trail_to = trail ? (lead ? &piece->lead_trail : &piece->trail) : nullptr;
    // A list of pads is left to the pass in order, which makes a pin line of each.
    if (HasWholePadList(state, pin.number) ||
        !LookUpPin(state, pins, pin.reference, pin.number, pin.name, &number, trail_to)) {
      piece->stopped = true;
      piece->stopped_in_lead = lead;
      piece->stop = at;
      piece->open = open;
      return;
    }
    EachPad(number, [&](std::string_view pad) {
      AppendPinLine(lead ? piece->lead_script : piece->script, pin.reference, pad);
    });
  }
  piece->open = open;
}

// Writes what a thread made of a piece, in the place of the report's order where it belongs,
// and goes on in order from where the thread stopped. Returns false when the user stopped the
// run.
[[nodiscard]] bool TakePiece(ConversionState& state, UserServices& services, const Piece& piece,
                             const LineBlock& block, InOrder& in_order) {
  if (in_order.open()) {
    state.OutFile.WriteText(piece.lead_script);
    services.DebugLogLines(piece.lead_trail);
  }
  if (piece.stopped_in_lead) return in_order.Lines(block, piece.stop, piece.end);
  if (!piece.has_header) return true;
  if (in_order.open()) state.OutFile.WriteLine(kEndLine);
  state.OutFile.WriteText(piece.script);
  services.DebugLogLines(piece.trail);
  in_order.set_open(piece.open);
  return !piece.stopped || in_order.Lines(block, piece.stop, piece.end);
}

// One block of the wire list and what the threads made of it. The pieces keep their buffers
// from block to block: a big board's script passes through them.
struct Round {
  LineBlock block;
  std::vector<Piece> pieces;
  std::vector<std::thread> workers;

  // Cuts the block into pieces and starts a thread on each.
  void Start(const ConversionState& state, const PinDefinitionState& pins, bool trail) {
    std::size_t begin = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      Piece& piece = pieces[i];
      piece.lead_script.clear();
      piece.lead_trail.clear();
      piece.script.clear();
      piece.trail.clear();
      piece.has_header = piece.stopped = piece.stopped_in_lead = piece.open = false;
      piece.stop = 0;
      piece.begin = begin;
      std::size_t share = block.size * (i + 1) / pieces.size();
      piece.end = i + 1 == pieces.size() ? block.size : CutAfterLine(block, std::max(begin, share));
      begin = piece.end;
      if (piece.begin < piece.end) {
        workers.emplace_back(MakePiece, std::cref(state), std::cref(pins), trail, std::cref(block),
                             &piece);
      }
    }
  }
  void Finish() {
    for (std::thread& worker : workers) worker.join();
    workers.clear();
  }
  bool Stopped() const {
    return std::any_of(pieces.begin(), pieces.end(), [](const Piece& p) { return p.stopped; });
  }
};

// The wire list after its marker, shared out between threads block by block. The main thread
// only reads and writes: while the threads work on one block it writes out the one before and
// reads the one after. Pieces are taken in order, which is where the user is asked; the
// definitions change only then, and no thread runs while they may.
[[nodiscard]] bool SharedOut(ConversionState& state, UserServices& services,
                             PinDefinitionState& pins, InOrder& in_order, int threads) {
  LoadPinDefinitions(state, pins);
  bool trail = services.WantsDebugLog();
  Round rounds[3];
  for (Round& round : rounds) round.pieces.resize(static_cast<std::size_t>(threads));
  Round* done = &rounds[0];     // made, to be taken
  Round* working = &rounds[1];  // being made
  Round* reading = &rounds[2];  // being read
  if (!state.InFile.ReadLines(&done->block, state.WireBlockBytes)) return true;
  done->Start(state, pins, trail);
  bool more = state.InFile.ReadLines(&working->block, state.WireBlockBytes);
  done->Finish();
  for (;;) {
    // Taking pieces without a stop changes no definitions, so the next block may be made
    // meanwhile; after a stop it is made only once the user has answered.
    bool started = more && !done->Stopped();
    if (started) working->Start(state, pins, trail);
    bool taken = true;
    for (const Piece& piece : done->pieces) {
      if (!TakePiece(state, services, piece, done->block, in_order)) {
        taken = false;
        break;
      }
    }
    if (!taken) {
      working->Finish();
      return false;
    }
    if (!more) return true;
    if (!started) working->Start(state, pins, trail);
    more = state.InFile.ReadLines(&reading->block, state.WireBlockBytes);
    working->Finish();
    std::swap(done, working);
    std::swap(working, reading);
  }
}

}  // namespace

bool ProcessNodes(ConversionState& state, UserServices& services) {
  services.Log("Processing nodes ");
  PinDefinitionState pins;
  ResetPinDefinitions(pins);
  InOrder in_order(state, services, pins);
  std::string_view line;
  bool inside = false;
  while (!inside && state.InFile.ReadLine(&line)) {
    std::string_view trimmed = TrimView(line);
    inside = !trimmed.empty() && IsMarker(trimmed, kWireMarker);
  }
  if (inside) {
    int threads = ThreadsFor(state);
    if (threads > 1) {
      if (!SharedOut(state, services, pins, in_order, threads)) return false;
    } else {
      while (state.InFile.ReadLine(&line)) {
        if (!in_order.Line(line)) return false;
      }
    }
  }
  if (in_order.open()) state.OutFile.WriteLine(kEndLine);
  SavePinDefinitions(state, services, pins);
  return true;
}

}  // namespace skelvane
