// The parts of a report that cannot be placed: a part without a package (no library can be
// stored for it, so it would be asked on every run, and its Add would name no package), a part
// without a reference, and a part whose Add line would not fit a line of the script (a long
// package, its apostrophes doubled, or a long Rotation), which would be cut. None is added nor
// asked about; the pin lines of a part without a package or too long are left out of its nets;
// one warning each tells it with its report line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "conversion/CheckWarnings.h"
#include "conversion/ConnectivityCheck.h"

namespace skelvane {

class PartsLeftOut {
 public:
  void Clear();
  // A part without a package. reference as the record keeps it.
  void AddWithoutPackage(std::string_view reference, std::int32_t line);
  // A part without a reference, told by its type and form.
  void AddWithoutReference(std::string_view type, std::string_view form, std::int32_t line);
  // A part whose Add line would pass 255 bytes. reference as the record keeps it.
  void AddTooLong(std::string_view reference, std::int32_t line);
  // True when some part whose pins are left out (without a package, too long) has been added.
  bool AnyTakingPins() const { return !by_reference_.empty(); }
  // reference is placed after all, by another line of the component list: the pins of that
  // reference are its pins, and none is left out.
  void Placed(std::string_view reference);

  // True when a pin of reference (as the report gives it) is left out; it is then counted.
  bool TakesPin(std::string_view reference);

  // The warnings, in report order: of each kind at most kMostShown one by one, then one that
  // counts the rest.
  void AddWarnings(std::vector<CheckWarning>* warnings) const;

  static constexpr std::size_t kMostShown = CheckWarnings::kMostOfAKind;

 private:
  enum class Kind { kNoReference, kNoPackage, kTooLong };  // the order of the counts told
  static constexpr std::size_t kKinds = 3;
  struct Part {
    Kind kind = Kind::kNoPackage;
    std::string reference;  // empty for a part without a reference
    std::string type, form;
    std::int32_t line = 0;
    std::int64_t pins = 0;
  };
  std::vector<Part> parts_;
  void AddTakingPins(Kind kind, std::string_view reference, std::int32_t line);

  // Upper-cased reference -> its first part whose pins are left out, unless a part of it is
  // placed.
  std::unordered_map<std::string, std::size_t> by_reference_;
};

}  // namespace skelvane
