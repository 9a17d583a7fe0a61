/*
 * Packs each net into a count byte and a step byte and unpacks them on request. Nets must be added
 * in order: a net's pin count is known only when the next one gives its first pin, so the last net
 * has no stored count. Look-ups by net or by pin start from the whole first pin of a block of 64
 * nets and add up counts.
 */
#include "conversion/IntendedNets.h"

#include <algorithm>

namespace skelvane {

namespace {

// The value of net k among the (net, value) pairs in order of nets.
std::uint32_t WideValue(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& wide,
                        std::size_t k) {
  // The 0 sorts before or level with any stored value, so the search lands on k's own entry; k
  // must have one, as the result is not checked.
  auto at =
      std::lower_bound(wide.begin(), wide.end(),
                       std::pair<std::uint32_t, std::uint32_t>(static_cast<std::uint32_t>(k), 0));
  return at->second;
}

}  // namespace

void IntendedNets::Add(std::size_t first_pin, std::int32_t line, bool cut,
                       std::int32_t previous_line) {
  std::uint32_t k = static_cast<std::uint32_t>(size());
  if (k > 0) {
    std::size_t count = first_pin - last_first_;
    // 254 pins still fit the byte; 255 is the mark itself and goes beside.
    if (count < kWide) {
      counts_.push_back(static_cast<std::uint8_t>(count));
    } else {
      counts_.push_back(kWide);
      wide_counts_.emplace_back(k - 1, static_cast<std::uint32_t>(count));
    }
  }
  if (k % kEvery == 0) starts_.push_back(static_cast<std::uint32_t>(first_pin));
  line = std::max(line, 0);
  // A header above the previous pin's line gives a negative step, so its line is kept whole.
  std::int64_t step = std::int64_t{line} - previous_line;
  if (step >= 0 && step < kWide) {
    steps_.push_back(static_cast<std::uint8_t>(step));
  } else {
    steps_.push_back(kWide);
    wide_lines_.emplace_back(k, static_cast<std::uint32_t>(line));
  }
  if (cut) cut_.push_back(k);
  last_first_ = first_pin;
}

std::size_t IntendedNets::Count(std::size_t k) const {
  std::uint8_t count = counts_[k];
  return count != kWide ? count : WideValue(wide_counts_, k);
}

std::size_t IntendedNets::FirstPin(std::size_t k, std::size_t pins) const {
  if (k >= size()) return pins;
  std::size_t from = k / kEvery * kEvery;
  std::size_t first = starts_[k / kEvery];
  // For net 130 this adds the counts of nets 128 and 129 to starts_[2].
  for (std::size_t i = from; i < k; ++i) first += Count(i);
  return first;
}

std::uint32_t IntendedNets::NetOf(std::size_t pin) const {
  // The last block of nets whose first net starts at pin or before it, then its net.
  auto after = std::upper_bound(starts_.begin(), starts_.end(), pin);
  std::size_t block =
      after == starts_.begin() ? 0 : static_cast<std::size_t>(after - starts_.begin()) - 1;
  // The walk passes a net without pins, since the next one starts at the same pin.
  std::size_t k = block * kEvery;
  std::size_t first = starts_[block];
  while (k + 1 < size() && first + Count(k) <= pin) first += Count(k++);
  return static_cast<std::uint32_t>(k);
}

bool IntendedNets::WholeLine(std::size_t k, std::int32_t* line, std::int32_t* step) const {
  std::uint8_t s = steps_[k];
  if (s != kWide) {
    *step = s;
    return false;
  }
  *line = static_cast<std::int32_t>(WideValue(wide_lines_, k));
  return true;
}

bool IntendedNets::Cut(std::size_t k) const {
  return std::binary_search(cut_.begin(), cut_.end(), static_cast<std::uint32_t>(k));
}

}  // namespace skelvane
