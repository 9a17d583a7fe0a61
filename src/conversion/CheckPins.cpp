// The shorts are found through a filter of two bits a bucket, about eight buckets a pin: only
// the pins whose bucket holds another pin are looked at. Those are chained reference by
// reference through the field that held their reference (each such pin's field then names the
// next of the same reference), so that grouping them needs no table beside the pins; within a
// reference its few pins are sorted by number, and a number whose pins stand in two nets or
// more is a short. The filter only chooses the pins looked at: equal pins are always told by
// their reference and number.

#include "conversion/CheckPins.h"

#include <algorithm>
#include <string>

namespace skelvane {

namespace {

constexpr std::uint32_t kEnd = 0xFFFFFFFFu;

}  // namespace

void PinsCheck::Net(std::size_t kept, bool at_header) {
  std::size_t k = written_nets_++;
  if (!at_header) return;
  if (at_header_.size() <= k) at_header_.resize(k + 1, false);
  at_header_[k] = true;
  kept_[static_cast<std::uint32_t>(k)] = static_cast<std::uint32_t>(kept);
}

std::size_t PinsCheck::Kept(std::size_t k) const {
  if (k >= intended_->Nets().size()) return 0;
  if (k < at_header_.size() && at_header_[k]) return kept_.at(static_cast<std::uint32_t>(k));
  return intended_->PinCount(k);
}

PinsCheck::PinFacts PinsCheck::Facts(std::size_t place) const {
  std::size_t meant = intended_->Pins().size();
  if (place >= meant) {
    const ExtraPin& e = extra_[place - meant];
    return {e.net, e.line};
  }
  std::uint32_t net = NetAt(place);
  bool at_header = net < at_header_.size() && at_header_[net];
  return {net, at_header ? intended_->NetLine(net) : intended_->PinLine(place)};
}

std::uint32_t PinsCheck::NetAt(std::size_t place) const {
  std::size_t meant = intended_->Pins().size();
  if (place >= meant) return extra_[place - meant].net;
  return intended_->NetOf(place);
}

IntendedPin PinsCheck::PinAt(std::size_t place) const {
  std::size_t meant = intended_->Pins().size();
  if (place < meant) return intended_->Pins()[place];
  return {extra_[place - meant].reference, extra_[place - meant].number};
}

std::uint32_t PinsCheck::ReferenceAt(std::size_t place) const {
  std::size_t meant = intended_->Pins().size();
  return place < meant ? intended_->Pins().Reference(place) : extra_[place - meant].reference;
}

void PinsCheck::SetReferenceAt(std::size_t place, std::uint32_t reference) {
  std::size_t meant = intended_->Pins().size();
  if (place < meant) {
    intended_->Pins().SetReference(place, reference);
  } else {
    extra_[place - meant].reference = reference;
  }
}

std::uint32_t PinsCheck::NumberAt(std::size_t place) const {
  std::size_t meant = intended_->Pins().size();
  return place < meant ? intended_->Pins()[place].number : extra_[place - meant].number;
}

template <typename Visit>
void PinsCheck::EachPin(Visit visit) const {
  std::size_t meant = intended_->Pins().size();
  std::size_t e = 0;
  std::size_t first = 0;  // of net k, found step by step
  for (std::size_t k = 0; k < written_nets_; ++k) {
    std::size_t kept = Kept(k);
    for (std::size_t p = first; p < first + kept; ++p) visit(p);
    for (; e < extra_.size() && extra_[e].net == k; ++e) visit(meant + e);
    if (k < intended_->Nets().size()) first += intended_->PinCount(k);
  }
}

void PinsCheck::Finish(const NetText& net_text) {
  UnknownReferences(net_text);
  Shorts(net_text);
}

void PinsCheck::UnknownReferences(const NetText& net_text) {
  std::uint32_t parts = parts_->PartCount();
  if (parts_->ReferenceCount() == parts) return;  // every pin names a written part
  struct Unknown {
    std::uint32_t number = 0;  // of its first pin
    std::uint32_t net = 0;
    std::int32_t line = 0;
    std::size_t pins = 0;
  };
  std::vector<Unknown> unknown(parts_->ReferenceCount() - parts);
  EachPin([&](std::size_t place) {
    std::uint32_t reference = ReferenceAt(place);
    if (reference < parts) return;
    Unknown& u = unknown[reference - parts];
    if (u.pins++ == 0) {
      PinFacts facts = Facts(place);
      u.number = NumberAt(place);
      u.net = facts.net;
      u.line = facts.line;
    }
  });
  std::string buffer;
  for (std::uint32_t i = 0; i < unknown.size(); ++i) {
    const Unknown& u = unknown[i];
    if (u.pins == 0) continue;
    warnings_->Add(CheckPhase::kUnknownReference, "unknown-reference", u.line, [&] {
      std::string_view reference = parts_->ReferenceText(parts + i);
      return sentence::UnknownReference(reference, intended_->Numbers().Text(u.number, &buffer),
                                        net_text(u.net), u.pins, parts_->CaseTwin(reference));
    });
  }
}

void PinsCheck::Shorts(const NetText& net_text) {
  // Pins of one reference and number are found through a filter: each pin sets the bit of its
  // bucket among about eight per pin, and a pin whose bucket another pin set before marks it
  // twice. Only the pins of buckets marked twice, about one in nine on a board without shorts,
  // are grouped and sorted; equal pins are then told by comparing their reference and number.
  std::size_t count = intended_->Pins().size() + extra_.size();
  unsigned shift = 64 - 6;
  while ((std::uint64_t{1} << (64 - shift)) < 8 * count) --shift;
  // Each written pin's place with a key equal for equal pins: when every pin meant was written
  // in its place and no other (a script written as meant), the pins' words block by block,
  // without a look-up of their keys.
  bool in_place = extra_.empty() && at_header_.empty() && written_nets_ == intended_->Nets().size();
  auto each_key = [&](auto visit) {
    if (in_place) {
      intended_->Pins().EachKey(visit);
      return;
    }
    EachPin([&](std::size_t place) {
      IntendedPin pin = PinAt(place);
      visit(place, std::uint64_t{pin.reference} << 32 | pin.number);
    });
  };
  auto bucket = [shift](std::uint64_t key) {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15u) >> shift);
  };
  std::vector<std::uint64_t> twice;
  {
    std::vector<std::uint64_t> seen(std::size_t{1} << (64 - shift - 6), 0);
    twice.assign(seen.size(), 0);
    each_key([&](std::size_t, std::uint64_t key) {
      std::size_t b = bucket(key);
      std::uint64_t bit = std::uint64_t{1} << (b & 63);
      if (seen[b >> 6] & bit) twice[b >> 6] |= bit;
      seen[b >> 6] |= bit;
    });
  }
  auto marked_twice = [&](std::uint64_t key) {
    std::size_t b = bucket(key);
    return (twice[b >> 6] & (std::uint64_t{1} << (b & 63))) != 0;
  };
  // The pins of buckets marked twice are chained reference by reference through the field that
  // held their reference: each such pin's field then names the next of the same reference, the
  // last its own place (a small number, which a pin keeps in its word).
  std::size_t references = parts_->ReferenceCount();
  std::vector<std::uint32_t> head(references, kEnd);
  {
    std::vector<std::uint32_t> tail(references, kEnd);
    each_key([&](std::size_t place, std::uint64_t key) {
      if (!marked_twice(key)) return;
      std::uint32_t reference = ReferenceAt(place);
      if (tail[reference] == kEnd) {
        head[reference] = static_cast<std::uint32_t>(place);
      } else {
        SetReferenceAt(tail[reference], static_cast<std::uint32_t>(place));
      }
      tail[reference] = static_cast<std::uint32_t>(place);
    });
    for (std::uint32_t last : tail) {
      if (last != kEnd) SetReferenceAt(last, last);
    }
  }
  std::vector<std::uint64_t>().swap(twice);
  auto each_in_chain = [this](std::uint32_t place, auto visit) {
    for (;;) {
      visit(place);
      std::uint32_t next = ReferenceAt(place);
      if (next == place) return;
      place = next;
    }
  };

  // The places of one reference's pins of one number, in the order written.
  struct Pin {
    std::uint32_t number;
    std::uint32_t place;
    std::uint32_t net;
  };
  auto written_order = [this](std::vector<Pin>* group) {
    for (Pin& pin : *group) pin.net = NetAt(pin.place);
    std::sort(group->begin(), group->end(), [](const Pin& a, const Pin& b) {
      return a.net != b.net ? a.net < b.net : a.place < b.place;
    });
  };
  struct Found {
    std::uint32_t reference, number;
    std::int32_t line;
    std::uint32_t first_written;
  };
  std::vector<Found> found;
  std::vector<Pin> pins, group;
  for (std::uint32_t r = 0; r < references; ++r) {
    if (head[r] == kEnd) continue;
    pins.clear();
    each_in_chain(head[r],
                  [&](std::uint32_t place) { pins.push_back({NumberAt(place), place, 0}); });
    if (pins.size() < 2) continue;
    std::sort(pins.begin(), pins.end(), [](const Pin& a, const Pin& b) {
      return a.number != b.number ? a.number < b.number : a.place < b.place;
    });
    for (std::size_t i = 0; i < pins.size();) {
      std::size_t j = i + 1;
      while (j < pins.size() && pins[j].number == pins[i].number) ++j;
      if (j - i >= 2) {
        group.assign(pins.begin() + static_cast<std::ptrdiff_t>(i),
                     pins.begin() + static_cast<std::ptrdiff_t>(j));
        written_order(&group);
        if (group.front().net != group.back().net) {
          found.push_back({r, group.front().number, Facts(group[1].place).line, 0});
        }
      }
      i = j;
    }
  }
  if (found.empty()) return;

  // They are told by reference, then by number in the order in which each number was first
  // written (by any reference), the empty number first.
  std::vector<std::uint32_t> numbers;
  for (const Found& f : found) numbers.push_back(f.number);
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  std::vector<std::uint32_t> first(numbers.size(), kEnd);
  std::uint32_t written = 0;
  EachPin([&](std::size_t place) {
    std::uint32_t number = NumberAt(place);
    auto at = std::lower_bound(numbers.begin(), numbers.end(), number);
    if (at != numbers.end() && *at == number) {
      std::uint32_t& f = first[static_cast<std::size_t>(at - numbers.begin())];
      f = std::min(f, number == 0 ? 0u : written + 1);
    }
    ++written;
  });
  for (Found& f : found) {
    auto at = std::lower_bound(numbers.begin(), numbers.end(), f.number);
    f.first_written = first[static_cast<std::size_t>(at - numbers.begin())];
  }
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    return a.reference != b.reference ? a.reference < b.reference
                                      : a.first_written < b.first_written;
  });
  std::string buffer;
  for (const Found& f : found) {
    warnings_->Add(CheckPhase::kShort, "short", f.line, [&] {
      group.clear();
      each_in_chain(head[f.reference], [&](std::uint32_t place) {
        if (NumberAt(place) == f.number) group.push_back({f.number, place, 0});
      });
      written_order(&group);
      std::vector<std::string> nets;
      std::size_t count = 0;
      for (std::size_t i = 0; i < group.size(); ++i) {
        if (i > 0 && group[i].net == group[i - 1].net) continue;
        if (count++ < sentence::kShortNetsNamed) nets.emplace_back(net_text(group[i].net));
      }
      return sentence::Short(parts_->ReferenceText(f.reference),
                             intended_->Numbers().Text(f.number, &buffer), std::move(nets), count);
    });
  }
}

}  // namespace skelvane
