// The pins of the written script as a whole board: pins of references that no written part has,
// and pins of one reference and number that stand in two nets (shorts). The written pins are
// kept in the places of the pins meant, as the numbers of their reference and pin number, so
// that a script written as meant costs no memory of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <string_view>
#include <vector>

#include "conversion/CheckParts.h"
#include "conversion/CheckWarnings.h"
#include "conversion/IntendedScript.h"

namespace skelvane {

class PinsCheck {
 public:
  // The net names as written, by written net.
  using NetText = std::function<std::string_view(std::uint32_t net)>;

  PinsCheck(IntendedScript* intended, PartsCheck* parts, CheckWarnings* warnings)
      : intended_(intended), parts_(parts), warnings_(warnings) {}

  // Written net k (counted from 0, in order) is read: its first `kept` pins stand in the places
  // of the pins of intended net k (none past the intended nets), the others were given by
  // Extra. at_header: its pins are seen at the intended net's header, not at their own report
  // lines; it has as many pins as meant unless at_header.
  void Net(std::size_t kept, bool at_header);
  // A written pin in the place of intended pin p.
  void Keep(std::size_t p, std::uint32_t reference, std::uint32_t number) {
    intended_->Pins().Set(p, {reference, number});
  }
  // A written pin of the net being read that has no place among the pins meant.
  void Extra(std::uint32_t reference, std::uint32_t number, std::int32_t line) {
    extra_.push_back({reference, number, static_cast<std::uint32_t>(written_nets_), line});
  }

  // The warnings of the whole board.
  void Finish(const NetText& net_text);

 private:
  struct ExtraPin {
    std::uint32_t reference, number, net;
    std::int32_t line;
  };
  // A pin's place: below the pins meant, their own places; past them, an extra pin's.
  struct PinFacts {
    std::uint32_t net;
    std::int32_t line;
  };
  PinFacts Facts(std::size_t place) const;
  // The written net of a pin's place, without its report line.
  std::uint32_t NetAt(std::size_t place) const;
  IntendedPin PinAt(std::size_t place) const;
  std::uint32_t ReferenceAt(std::size_t place) const;
  void SetReferenceAt(std::size_t place, std::uint32_t reference);
  std::uint32_t NumberAt(std::size_t place) const;
  // Calls visit(place) for each written pin, in the order written.
  template <typename Visit>
  void EachPin(Visit visit) const;
  void UnknownReferences(const NetText& net_text);
  void Shorts(const NetText& net_text);

  IntendedScript* intended_;
  PartsCheck* parts_;
  CheckWarnings* warnings_;
  // The written nets: how many, those whose pins are seen at their header, and how many pins
  // each of those keeps in the places meant (the others keep all their net's).
  std::size_t written_nets_ = 0;
  std::vector<bool> at_header_;
  std::unordered_map<std::uint32_t, std::uint32_t> kept_;
  // The pins written in the places of intended net k.
  std::size_t Kept(std::size_t k) const;
  std::vector<ExtraPin> extra_;
};

}  // namespace skelvane
