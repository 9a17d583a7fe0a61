// The airwires of a placed board: for each net the shortest tree that joins the positions of its
// parts (Manhattan distance), and their summed length, the measure of how well a placement keeps
// connected parts together.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace skelvane {

struct BoardPoint {
  std::int64_t x = 0;
  std::int64_t y = 0;
  friend bool operator==(const BoardPoint&, const BoardPoint&) = default;
};

inline std::int64_t ManhattanDistance(const BoardPoint& a, const BoardPoint& b) {
  std::int64_t dx = a.x > b.x ? a.x - b.x : b.x - a.x;
  std::int64_t dy = a.y > b.y ? a.y - b.y : b.y - a.y;
  return dx + dy;
}

// One edge of a spanning tree: the indices of the two points it joins.
struct Airwire {
  std::int32_t from = 0;
  std::int32_t to = 0;
};

// The edges of a minimum spanning tree over points under Manhattan distance: points.size() - 1
// edges (none for fewer than two points). Equal points are joined by edges of length 0. Time
// O(k log k) for k points.
std::vector<Airwire> SpanningTree(const std::vector<BoardPoint>& points);

// The summed length of the edges over points.
std::int64_t TreeLength(const std::vector<BoardPoint>& points, const std::vector<Airwire>& tree);

// The nets of a board as the report's wire list gives them, by part: net i joins the parts
// parts[start[i]] to parts[start[i + 1] - 1], each part once, in the order of their first pin.
// Parts are numbered 0 to part_count - 1 (the records of PartsDb); pins of a reference that names
// no part are left out.
struct BoardNets {
  std::int32_t part_count = 0;
  // As the net's header names it; none when the nets were read for the placement alone, for
  // a run that shows nobody the board (ConversionState::MeasureBoard off).
  std::vector<std::string> names;
  std::vector<std::int32_t> start{0};  // NetCount() + 1 entries
  std::vector<std::int32_t> parts;
  std::vector<std::int32_t> pins;  // per part: its pin lines in the wire list

  std::int32_t NetCount() const { return static_cast<std::int32_t>(start.size()) - 1; }
  std::int32_t NetSize(std::int32_t net) const { return start[net + 1] - start[net]; }
};

// The points of net's parts at the given positions (one per part).
std::vector<BoardPoint> NetPoints(const BoardNets& nets, std::int32_t net,
                                  const std::vector<BoardPoint>& positions);

// The airwire length of the board with part i at positions[i]: the lengths of every net's
// spanning tree, summed. Requires: positions.size() == nets.part_count.
std::int64_t AirwireLength(const BoardNets& nets, const std::vector<BoardPoint>& positions);

// A bound below AirwireLength(nets, positions), a pass over the nets' parts that is far quicker
// to take than the length: each net's tree spans the box around its parts, whose half perimeters
// it sums.
std::int64_t AirwireLowerBound(const BoardNets& nets, const std::vector<BoardPoint>& positions);

}  // namespace skelvane
