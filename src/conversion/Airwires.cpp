#include "conversion/Airwires.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <tuple>
#include <utility>

namespace skelvane {

namespace {

// Up to this many distinct points Prim's O(k^2) scan is quicker than building the sweep's
// candidate edges; most nets of a board have a handful of parts.
constexpr std::size_t kPrimLimit = 24;

struct DisjointSets {
  explicit DisjointSets(std::size_t n) : parent(n) { std::iota(parent.begin(), parent.end(), 0); }
  std::int32_t Find(std::int32_t i) {
    while (parent[i] != i) {
      parent[i] = parent[parent[i]];
      i = parent[i];
    }
    return i;
  }
  bool Join(std::int32_t a, std::int32_t b) {
    a = Find(a);
    b = Find(b);
    if (a == b) return false;
    parent[std::max(a, b)] = std::min(a, b);
    return true;
  }
  std::vector<std::int32_t> parent;
};

// Prim's algorithm over the distinct points ids (indices into points), the tree's edges appended.
void PrimTree(const std::vector<BoardPoint>& points, const std::vector<std::int32_t>& ids,
              std::vector<Airwire>* tree) {
  std::size_t k = ids.size();
  std::vector<std::int64_t> best(k, INT64_MAX);
  std::vector<std::int32_t> link(k, 0);
  std::vector<bool> in(k, false);
  std::size_t current = 0;
  in[0] = true;
  for (std::size_t added = 1; added < k; ++added) {
    std::size_t next = 0;
    std::int64_t next_best = INT64_MAX;
    for (std::size_t j = 0; j < k; ++j) {
      if (in[j]) continue;
      std::int64_t d = ManhattanDistance(points[ids[current]], points[ids[j]]);
      if (d < best[j]) {
        best[j] = d;
        link[j] = static_cast<std::int32_t>(current);
      }
      if (best[j] < next_best) {
        next_best = best[j];
        next = j;
      }
    }
    in[next] = true;
    tree->push_back({ids[link[next]], ids[next]});
    current = next;
  }
}

// A Manhattan spanning tree needs, of each point, only its nearest neighbour in each of the
// eight 45-degree octants around it. Four sweeps find them, each for two opposite octants: the
// points are visited by increasing x + y, and a map keyed by -y holds the points still waiting
// for their neighbour; the first later point whose octant holds a waiting point is its nearest
// there. Kruskal's algorithm over these at most 4k candidates gives the tree. Requires: the
// points of ids are distinct.
void SweepTree(const std::vector<BoardPoint>& points, const std::vector<std::int32_t>& ids,
               std::vector<Airwire>* tree) {
  std::vector<BoardPoint> p;
  p.reserve(ids.size());
  for (std::int32_t id : ids) p.push_back(points[id]);
  std::vector<std::int32_t> order(ids.size());
  std::iota(order.begin(), order.end(), 0);
  std::vector<std::tuple<std::int64_t, std::int32_t, std::int32_t>> candidates;
  for (int pass = 0; pass < 4; ++pass) {
    std::sort(order.begin(), order.end(), [&p](std::int32_t a, std::int32_t b) {
      std::int64_t sa = p[a].x + p[a].y;
      std::int64_t sb = p[b].x + p[b].y;
      return sa != sb ? sa < sb : a < b;
    });
    std::map<std::int64_t, std::int32_t> waiting;
    for (std::int32_t i : order) {
      for (auto it = waiting.lower_bound(-p[i].y); it != waiting.end(); it = waiting.erase(it)) {
        std::int32_t j = it->second;
        std::int64_t dx = p[i].x - p[j].x;
        std::int64_t dy = p[i].y - p[j].y;
        if (dy > dx) break;
        candidates.emplace_back(dx + dy, std::min(i, j), std::max(i, j));
      }
      waiting[-p[i].y] = i;
    }
    for (BoardPoint& point : p) {
      if (pass % 2 == 1) {
        point.x = -point.x;
      } else {
        std::swap(point.x, point.y);
      }
    }
  }
  std::sort(candidates.begin(), candidates.end());
  DisjointSets sets(ids.size());
  for (const auto& [length, a, b] : candidates) {
    if (sets.Join(a, b)) tree->push_back({ids[a], ids[b]});
  }
}

}  // namespace

std::vector<Airwire> SpanningTree(const std::vector<BoardPoint>& points) {
  std::vector<Airwire> tree;
  if (points.size() < 2) return tree;
  std::vector<std::int32_t> order(points.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&points](std::int32_t a, std::int32_t b) {
    return std::tie(points[a].x, points[a].y, a) < std::tie(points[b].x, points[b].y, b);
  });
  // Equal points cost nothing to join; the tree is then made over the distinct ones.
  std::vector<std::int32_t> distinct;
  for (std::int32_t i : order) {
    if (!distinct.empty() && points[distinct.back()] == points[i]) {
      tree.push_back({distinct.back(), i});
    } else {
      distinct.push_back(i);
    }
  }
  std::sort(distinct.begin(), distinct.end());
  if (distinct.size() <= kPrimLimit) {
    PrimTree(points, distinct, &tree);
  } else {
    SweepTree(points, distinct, &tree);
  }
  return tree;
}

std::int64_t TreeLength(const std::vector<BoardPoint>& points, const std::vector<Airwire>& tree) {
  std::int64_t length = 0;
  for (const Airwire& edge : tree) length += ManhattanDistance(points[edge.from], points[edge.to]);
  return length;
}

std::vector<BoardPoint> NetPoints(const BoardNets& nets, std::int32_t net,
                                  const std::vector<BoardPoint>& positions) {
  std::vector<BoardPoint> points;
  points.reserve(nets.NetSize(net));
  for (std::int32_t i = nets.start[net]; i < nets.start[net + 1]; ++i) {
    points.push_back(positions[nets.parts[i]]);
  }
  return points;
}

namespace {

// The length of the tree over a few points, by Prim's scan, without building its edges. The
// points not yet joined are kept after those joined (points is reordered), so that each step
// scans only them: k * (k - 1) / 2 distances for k points. Requires: 2 <= count <= kPrimLimit.
std::int64_t SmallTreeLength(BoardPoint* points, std::size_t count) {
  std::int64_t best[kPrimLimit];  // of each point not joined: its distance to the tree
  for (std::size_t j = 0; j < count; ++j) best[j] = INT64_MAX;
  std::int64_t length = 0;
  for (std::size_t joined = 1; joined < count; ++joined) {
    const BoardPoint last = points[joined - 1];
    std::size_t next = joined;
    std::int64_t next_best = INT64_MAX;
    for (std::size_t j = joined; j < count; ++j) {
      best[j] = std::min(best[j], ManhattanDistance(last, points[j]));
      if (best[j] < next_best) {
        next_best = best[j];
        next = j;
      }
    }
    length += next_best;
    std::swap(points[joined], points[next]);
    std::swap(best[joined], best[next]);
  }
  return length;
}

}  // namespace

std::int64_t AirwireLength(const BoardNets& nets, const std::vector<BoardPoint>& positions) {
  std::int64_t length = 0;
  BoardPoint few[kPrimLimit];
  for (std::int32_t net = 0; net < nets.NetCount(); ++net) {
    std::int32_t size = nets.NetSize(net);
    if (size < 2) continue;
    const std::int32_t* parts = nets.parts.data() + nets.start[net];
    if (size == 2) {  // most nets: no tree to build
      length += ManhattanDistance(positions[parts[0]], positions[parts[1]]);
      continue;
    }
    if (static_cast<std::size_t>(size) <= kPrimLimit) {
      for (std::int32_t i = 0; i < size; ++i) few[i] = positions[parts[i]];
      length += SmallTreeLength(few, static_cast<std::size_t>(size));
      continue;
    }
    std::vector<BoardPoint> points = NetPoints(nets, net, positions);
    length += TreeLength(points, SpanningTree(points));
  }
  return length;
}

std::int64_t AirwireLowerBound(const BoardNets& nets, const std::vector<BoardPoint>& positions) {
  std::int64_t length = 0;
  for (std::int32_t net = 0; net < nets.NetCount(); ++net) {
    const std::int32_t* parts = nets.parts.data() + nets.start[net];
    const std::int32_t size = nets.NetSize(net);
    if (size < 2) continue;
    BoardPoint low = positions[parts[0]], high = low;
    for (std::int32_t i = 1; i < size; ++i) {
      const BoardPoint& p = positions[parts[i]];
      low = {std::min(low.x, p.x), std::min(low.y, p.y)};
      high = {std::max(high.x, p.x), std::max(high.y, p.y)};
    }
    length += (high.x - low.x) + (high.y - low.y);
  }
  return length;
}

}  // namespace skelvane
