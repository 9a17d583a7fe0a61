// The airwires: the Manhattan spanning tree of a net against an exhaustive one, and the length of
// a board's airwires summed over its nets.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "conversion/Airwires.h"

namespace skelvane::testing {
namespace {

// The length of a minimum spanning tree by Prim's algorithm over every pair.
std::int64_t ExhaustiveLength(const std::vector<BoardPoint>& points) {
  if (points.size() < 2) return 0;
  std::vector<bool> in(points.size(), false);
  std::vector<std::int64_t> best(points.size(), INT64_MAX);
  best[0] = 0;
  std::int64_t length = 0;
  for (std::size_t round = 0; round < points.size(); ++round) {
    std::size_t next = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
      if (!in[i] && (in[next] || best[i] < best[next])) next = i;
    }
    in[next] = true;
    length += best[next];
    for (std::size_t i = 0; i < points.size(); ++i) {
      if (!in[i]) best[i] = std::min(best[i], ManhattanDistance(points[next], points[i]));
    }
  }
  return length;
}

// Every point is reached from the first through the tree's edges.
bool Spans(const std::vector<BoardPoint>& points, const std::vector<Airwire>& tree) {
  std::vector<std::int32_t> group(points.size());
  for (std::size_t i = 0; i < group.size(); ++i) group[i] = static_cast<std::int32_t>(i);
  auto find = [&group](std::int32_t i) {
    while (group[i] != i) i = group[i];
    return i;
  };
  for (const Airwire& edge : tree) group[find(edge.from)] = find(edge.to);
  for (std::size_t i = 1; i < points.size(); ++i) {
    if (find(static_cast<std::int32_t>(i)) != find(0)) return false;
  }
  return true;
}

TEST(SpanningTree, IsAsShortAsTheExhaustiveTree) {
  // Small grids give many equal points and equal distances; wide ranges give few. The sizes run
  // past the point where the sweep takes over from the plain scan.
  struct Row {
    int size;
    int range;
  };
  const std::vector<Row> rows = {{0, 5},  {1, 5},    {2, 5},  {3, 1},     {5, 2},    {24, 3},
                                 {25, 3}, {26, 100}, {40, 4}, {60, 1000}, {200, 10}, {300, 100000}};
  std::mt19937 random(7);
  for (const Row& row : rows) {
    for (int trial = 0; trial < 20; ++trial) {
      SCOPED_TRACE(::testing::Message()
                   << row.size << " points in " << row.range << ", trial " << trial);
      std::uniform_int_distribution<int> coordinate(-row.range, row.range);
      std::vector<BoardPoint> points;
      for (int i = 0; i < row.size; ++i) points.push_back({coordinate(random), coordinate(random)});

      std::vector<Airwire> tree = SpanningTree(points);

      ASSERT_EQ(tree.size(), points.empty() ? 0 : points.size() - 1);
      EXPECT_TRUE(Spans(points, tree));
      EXPECT_EQ(TreeLength(points, tree), ExhaustiveLength(points));
    }
  }
}

TEST(SpanningTree, HoldsAtTheEdgesOfThe32BitGrid) {
  std::vector<BoardPoint> points = {{INT32_MIN, INT32_MAX}, {INT32_MAX, INT32_MIN}, {0, 0}};
  for (int i = 0; i < 30; ++i) points.push_back({INT32_MAX - i, INT32_MIN + 7 * i});

  std::vector<Airwire> tree = SpanningTree(points);

  EXPECT_TRUE(Spans(points, tree));
  EXPECT_EQ(TreeLength(points, tree), ExhaustiveLength(points));
}

TEST(AirwireLength, SumsTheTreesOfTheNets) {
  // Four parts in a row, 10 apart; a net of one part and an empty net add nothing.
  BoardNets nets;
  nets.part_count = 4;
  nets.names = {"A", "B", "C", "D", "E"};
  nets.start = {0, 2, 5, 6, 6, 8};
  nets.parts = {0, 3, 0, 1, 2, 1, 2, 3};
  std::vector<BoardPoint> positions = {{0, 0}, {10, 0}, {20, 0}, {30, 0}};

  // A: 30; B: 20; C: 0; D: 0; E: 10.
  EXPECT_EQ(AirwireLength(nets, positions), 60);
  EXPECT_EQ(NetPoints(nets, 1, positions), (std::vector<BoardPoint>{{0, 0}, {10, 0}, {20, 0}}));
  // In a row each tree is its net's box.
  EXPECT_EQ(AirwireLowerBound(nets, positions), 60);

  // Off the row: B's tree 20 + 20, its box 20 + 10; A and E as before.
  positions[1] = {10, 10};
  EXPECT_EQ(AirwireLength(nets, positions), 30 + 40 + 10);
  EXPECT_EQ(AirwireLowerBound(nets, positions), 30 + 30 + 10);
}

}  // namespace
}  // namespace skelvane::testing
