#include "conversion/ConnectedPlacement.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "conversion/FreeCells.h"
#include "support/Prefetch.h"

namespace skelvane {

namespace {

// The unplaced parts by how strongly they are tied to the placed ones: a bucket per key, the
// highest key first, and in a bucket the part raised last first (it lies beside the part placed
// last). A bucket is a list linked through the parts' entries, so a raise moves the part from
// its old bucket to the front of its new one in O(1), where a heap would cost O(log n), and the
// room stays a fixed 12 bytes a part (buckets that kept each raise as an entry of its own, the
// old ones skipped when they came up, grew to millions of entries on a big board). It also knows
// which parts are placed, in the same look-up as their keys.
class TiedParts {
 public:
  explicit TiedParts(std::int32_t n) : entry_(n) {}

  bool Placed(std::int32_t part) const { return entry_[part].key < 0; }
  void Place(std::int32_t part) { entry_[part].key = kPlaced; }

  // Requires: part is not placed.
  void Raise(std::int32_t part, std::int32_t by) {
    Entry& e = entry_[part];
    if (e.key > 0) Unlink(part);
    e.key += by;
    std::size_t key = static_cast<std::size_t>(e.key);
    if (key >= head_.size()) head_.resize(key + 1, -1);
    e.previous = -1;
    e.next = head_[key];
    if (e.next >= 0) entry_[e.next].previous = part;
    head_[key] = part;
    top_ = std::max(top_, key);
  }

  // Takes the most tied part not placed, or -1 when none is tied at all.
  std::int32_t Take() {
    while (top_ > 0) {
      std::int32_t part = head_[top_];
      if (part >= 0) {
        Unlink(part);
        return part;
      }
      --top_;
    }
    return -1;
  }

 private:
  static constexpr std::int32_t kPlaced = -1;
  struct Entry {
    std::int32_t key = 0;  // kPlaced once placed
    std::int32_t previous = -1, next = -1;
  };
  void Unlink(std::int32_t part) {
    const Entry& e = entry_[part];
    if (e.previous >= 0) {
      entry_[e.previous].next = e.next;
    } else {
      head_[e.key] = e.next;
    }
    if (e.next >= 0) entry_[e.next].previous = e.previous;
  }
  std::vector<Entry> entry_;
  std::vector<std::int32_t> head_{-1};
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

// The search for a part's free cell asks at most this many rows that have a free cell, nearest
// first. On a board whose nets tie each part to parts all over the placed area, the cell nearest
// to the mean of its neighbours lies far out on the edge of the placed area, and the search would
// ask every row along that edge: some 2r rows on a placed diamond of radius r, so O(n sqrt n) in
// all, and on the generated board of 100,000 parts some 60 rows a part. A cell of these rows is
// as near to within a percent or so there; the real reports never ask as many.
constexpr std::int32_t kNearestRows = 16;

// The nets as the growth visits them: what the placed parts of a net add up to and the net's
// parts side by side in one array, so that a visit of a net brings both in together (most nets
// fill a cache line or two) where separate tables missed the cache three times. The parts of
// each part's nets name the nets by their place in it.
class GrowthNets {
 public:
  struct Sum {
    std::int64_t columns, rows;  // of the placed parts
    std::int32_t placed;
    std::int32_t size;
  };

  GrowthNets(const BoardNets& nets, const PartNets& of_part)
      : part_start_(of_part.start), part_nets_(of_part.nets.size()) {
    std::vector<std::int32_t> at(nets.NetCount());
    std::size_t words = 0;
    for (std::int32_t net = 0; net < nets.NetCount(); ++net) {
      at[net] = static_cast<std::int32_t>(words);
      // The parts padded to whole pairs, so that every sum starts on 8 bytes.
      words += kSumWords + (static_cast<std::size_t>(nets.NetSize(net)) + 1) / 2 * 2;
    }
    words_.assign(words, 0);
    for (std::int32_t net = 0; net < nets.NetCount(); ++net) {
      Sum sum{};
      sum.size = nets.NetSize(net);
      Put(at[net], sum);
      std::copy(nets.parts.begin() + nets.start[net], nets.parts.begin() + nets.start[net + 1],
                words_.begin() + at[net] + kSumWords);
    }
    for (std::size_t i = 0; i < part_nets_.size(); ++i) part_nets_[i] = at[of_part.nets[i]];
  }

  // The nets of part, as places of this array: from NetsBegin(part) to NetsEnd(part).
  const std::int32_t* NetsBegin(std::int32_t part) const {
    return part_nets_.data() + part_start_[part];
  }
  const std::int32_t* NetsEnd(std::int32_t part) const {
    return part_nets_.data() + part_start_[part + 1];
  }

  Sum Get(std::int32_t net) const {
    Sum sum{};
    std::memcpy(&sum, words_.data() + net, sizeof sum);
    return sum;
  }
  void Put(std::int32_t net, const Sum& sum) {
    std::memcpy(words_.data() + net, &sum, sizeof sum);
  }
  const std::int32_t* Parts(std::int32_t net) const { return words_.data() + net + kSumWords; }
  // Asks for the net's sum and its first parts ahead of a visit.
  void Fetch(std::int32_t net) const { PrefetchAddress(words_.data() + net); }

 private:
  static constexpr std::size_t kSumWords = sizeof(Sum) / sizeof(std::int32_t);
  static_assert(sizeof(Sum) == 24, "a sum of 24 bytes, six words");

  const std::vector<std::int32_t>& part_start_;
  std::vector<std::int32_t> part_nets_;
  std::vector<std::int32_t> words_;  // each net's Sum, then its parts
};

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
  auto pins = [&nets](std::int32_t part) {
    return part < static_cast<std::int32_t>(nets.pins.size()) ? nets.pins[part] : 0;
  };

  GrowthNets growth(nets, of_part);

  // A placed neighbour on a small net ties a part far more than a large net does.
  constexpr std::int32_t kSmallTie = 16;
  std::vector<std::int32_t> large_ties(n, 0);
  TiedParts tied(n);

  // Seeds, for the first part and for each part that nothing placed connects to: the parts by
  // their pins, most first, in the order of their numbers among equals (sorted by counting).
  std::int32_t most_pins = 0;
  for (std::int32_t part = 0; part < n; ++part) most_pins = std::max(most_pins, pins(part));
  std::vector<std::int32_t> seed_start(static_cast<std::size_t>(most_pins) + 2, 0);
  for (std::int32_t part = 0; part < n; ++part) ++seed_start[most_pins - pins(part) + 1];
  std::partial_sum(seed_start.begin(), seed_start.end(), seed_start.begin());
  std::vector<std::int32_t> seeds(n);
  for (std::int32_t part = 0; part < n; ++part) seeds[seed_start[most_pins - pins(part)]++] = part;
  std::size_t next_seed = 0;

  auto take_next = [&] {
    std::int32_t part = tied.Take();
    while (part < 0) {
      if (!tied.Placed(seeds[next_seed])) part = seeds[next_seed];
      ++next_seed;
    }
    return part;
  };

  FreeCells free(cells);
  std::int32_t part = take_next();
  for (std::int32_t done = 0; done < n; ++done) {
    // The mean cell of its placed neighbours on small nets, else on large ones, else the middle.
    std::int64_t columns = 0, rows_sum = 0, count = 0;
    for (int pass = 0; pass < 2 && count == 0; ++pass) {
      for (const std::int32_t* net = growth.NetsBegin(part); net != growth.NetsEnd(part); ++net) {
        GrowthNets::Sum sum = growth.Get(*net);
        bool large = sum.size > kLargeNetParts;
        if (large != (pass == 1)) continue;
        columns += sum.columns;
        rows_sum += sum.rows;
        count += sum.placed;
      }
    }
    std::int32_t column = middle_column;
    std::int32_t row = middle_row;
    if (count > 0) {
      column = static_cast<std::int32_t>((2 * columns + count) / (2 * count));
      row = static_cast<std::int32_t>((2 * rows_sum + count) / (2 * count));
    }

    // The part is placed, and the unplaced parts of its nets raised, before its cell is known:
    // the cell changes nothing there.
    tied.Place(part);
    for (const std::int32_t* net = growth.NetsBegin(part); net != growth.NetsEnd(part); ++net) {
      GrowthNets::Sum sum = growth.Get(*net);
      bool large = sum.size > kLargeNetParts;
      bool first = sum.placed == 0;
      ++sum.placed;
      growth.Put(*net, sum);
      // A large net raises its parts once, when its first part is placed: so it costs its size
      // once, not once per part. A net whose parts are all placed has none left to raise.
      if ((large && !first) || sum.placed == sum.size) continue;
      const std::int32_t* parts = growth.Parts(*net);
      for (std::int32_t k = 0; k < sum.size; ++k) {
        std::int32_t other = parts[k];
        if (tied.Placed(other)) continue;
        if (!large) {
          tied.Raise(other, kSmallTie);
        } else if (++large_ties[other] < kSmallTie) {
          tied.Raise(other, 1);
        }
      }
    }
    // So the next part is known already, and the sums and parts of its nets, each a miss of the
    // cache on a big board, are fetched while the search for this part's cell runs.
    std::int32_t next = done + 1 < n ? take_next() : -1;
    if (next >= 0) {
      for (const std::int32_t* net = growth.NetsBegin(next); net != growth.NetsEnd(next); ++net) {
        growth.Fetch(*net);
      }
    }

    std::int32_t cell = free.Nearest(column, row, kNearestRows);
    free.Take(cell);
    order[cell] = part;
    std::int32_t cell_column = cell % width;
    std::int32_t cell_row = cell / width;
    for (const std::int32_t* net = growth.NetsBegin(part); net != growth.NetsEnd(part); ++net) {
      GrowthNets::Sum sum = growth.Get(*net);
      sum.columns += cell_column;
      sum.rows += cell_row;
      growth.Put(*net, sum);
    }
    part = next;
  }
  return order;
}

// After the growth, a part often sits better elsewhere: the parts grown late fill the holes
// left over. Each part in turn is offered the cells around the median cell of its neighbours
// (where the bounding boxes of its nets are smallest), and changes places with the part there
// when that shrinks the half perimeters of the bounding boxes of the nets of both, summed; nets
// of more than kLargeNetParts parts are left out. The half perimeter is the airwire length of a
// net of two or three parts and close to it for the others, and costs one pass over the net.
// After the first round only the parts beside a change are offered cells again. The swaps stop
// when they no longer pay: when, over kSwapCheckWork visits, they shorten the boxes of the nets
// of the parts offered cells by less than 1 / kSwapMinShare, as on a board of random nets, whose
// parts gain next to nothing wherever they go (the swaps of the largest real report, 282 parts,
// are done after 135,000 visits, before the first look). A net's box is measured when a swap
// first needs it.
void ImproveBySwaps(const BoardNets& nets, const PartNets& of_part, const GridCells& cells,
                    std::vector<std::int32_t>* order) {
  constexpr int kRounds = 3;
  constexpr std::int64_t kSwapWork = 256;
  constexpr std::int64_t kSwapWorkLimit = 16'000'000;
  constexpr std::int64_t kSwapCheckWork = 1 << 18;
  constexpr std::int64_t kSwapMinShare = 1000;
  const std::int32_t n = nets.part_count;
  const std::int32_t width = cells.row_width;
  // The cell of each part, its column and row side by side: one look-up reads both.
  struct Cell {
    std::int32_t column, row;
  };
  std::vector<Cell> at(n);
  for (std::int32_t cell = 0; cell < n; ++cell) at[(*order)[cell]] = {cell % width, cell / width};
  auto small = [&](std::int32_t net) {
    return nets.NetSize(net) >= 2 && nets.NetSize(net) <= kLargeNetParts;
  };
  auto box = [&](std::int32_t net) {
    std::int32_t c0 = INT32_MAX, c1 = INT32_MIN, r0 = INT32_MAX, r1 = INT32_MIN;
    for (std::int32_t i = nets.start[net]; i < nets.start[net + 1]; ++i) {
      const Cell& cell = at[nets.parts[i]];
      c0 = std::min(c0, cell.column);
      c1 = std::max(c1, cell.column);
      r0 = std::min(r0, cell.row);
      r1 = std::max(r1, cell.row);
    }
    return static_cast<std::int64_t>(c1 - c0) * cells.step_x +
           static_cast<std::int64_t>(r1 - r0) * cells.step_y;
  };
  auto swap = [&](std::int32_t a, std::int32_t b) { std::swap(at[a], at[b]); };
  std::vector<std::int64_t> net_box(nets.NetCount(), -1);  // -1: not yet measured
  auto known_box = [&](std::int32_t net) {
    if (net_box[net] < 0) net_box[net] = box(net);
    return net_box[net];
  };
  std::int64_t work_left = 0;
  for (std::int32_t net = 0; net < nets.NetCount(); ++net) {
    if (small(net)) work_left += kSwapWork * nets.NetSize(net);
  }
  work_left = std::min(work_left, kSwapWorkLimit);
  // What was left of the work at the last look at what the swaps gain; since then, the boxes of
  // the nets of the parts offered cells and what the swaps took off them.
  std::int64_t work_checked = work_left;
  std::int64_t looked_at = 0, gained = 0;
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
    each_changed(a, b, [&](std::int32_t net) { gain += known_box(net); });
    swap(a, b);
    each_changed(a, b, [&](std::int32_t net) {
      work_left -= nets.NetSize(net);
      gain -= box(net);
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
          columns.push_back(at[other].column);
          rows.push_back(at[other].row);
        }
      }
      if (columns.empty()) continue;
      if (work_checked - work_left >= kSwapCheckWork) {
        if (gained * kSwapMinShare < looked_at) return;
        work_checked = work_left;
        looked_at = gained = 0;
      }
      for (std::int32_t i = of_part.start[part]; i < of_part.start[part + 1]; ++i) {
        if (small(of_part.nets[i])) looked_at += known_box(of_part.nets[i]);
      }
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
          if (cell >= n || (c == at[part].column && r == at[part].row)) continue;
          std::int32_t other = (*order)[cell];
          std::int64_t gain = gain_of(part, other);
          if (gain > best_gain) {
            best_gain = gain;
            best = other;
          }
        }
      }
      if (best < 0) continue;
      gained += best_gain;
      swap(part, best);
      (*order)[static_cast<std::int64_t>(at[part].row) * width + at[part].column] = part;
      (*order)[static_cast<std::int64_t>(at[best].row) * width + at[best].column] = best;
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
