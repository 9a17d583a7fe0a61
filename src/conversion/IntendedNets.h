// The nets a run meant to write, in order, in about two bytes a net: the count of its pins and
// the step from the report line of the pin before it to its header's line, a byte each, with
// every 64th net's first pin whole. A count or a step that does not fit its byte, and the nets
// whose header filled the report's line, stand beside, by net. On the 100,000-part board the
// nets took 1.57 MB as eight bytes each (their first pin, their header's line and the cut).
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "conversion/BlockArray.h"

namespace skelvane {

class IntendedNets {
 public:
  std::size_t size() const { return steps_.size(); }
  bool empty() const { return steps_.empty(); }

  // The next net: its pins start at first_pin, its header stands at report line `line` (cut:
  // the header filled the report's 255-byte line, so its name may be longer), and the pin
  // before first_pin stands at report line previous_line (0 when there is none).
  void Add(std::size_t first_pin, std::int32_t line, bool cut, std::int32_t previous_line);

  // The first pin of net k, which may be size(); pins: the pins of all nets, the end of the
  // last one.
  std::size_t FirstPin(std::size_t k, std::size_t pins) const;
  // The pins of net k.
  std::size_t PinCount(std::size_t k, std::size_t pins) const {
    return k + 1 < size() ? Count(k) : pins - last_first_;
  }
  // The net that pin `pin` belongs to: the last net whose first pin is at it or before it.
  // Requires: !empty().
  std::uint32_t NetOf(std::size_t pin) const;
  // Net k's header line when it stands whole, else the step from the line of the pin before
  // its first pin (0 when there is none) in *step; false then.
  bool WholeLine(std::size_t k, std::int32_t* line, std::int32_t* step) const;
  bool Cut(std::size_t k) const;

 private:
  static constexpr std::size_t kEvery = 64;
  static constexpr std::uint8_t kWide = 255;  // the value stands beside
  std::size_t Count(std::size_t k) const;     // Requires: k + 1 < size()

  BlockArray<std::uint8_t> counts_;    // by net but the last: its pins, or kWide
  BlockArray<std::uint8_t> steps_;     // by net: its header's step, or kWide
  std::vector<std::uint32_t> starts_;  // the first pin of every kEvery-th net
  // By net, in order: the counts and the header lines that do not fit their byte.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> wide_counts_, wide_lines_;
  std::vector<std::uint32_t> cut_;  // the nets whose header was cut, in order
  std::size_t last_first_ = 0;      // the first pin of the last net
};

}  // namespace skelvane
