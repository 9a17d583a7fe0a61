#include "conversion/Board.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "conversion/Components.h"
#include "conversion/ConnectedPlacement.h"
#include "conversion/ConversionState.h"
#include "conversion/ReportFormat.h"
#include "conversion/ReportReader.h"
#include "support/LineReader.h"
#include "support/ShortText.h"
#include "support/TextIndex.h"

namespace skelvane {

namespace {

// True when reference is its own upper case, as most references are: it is looked up as it
// stands, without a copy.
bool IsUpperCase(std::string_view reference) {
  for (char c : reference) {
    if (UpCaseChar(c) != c) return false;
  }
  return true;
}

}  // namespace

void ReadBoardNets(ConversionState& state, BoardNets* nets) {
  *nets = BoardNets();
  const std::int32_t n = state.PartsDb.Count();
  nets->part_count = n;
  nets->pins.assign(n, 0);
  TextIndex part_of;
  for (std::int32_t i = 0; i < n; ++i) {
    (void)part_of.Add(UpperCase(RecordReference(state.PartsDb.View(i))).view(), i);
  }
  // The net in which a part was last met, so that each part counts once per net.
  std::vector<std::int32_t> last_net(n, -1);
  // The run reads its report once, the wire section after the placements: the nets are read
  // here from a reader of their own.
  TextReader file;
  if (!file.Open(state.InputFileName)) return;
  NetlistReader report;
  report.BeginWires(&file, state.Format.wide() ? ReportLayout::kWide : ReportLayout::kNarrow);
  WireLine line;
  bool open = false;
  while (report.NextWireReference(&line)) {
    if (line.kind == WireLine::kNet) {
      open = !line.name.empty();
      if (open) {
        if (state.MeasureBoard) nets->names.emplace_back(line.name);
        nets->start.push_back(nets->start.back());
      }
      continue;
    }
    if (!open) continue;
    std::string_view reference = line.pin.reference;
    std::int32_t part = IsUpperCase(reference) ? part_of.Find(reference)
                                               : part_of.Find(UpperCase(reference).view());
    if (part < 0) continue;
    ++nets->pins[part];
    std::int32_t net = nets->NetCount() - 1;
    if (last_net[part] == net) continue;
    last_net[part] = net;
    nets->parts.push_back(part);
    ++nets->start.back();
  }
}

void PlaceBoard(ConversionState& state) {
  state.Board = PlacedBoard();
  PlacedBoard& board = state.Board;
  board.placement = state.Placement;
  if (state.PartsDb.Count() == 0 ||
      (state.Placement == PlacementKind::kGrid && !state.MeasureBoard)) {
    return;
  }
  ReadBoardNets(state, &board.nets);
  LayOutBoard(&board, state.PosIncX, state.PosIncY, state.PosMaxX, state.Placement);
  // The placements are written, and read back for the check, in the order of the cells: the
  // records laid out in it are read one after another, not each a miss of the cache.
  if (!board.order.empty()) state.PartsDb.LayOutInOrder(board.order);
}

void LayOutBoard(PlacedBoard* board, std::int32_t pos_inc_x, std::int32_t pos_inc_y,
                 std::int32_t pos_max_x, PlacementKind placement) {
  const std::int32_t n = board->nets.part_count;
  GridCells cells = GridCellsOf(n, pos_inc_x, pos_inc_y, pos_max_x);
  board->placement = placement;
  board->step_x = cells.step_x;
  board->step_y = cells.step_y;
  board->order.clear();
  board->positions.assign(cells.positions.begin(), cells.positions.end());
  board->placed = true;
  if (placement != PlacementKind::kConnected) {
    board->airwire_length = AirwireLength(board->nets, board->positions);
    return;
  }
  // The connected order is kept only where it is shorter: on a board whose nets say little (a
  // handful of parts, or each on a net of its own) the order of PartsDb may do as well. Where it
  // is shorter than a bound below the grid order's length, as on most boards, that length is not
  // needed.
  std::vector<std::int32_t> order = ConnectedOrder(board->nets, cells);
  std::vector<BoardPoint> positions(n);
  for (std::int32_t cell = 0; cell < n; ++cell) positions[order[cell]] = cells.positions[cell];
  std::int64_t length = AirwireLength(board->nets, positions);
  if (length >= AirwireLowerBound(board->nets, board->positions)) {
    std::int64_t grid = AirwireLength(board->nets, board->positions);
    if (length >= grid) {
      board->airwire_length = grid;
      return;
    }
  }
  board->order = std::move(order);
  board->positions = std::move(positions);
  board->airwire_length = length;
}

std::vector<std::string> BoardLibraries(const ConversionState& state) {
  std::vector<std::string> libraries;
  if (!state.Board.placed) return libraries;
  for (std::int32_t i = 0; i < state.PartsDb.Count(); ++i) {
    std::string_view library = RecordLibrary(state.PartsDb.View(i));
    if (libraries.empty() || libraries.back() != library) libraries.emplace_back(library);
  }
  std::sort(libraries.begin(), libraries.end());
  libraries.erase(std::unique(libraries.begin(), libraries.end()), libraries.end());
  return libraries;
}

std::vector<BoardPart> BoardParts(const ConversionState& state) {
  std::vector<BoardPart> parts;
  if (!state.Board.placed) return parts;
  std::vector<std::string> libraries = BoardLibraries(state);
  parts.reserve(state.PartsDb.Count());
  for (std::int32_t i = 0; i < state.PartsDb.Count(); ++i) {
    std::string_view record = state.PartsDb.View(i);
    BoardPart part;
    part.reference = RecordReference(record);
    part.value = RecordType(record);
    part.package = RecordForm(record);
    part.library = RecordLibrary(record);
    part.library_index = static_cast<std::int32_t>(
        std::lower_bound(libraries.begin(), libraries.end(), part.library) - libraries.begin());
    part.at = state.Board.positions[i];
    parts.push_back(part);
  }
  return parts;
}

// Twelve hues apart enough to be told from each other on a white ground; after twelve libraries
// they come again, lighter or darker.
std::string LibraryColour(std::int32_t library_index) {
  static constexpr unsigned kPalette[12] = {0x4E79A7, 0xF28E2B, 0x59A14F, 0xE15759,
                                            0x76B7B2, 0xEDC948, 0xB07AA1, 0xFF9DA7,
                                            0x9C755F, 0x86BCB6, 0xD37295, 0xA0CBE8};
  std::uint32_t index = static_cast<std::uint32_t>(library_index);
  unsigned colour = kPalette[index % 12];
  int shade = static_cast<int>((index / 12) % 3);  // 0 as it is, 1 lighter, 2 darker
  unsigned channels[3] = {(colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF};
  for (unsigned& c : channels) c = shade == 1 ? (c + 255) / 2 : shade == 2 ? c * 2 / 3 : c;
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", channels[0], channels[1], channels[2]);
  return text;
}

}  // namespace skelvane
