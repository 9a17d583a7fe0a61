#include "conversion/ConnectedPlacement.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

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
    for (std::int32_t r = -kProbeReach; r <= kProbeReach; ++r) {
      for (std::int32_t c = -kProbeReach; c <= kProbeReach; ++c) {
        probes_.push_back({c, r, std::abs(c) * step_x_ + std::abs(r) * step_y_});
      }
    }
    // Nearest first; of equally near cells the first in the grid's order.
    std::stable_sort(probes_.begin(), probes_.end(),
                     [](const Probe& a, const Probe& b) { return a.distance < b.distance; });
    beyond_probes_ = (kProbeReach + 1) * std::min(step_x_, step_y_);
    next_.resize(count_ + 1);
    std::iota(next_.begin(), next_.end(), 0);
    previous_.resize(count_ + 1);
    std::iota(previous_.begin(), previous_.end(), 0);
  }

  // The free cell nearest to (column, row); of equally near ones, the first. Requires: a free
  // cell is left.
  std::int32_t Nearest(std::int32_t column, std::int32_t row) const {
    // Most answers lie a few cells from the cell asked for: the cells around it are tried
    // nearest first, and one found nearer than any cell beyond them is the answer. Only when
    // none is does the tree search.
    for (const Probe& probe : probes_) {
      if (probe.distance >= beyond_probes_) break;
      std::int32_t c = column + probe.column, r = row + probe.row;
      if (c < 0 || c >= width_ || r < 0) continue;
      std::int64_t cell = static_cast<std::int64_t>(r) * width_ + c;
      if (cell < count_ && !taken_[cell]) return static_cast<std::int32_t>(cell);
    }
    // The free cells next before and after a few cells of the rows around, in the grid's
    // order, bound the search, which then skips every rectangle farther away.
    best_distance_ = INT64_MAX;
    best_cell_ = -1;
    std::int32_t c = std::clamp(column, 0, width_ - 1);
    for (std::int32_t r = row - 2; r <= row + 2; ++r) {
      std::int64_t at = static_cast<std::int64_t>(r) * width_ + c;
      if (r < 0 || at >= count_) continue;
      Consider(NextFree(static_cast<std::int32_t>(at)), column, row);
      Consider(PreviousFree(static_cast<std::int32_t>(at)), column, row);
    }
    Search(0, LowerBound(nodes_[0], column, row), column, row);
    return best_cell_;
  }

  void Take(std::int32_t cell) {
    taken_[cell] = true;
    next_[cell] = cell + 1;
    previous_[cell + 1] = cell;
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
  // The first free cell at or after cell in the grid's order, or -1: next_ links each taken
  // cell to the one after it, and a look-up shortens the links it follows.
  std::int32_t NextFree(std::int32_t cell) const {
    std::int32_t i = cell;
    while (next_[i] != i) i = next_[i] = next_[next_[i]];
    return i < count_ ? i : -1;
  }
  // The same before: previous_[i + 1] stands for cell i, previous_[0] for none.
  std::int32_t PreviousFree(std::int32_t cell) const {
    std::int32_t i = cell + 1;
    while (previous_[i] != i) i = previous_[i] = previous_[previous_[i]];
    return i - 1;
  }

  void Consider(std::int32_t cell, std::int32_t column, std::int32_t row) const {
    if (cell < 0) return;
    std::int64_t dc = std::abs(cell % width_ - column);
    std::int64_t dr = std::abs(cell / width_ - row);
    std::int64_t distance = dc * step_x_ + dr * step_y_;
    if (distance < best_distance_ || (distance == best_distance_ && cell < best_cell_)) {
      best_distance_ = distance;
      best_cell_ = cell;
    }
  }

  static constexpr std::int32_t kProbeReach = 4;
  struct Probe {
    std::int32_t column, row;  // from the cell asked for
    std::int64_t distance;
  };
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
    if (node.free == 0 ||
        (node.column_end - node.column_begin == 1 && node.row_end - node.row_begin == 1)) {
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
    std::int64_t dc = column < node.column_begin  ? node.column_begin - column
                      : column >= node.column_end ? column - (node.column_end - 1)
                                                  : 0;
    std::int64_t dr = row < node.row_begin  ? node.row_begin - row
                      : row >= node.row_end ? row - (node.row_end - 1)
                                            : 0;
    return dc * step_x_ + dr * step_y_;
  }

  // Searches the rectangle at index, whose distance from (column, row) is bound. Requires: it
  // holds a free cell.
  void Search(std::int32_t index, std::int64_t bound, std::int32_t column, std::int32_t row) const {
    const Node& node = nodes_[index];
    std::int32_t first_cell = node.row_begin * width_ + node.column_begin;
    if (bound > best_distance_ || (bound == best_distance_ && first_cell > best_cell_)) return;
    if (node.first_child < 0) {
      best_distance_ = bound;
      best_cell_ = first_cell;
      return;
    }
    std::int32_t low = node.first_child;
    std::int32_t high = low + 1;
    std::int64_t low_bound = nodes_[low].free > 0 ? LowerBound(nodes_[low], column, row) : -1;
    std::int64_t high_bound = nodes_[high].free > 0 ? LowerBound(nodes_[high], column, row) : -1;
    if (high_bound >= 0 && (low_bound < 0 || high_bound < low_bound)) {
      std::swap(low, high);
      std::swap(low_bound, high_bound);
    }
    if (low_bound >= 0) Search(low, low_bound, column, row);
    if (high_bound >= 0) Search(high, high_bound, column, row);
  }

  std::int32_t count_;
  std::int32_t width_;
  std::int64_t step_x_;
  std::int64_t step_y_;
  std::vector<Node> nodes_;
  std::vector<bool> taken_ = std::vector<bool>(count_, false);
  std::vector<Probe> probes_;
  mutable std::vector<std::int32_t> next_;
  mutable std::vector<std::int32_t> previous_;
  std::int64_t beyond_probes_ = 0;  // no cell beyond the probes lies nearer than this
  mutable std::int64_t best_distance_ = 0;
  mutable std::int32_t best_cell_ = -1;
};

// The unplaced parts by how strongly they are tied to the placed ones: a bucket per key, the
// highest key first, and in a bucket the part raised last first (it lies beside the part placed
// last). A raise only appends the part to its new bucket; the entry left in the old one is
// stale and skipped when it comes up. So a raise costs O(1), where a heap would cost O(log n).
class TiedParts {
 public:
  explicit TiedParts(std::int32_t n) : key_(n, 0) {}

  void Raise(std::int32_t part, std::int32_t by) {
    key_[part] += by;
    std::size_t key = static_cast<std::size_t>(key_[part]);
    if (key >= buckets_.size()) buckets_.resize(key + 1);
    buckets_[key].push_back(part);
    top_ = std::max(top_, key);
  }

  // Takes the most tied part that placed does not mark, or -1 when none is tied at all.
  std::int32_t Take(const std::vector<bool>& placed) {
    while (top_ > 0) {
      std::vector<std::int32_t>& bucket = buckets_[top_];
      while (!bucket.empty()) {
        std::int32_t part = bucket.back();
        bucket.pop_back();
        if (!placed[part] && static_cast<std::size_t>(key_[part]) == top_) return part;
      }
      --top_;
    }
    return -1;
  }

 private:
  std::vector<std::int32_t> key_;
  std::vector<std::vector<std::int32_t>> buckets_{1};
  std::size_t top_ = 0;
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

  // A placed neighbour on a small net ties a part far more than a large net does.
  constexpr std::int32_t kSmallTie = 16;
  std::vector<std::int32_t> large_ties(n, 0);
  std::vector<bool> placed(n, false);
  TiedParts tied(n);

  // Seeds, for the first part and for each part that nothing placed connects to.
  std::vector<std::int32_t> seeds(n);
  std::iota(seeds.begin(), seeds.end(), 0);
  std::stable_sort(seeds.begin(), seeds.end(),
                   [&pins](std::int32_t a, std::int32_t b) { return pins(a) > pins(b); });
  std::size_t next_seed = 0;

  FreeCells free(cells);
  for (std::int32_t done = 0; done < n; ++done) {
    std::int32_t part = tied.Take(placed);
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
        if (!large) {
          tied.Raise(other, kSmallTie);
        } else if (++large_ties[other] < kSmallTie) {
          tied.Raise(other, 1);
        }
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
// After the first round only the parts beside a change are offered cells again.
void ImproveBySwaps(const BoardNets& nets, const PartNets& of_part, const GridCells& cells,
                    std::vector<std::int32_t>* order) {
  constexpr int kRounds = 3;
  constexpr std::int64_t kSwapWork = 256;
  constexpr std::int64_t kSwapWorkLimit = 16'000'000;
  const std::int32_t n = nets.part_count;
  const std::int32_t width = cells.row_width;
  std::vector<std::int32_t> column_of(n), row_of(n);
  for (std::int32_t cell = 0; cell < n; ++cell) {
    column_of[(*order)[cell]] = cell % width;
    row_of[(*order)[cell]] = cell / width;
  }
  auto small = [&](std::int32_t net) {
    return nets.NetSize(net) >= 2 && nets.NetSize(net) <= kLargeNetParts;
  };
  auto box = [&](std::int32_t net) {
    std::int32_t c0 = INT32_MAX, c1 = INT32_MIN, r0 = INT32_MAX, r1 = INT32_MIN;
    for (std::int32_t i = nets.start[net]; i < nets.start[net + 1]; ++i) {
      std::int32_t part = nets.parts[i];
      c0 = std::min(c0, column_of[part]);
      c1 = std::max(c1, column_of[part]);
      r0 = std::min(r0, row_of[part]);
      r1 = std::max(r1, row_of[part]);
    }
    return static_cast<std::int64_t>(c1 - c0) * cells.step_x +
           static_cast<std::int64_t>(r1 - r0) * cells.step_y;
  };
  auto swap = [&](std::int32_t a, std::int32_t b) {
    std::swap(column_of[a], column_of[b]);
    std::swap(row_of[a], row_of[b]);
  };
  std::vector<std::int64_t> net_box(nets.NetCount(), 0);
  std::int64_t work_left = 0;
  for (std::int32_t net = 0; net < nets.NetCount(); ++net) {
    if (!small(net)) continue;
    net_box[net] = box(net);
    work_left += kSwapWork * nets.NetSize(net);
  }
  work_left = std::min(work_left, kSwapWorkLimit);
  // Calls f(net) for each small net of a or b that not both are on: a swap leaves those as they
  // are.
  auto each_changed = [&](std::int32_t a, std::int32_t b, auto f) {
    for (std::int32_t part : {a, b}) {
      std::int32_t other = part == a ? b : a;
      for (std::int32_t i = of_part.start[part]; i < of_part.start[part + 1]; ++i) {
        std::int32_t net = of_part.nets[i];
        if (!small(net) ||
            std::binary_search(of_part.nets.begin() + of_part.start[other],
                               of_part.nets.begin() + of_part.start[other + 1], net)) {
          continue;
        }
        f(net);
      }
    }
  };
  // How much the boxes shrink when a and b change places.
  auto gain_of = [&](std::int32_t a, std::int32_t b) {
    std::int64_t gain = 0;
    swap(a, b);
    each_changed(a, b, [&](std::int32_t net) {
      work_left -= nets.NetSize(net);
      gain += net_box[net] - box(net);
    });
    swap(a, b);
    return gain;
  };
  std::vector<bool> offer(n, true), offer_next(n, false);
  std::vector<std::int32_t> columns, rows;
  for (int round = 0; round < kRounds; ++round) {
    bool changed = false;
    for (std::int32_t part = 0; part < n && work_left > 0; ++part) {
      if (!offer[part]) continue;
      columns.clear();
      rows.clear();
      for (std::int32_t i = of_part.start[part]; i < of_part.start[part + 1]; ++i) {
        std::int32_t net = of_part.nets[i];
        if (!small(net)) continue;
        for (std::int32_t k = nets.start[net]; k < nets.start[net + 1]; ++k) {
          std::int32_t other = nets.parts[k];
          if (other == part) continue;
          columns.push_back(column_of[other]);
          rows.push_back(row_of[other]);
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
      for (std::int32_t r = row - 1; r <= row + 1; ++r) {
        for (std::int32_t c = column - 1; c <= column + 1; ++c) {
          if (c < 0 || c >= width || r < 0) continue;
          std::int64_t cell = static_cast<std::int64_t>(r) * width + c;
          if (cell >= n || (c == column_of[part] && r == row_of[part])) continue;
          std::int32_t other = (*order)[cell];
          std::int64_t gain = gain_of(part, other);
          if (gain > best_gain) {
            best_gain = gain;
            best = other;
          }
        }
      }
      if (best < 0) continue;
      swap(part, best);
      (*order)[static_cast<std::int64_t>(row_of[part]) * width + column_of[part]] = part;
      (*order)[static_cast<std::int64_t>(row_of[best]) * width + column_of[best]] = best;
      each_changed(part, best, [&](std::int32_t net) {
        net_box[net] = box(net);
        for (std::int32_t k = nets.start[net]; k < nets.start[net + 1]; ++k) {
          offer_next[nets.parts[k]] = true;
        }
      });
      changed = true;
    }
    if (!changed) break;
    offer.swap(offer_next);
    std::fill(offer_next.begin(), offer_next.end(), false);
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
