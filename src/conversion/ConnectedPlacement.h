// The connected placement: the same cells of the grid as the plain order fills, but each part put
// in the free cell nearest the parts it shares nets with, so that the airwires stay short.
#pragma once

#include <cstdint>
#include <vector>

#include "conversion/Airwires.h"
#include "conversion/Placements.h"

namespace skelvane {

// A net of more parts than this (ground, a supply) pulls its parts together only a little: it
// would otherwise draw the whole board to one place.
inline constexpr std::int32_t kLargeNetParts = 20;

// The part to put in each cell: a permutation of 0 .. nets.part_count - 1, cell by cell.
// The part of most pins goes first, in the middle of the grid; then, again and again, the
// unplaced part with the most connections to placed parts (through nets of at most
// kLargeNetParts parts; those of larger nets only break ties) goes in the free cell nearest
// the mean cell of its placed neighbours (of the few rows nearest it that have a free cell). A
// part without placed neighbours starts a new group at the free cell nearest the middle. The
// same nets and cells always give the same order; time O(n log n) plus the pins. Requires:
// cells.positions.size() == nets.part_count.
std::vector<std::int32_t> ConnectedOrder(const BoardNets& nets, const GridCells& cells);

}  // namespace skelvane
