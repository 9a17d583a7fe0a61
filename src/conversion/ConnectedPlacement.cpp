#include "conversion/ConnectedPlacement.h"

#include <algorithm>
#include <numeric>
#include <queue>

namespace skelvane {

namespace {

// The free cells of the grid, for the question "which free cell lies nearest to this one": a
// tree of rectangles of cells, each halved across its longer side, each knowing how many of its
// cells are free. A search visits the nearer half first and skips a rectangle that is full or
// cannot hold a cell nearer than the best found, so it touches few rectangles beyond the ones
// along the way to the answer.
class FreeCells {
 public:
  explicit FreeCells(const GridCells& cells)
      : count_(static_cast<std::int32_t>(cells.positions.size())),
        width_(cells.row_width),
        step_x_(cells.step_x),
        step_y_(cells.step_y) {
    std::int32_t rows = count_ == 0 ? 0 : (count_ - 1) / width_ + 1;
    nodes_.reserve(2 * static_cast<std::size_t>(width_) * rows);
    nodes_.push_back({0, width_, 0, rows, count_, -1});
    Expand(0);
  }

  // The free cell nearest to (column, row); of equally near ones, the first. Requires: a free
  // cell is left.
  std::int32_t Nearest(std::int32_t column, std::int32_t row) const {
    best_distance_ = INT64_MAX;
    best_cell_ = -1;
    Search(0, column, row);
    return best_cell_;
  }

  void Take(std::int32_t cell) {
    std::int32_t column = cell % width_;
    std::int32_t row = cell / width_;
    std::int32_t i = 0;
    for (;;) {
      Node& node = nodes_[i];
      --node.free;
      if (node.first_child < 0) return;
      const Node& low = nodes_[node.first_child];
      bool in_low = column < low.column_end && row < low.row_end;
      i = in_low ? node.first_child : node.first_child + 1;
    }
  }

 private:
  struct Node {
    std::int32_t column_begin, column_end, row_begin, row_end;
    std::int32_t free;
    std::int32_t first_child;  // the two halves lie side by side; -1 for a single cell
  };

  // The cells of the rectangle that exist: the last row may be short.
  std::int32_t Existing(std::int32_t c0, std::int32_t c1, std::int32_t r0, std::int32_t r1) const {
    std::int32_t full_rows = count_ / width_;
    std::int32_t rest = count_ % width_;
    std::int64_t n = static_cast<std::int64_t>(c1 - c0) *
                     std::max(0, std::min(r1, full_rows) - std::min(r0, full_rows));
    if (full_rows >= r0 && full_rows < r1) n += std::max(0, std::min(c1, rest) - c0);
    return static_cast<std::int32_t>(n);
  }

  // Gives the node at index its two halves, side by side after the nodes so far, and then
  // their halves. A rectangle without free cells and a single cell have none.
  void Expand(std::int32_t index) {
    Node node = nodes_[index];
    if (node.free == 0 || (node.column_end - node.column_begin == 1 &&
                           node.row_end - node.row_begin == 1)) {
      return;
    }
    std::int32_t first = static_cast<std::int32_t>(nodes_.size());
    nodes_[index].first_child = first;
    bool across = node.column_end - node.column_begin >= node.row_end - node.row_begin;
    std::int32_t mid = across ? node.column_begin + (node.column_end - node.column_begin) / 2
                              : node.row_begin + (node.row_end - node.row_begin) / 2;
    std::int32_t lc1 = across ? mid : node.column_end, lr1 = across ? node.row_end : mid;
    std::int32_t hc0 = across ? mid : node.column_begin, hr0 = across ? node.row_begin : mid;
    nodes_.push_back({node.column_begin, lc1, node.row_begin, lr1,
                      Existing(node.column_begin, lc1, node.row_begin, lr1), -1});
    nodes_.push_back({hc0, node.column_end, hr0, node.row_end,
                      Existing(hc0, node.column_end, hr0, node.row_end), -1});
    Expand(first);
    Expand(first + 1);
  }

  // The distance from (column, row) to the nearest cell of the rectangle.
  std::int64_t LowerBound(const Node& node, std::int32_t column, std::int32_t row) const {
    std::int64_t dc = column < node.column_begin      ? node.column_begin - column
                      : column >= node.column_end     ? column - (node.column_end - 1)
                                                      : 0;
    std::int64_t dr = row < node.row_begin      ? node.row_begin - row
                      : row >= node.row_end     ? row - (node.row_end - 1)
                                                : 0;
    return dc * step_x_ + dr * step_y_;
  }

  void Search(std::int32_t index, std::int32_t column, std::int32_t row) const {
    const Node& node = nodes_[index];
    if (node.free == 0) return;
    std::int64_t bound = LowerBound(node, column, row);
    std::int32_t first_cell = node.row_begin * width_ + node.column_begin;
    if (bound > best_distance_ || (bound == best_distance_ && first_cell > best_cell_)) return;
    if (node.first_child < 0) {
      best_distance_ = bound;
      best_cell_ = first_cell;
      return;
    }
    std::int32_t low = node.first_child;
    std::int32_t high = low + 1;
    if (LowerBound(nodes_[high], column, row) < LowerBound(nodes_[low], column, row)) {
      std::swap(low, high);
    }
    Search(low, column, row);
    Search(high, column, row);
  }

  std::int32_t count_;
  std::int32_t width_;
  std::int64_t step_x_;
  std::int64_t step_y_;
  std::vector<Node> nodes_;
  mutable std::int64_t best_distance_ = 0;
  mutable std::int32_t best_cell_ = -1;
};

// A part waiting to be placed, with what it had when it was queued; an entry whose part has
// since been placed or gained more is stale and skipped.
struct Candidate {
  std::int32_t gain;     // placed parts met on small nets
  std::int32_t touched;  // large nets with a placed part
  std::int32_t pins;
  std::int32_t part;
  friend bool operator<(const Candidate& a, const Candidate& b) {
    if (a.gain != b.gain) return a.gain < b.gain;
    if (a.touched != b.touched) return a.touched < b.touched;
    if (a.pins != b.pins) return a.pins < b.pins;
    return a.part > b.part;
  }
};

// The nets of each part: part p is on nets[start[p]] to nets[start[p + 1] - 1].
struct PartNets {
  std::vector<std::int32_t> start;
  std::vector<std::int32_t> nets;
};

PartNets NetsOfParts(const BoardNets& nets) {
  PartNets of_part;
  of_part.start.assign(nets.part_count + 1, 0);
  for (std::int32_t part : nets.parts) ++of_part.start[part + 1];
  std::partial_sum(of_part.start.begin(), of_part.start.end(), of_part.start.begin());
  of_part.nets.resize(nets.parts.size());
  std::vector<std::int32_t> fill(of_part.start.begin(), of_part.start.end() - 1);
  for (std::int32_t net = 0; net < nets.NetCount(); ++net) {
    for (std::int32_t i = nets.start[net]; i < nets.start[net + 1]; ++i) {
      of_part.nets[fill[nets.parts[i]]++] = net;
    }
  }
  return of_part;
}

// The greedy growth of ConnectedOrder: each part placed once, in the free cell nearest its
// placed neighbours.
std::vector<std::int32_t> GreedyOrder(const BoardNets& nets, const PartNets& of_part,
                                      const GridCells& cells) {
  const std::int32_t n = nets.part_count;
  std::vector<std::int32_t> order(n, -1);
  if (n == 0) return order;
  const std::int32_t width = cells.row_width;
  const std::int32_t rows = (n - 1) / width + 1;
  const std::int32_t middle_column = std::min(width, n) / 2;
  const std::int32_t middle_row = (rows - 1) / 2;
  const std::vector<std::int32_t>& net_start = of_part.start;
  const std::vector<std::int32_t>& part_nets = of_part.nets;
  auto pins = [&nets](std::int32_t part) {
    return part < static_cast<std::int32_t>(nets.pins.size()) ? nets.pins[part] : 0;
  };

  // What the placed parts of each net add up to.
  std::vector<std::int32_t> net_placed(nets.NetCount(), 0);
  std::vector<std::int64_t> net_columns(nets.NetCount(), 0);
  std::vector<std::int64_t> net_rows(nets.NetCount(), 0);

  std::vector<std::int32_t> gain(n, 0);
  std::vector<std::int32_t> touched(n, 0);
  std::vector<bool> placed(n, false);
  std::priority_queue<Candidate> queue;

  // Seeds, for the first part and for each part that nothing placed connects to.
  std::vector<std::int32_t> seeds(n);
  std::iota(seeds.begin(), seeds.end(), 0);
  std::stable_sort(seeds.begin(), seeds.end(),
                   [&pins](std::int32_t a, std::int32_t b) { return pins(a) > pins(b); });
  std::size_t next_seed = 0;

  FreeCells free(cells);
  for (std::int32_t done = 0; done < n; ++done) {
    std::int32_t part = -1;
    while (!queue.empty() && part < 0) {
      Candidate top = queue.top();
      queue.pop();
      if (!placed[top.part] && top.gain == gain[top.part] && top.touched == touched[top.part]) {
        part = top.part;
      }
    }
    while (part < 0) {
      if (!placed[seeds[next_seed]]) part = seeds[next_seed];
      ++next_seed;
    }

    // The mean cell of its placed neighbours on small nets, else on large ones, else the middle.
    std::int64_t columns = 0, rows_sum = 0, count = 0;
    for (int pass = 0; pass < 2 && count == 0; ++pass) {
      for (std::int32_t i = net_start[part]; i < net_start[part + 1]; ++i) {
        std::int32_t net = part_nets[i];
        bool large = nets.NetSize(net) > kLargeNetParts;
        if (large != (pass == 1)) continue;
        columns += net_columns[net];
        rows_sum += net_rows[net];
        count += net_placed[net];
      }
    }
    std::int32_t column = middle_column;
    std::int32_t row = middle_row;
    if (count > 0) {
      column = static_cast<std::int32_t>((2 * columns + count) / (2 * count));
      row = static_cast<std::int32_t>((2 * rows_sum + count) / (2 * count));
    }
    std::int32_t cell = free.Nearest(column, row);
    free.Take(cell);
    order[cell] = part;
    placed[part] = true;

    std::int32_t cell_column = cell % width;
    std::int32_t cell_row = cell / width;
    for (std::int32_t i = net_start[part]; i < net_start[part + 1]; ++i) {
      std::int32_t net = part_nets[i];
      bool large = nets.NetSize(net) > kLargeNetParts;
      bool first = net_placed[net] == 0;
      ++net_placed[net];
      net_columns[net] += cell_column;
      net_rows[net] += cell_row;
      // A large net raises its parts once, when its first part is placed: so it costs its size
      // once, not once per part.
      if (large && !first) continue;
      for (std::int32_t k = nets.start[net]; k < nets.start[net + 1]; ++k) {
        std::int32_t other = nets.parts[k];
        if (placed[other]) continue;
        if (large) {
          ++touched[other];
        } else {
          ++gain[other];
        }
        queue.push({gain[other], touched[other], pins(other), other});
      }
    }
  }
  return order;
}

// After the growth, a part often sits better elsewhere: the parts grown late fill the holes
// left over. Each part in turn is offered the cells around the median cell of its neighbours
// (where the bounding boxes of its nets are smallest), and changes places with the part there
// when that shrinks the half perimeters of the bounding boxes of the nets of both, summed; nets
// of more than kLargeNetParts parts are left out. The half perimeter is the airwire length of a
// net of two or three parts and close to it for the others, and costs one pass over the net.
void ImproveBySwaps(const BoardNets& nets, const PartNets& of_part, const GridCells& cells,
                    std::vector<std::int32_t>* order) {
  constexpr int kPasses = 3;
  constexpr std::int32_t kReach = 2;  // the cells offered lie this many steps around the median
  const std::int32_t n = nets.part_count;
  const std::int32_t width = cells.row_width;
  std::vector<std::int32_t> cell_of(n);
  for (std::int32_t cell = 0; cell < n; ++cell) cell_of[(*order)[cell]] = cell;
  auto x_of = [&](std::int32_t part) { return (cell_of[part] % width) * cells.step_x; };
  auto y_of = [&](std::int32_t part) { return (cell_of[part] / width) * cells.step_y; };
  auto small = [&](std::int32_t net) {
    return nets.NetSize(net) >= 2 && nets.NetSize(net) <= kLargeNetParts;
  };
  auto box = [&](std::int32_t net) {
    std::int64_t x0 = INT64_MAX, x1 = INT64_MIN, y0 = INT64_MAX, y1 = INT64_MIN;
    for (std::int32_t i = nets.start[net]; i < nets.start[net + 1]; ++i) {
      std::int64_t x = x_of(nets.parts[i]), y = y_of(nets.parts[i]);
      x0 = std::min(x0, x);
      x1 = std::max(x1, x);
      y0 = std::min(y0, y);
      y1 = std::max(y1, y);
    }
    return (x1 - x0) + (y1 - y0);
  };
  // The summed boxes of the small nets of a and b, but those both are on: a swap leaves those.
  auto cost = [&](std::int32_t a, std::int32_t b) {
    std::int64_t sum = 0;
    for (std::int32_t part : {a, b}) {
      std::int32_t other = part == a ? b : a;
      for (std::int32_t i = of_part.start[part]; i < of_part.start[part + 1]; ++i) {
        std::int32_t net = of_part.nets[i];
        if (!small(net)) continue;
        if (other >= 0 && std::binary_search(of_part.nets.begin() + of_part.start[other],
                                             of_part.nets.begin() + of_part.start[other + 1],
                                             net)) {
          continue;
        }
        sum += box(net);
      }
    }
    return sum;
  };
  auto swap = [&](std::int32_t a, std::int32_t b) {
    std::swap(cell_of[a], cell_of[b]);
    (*order)[cell_of[a]] = a;
    (*order)[cell_of[b]] = b;
  };
  std::vector<std::int32_t> columns, rows;
  for (int pass = 0; pass < kPasses; ++pass) {
    bool changed = false;
    for (std::int32_t part = 0; part < n; ++part) {
      columns.clear();
      rows.clear();
      for (std::int32_t i = of_part.start[part]; i < of_part.start[part + 1]; ++i) {
        std::int32_t net = of_part.nets[i];
        if (!small(net)) continue;
        for (std::int32_t k = nets.start[net]; k < nets.start[net + 1]; ++k) {
          std::int32_t other = nets.parts[k];
          if (other == part) continue;
          columns.push_back(cell_of[other] % width);
          rows.push_back(cell_of[other] / width);
        }
      }
      if (columns.empty()) continue;
      auto middle = columns.begin() + (columns.size() - 1) / 2;
      std::nth_element(columns.begin(), middle, columns.end());
      std::int32_t column = *middle;
      middle = rows.begin() + (rows.size() - 1) / 2;
      std::nth_element(rows.begin(), middle, rows.end());
      std::int32_t row = *middle;
      std::int32_t best = -1;
      std::int64_t best_gain = 0;
      for (std::int32_t dr = -kReach; dr <= kReach; ++dr) {
        for (std::int32_t dc = -kReach; dc <= kReach; ++dc) {
          std::int32_t c = column + dc, r = row + dr;
          if (c < 0 || c >= width || r < 0) continue;
          std::int64_t cell = static_cast<std::int64_t>(r) * width + c;
          if (cell >= n || cell == cell_of[part]) continue;
          std::int32_t other = (*order)[cell];
          std::int64_t before = cost(part, other);
          swap(part, other);
          std::int64_t gain = before - cost(part, other);
          swap(part, other);
          if (gain > best_gain) {
            best_gain = gain;
            best = other;
          }
        }
      }
      if (best >= 0) {
        swap(part, best);
        changed = true;
      }
    }
    if (!changed) break;
  }
}

}  // namespace

std::vector<std::int32_t> ConnectedOrder(const BoardNets& nets, const GridCells& cells) {
  PartNets of_part = NetsOfParts(nets);
  std::vector<std::int32_t> order = GreedyOrder(nets, of_part, cells);
  ImproveBySwaps(nets, of_part, cells, &order);
  return order;
}

}  // namespace skelvane
