/*
 * Collects the parts that are not added to the script and turns them into warnings. Each goes into
 * one list in the order added, and those with a reference are also indexed by it, trimmed and
 * upper-cased, so that pin lines can be counted against them. Call Placed before the pins of a
 * reference are tried with TakesPin, and AddWarnings last, since it tells the pins counted so far.
 */
#include "conversion/LeftOutParts.h"

#include <algorithm>

#include "support/ShortText.h"

namespace skelvane {

namespace {

std::string Upper(std::string_view text) { return UpperCase(TrimView(text)).str(); }

}  // namespace

void PartsLeftOut::Clear() {
  parts_.clear();
  by_reference_.clear();
}

void PartsLeftOut::AddTakingPins(Kind kind, std::string_view reference, std::int32_t line) {
  // The index is taken before push_back, so parts_.size() is the position the new part will get.
  // An existing entry stays: with U1 added at 0 and again at 1, its pins count for part 0.
  by_reference_.try_emplace(Upper(reference), parts_.size());
  parts_.push_back({kind, std::string(reference), {}, {}, line, 0});
}

void PartsLeftOut::AddWithoutPackage(std::string_view reference, std::int32_t line) {
  AddTakingPins(Kind::kNoPackage, reference, line);
}

void PartsLeftOut::AddTooLong(std::string_view reference, std::int32_t line) {
  AddTakingPins(Kind::kTooLong, reference, line);
}

void PartsLeftOut::AddWithoutReference(std::string_view type, std::string_view form,
                                       std::int32_t line) {
  parts_.push_back({Kind::kNoReference, {}, std::string(type), std::string(form), line, 0});
}

void PartsLeftOut::Placed(std::string_view reference) {
  // Only the index entry goes. The part stays in parts_ and still gets its warning.
  if (!by_reference_.empty()) by_reference_.erase(Upper(reference));
}

bool PartsLeftOut::TakesPin(std::string_view reference) {
  if (by_reference_.empty()) return false;
  auto it = by_reference_.find(Upper(reference));
  if (it == by_reference_.end()) return false;
  ++parts_[it->second].pins;
  return true;
}

void PartsLeftOut::AddWarnings(std::vector<CheckWarning>* warnings) const {
  // By kind: its name, what the warning says of one part, and of the parts not shown.
  static const char* const kKindNames[kKinds] = {"no-reference", "no-package", "too-long"};
  static const char* const kMore[kKinds] = {
      " more parts have no reference: not added", " more parts have no package: not added",
      " more parts have an Add line that would pass 255 bytes: not added"};
  std::size_t counts[kKinds] = {0, 0, 0};
  std::int32_t first_unshown[kKinds] = {0, 0, 0};
  for (const Part& part : parts_) {
    std::size_t kind = static_cast<std::size_t>(part.kind);
    // Counting comes before the test, so the first kMostShown parts of a kind are told one by one
    // and later ones only raise the count.
    if (++counts[kind] > kMostShown) {
      // 0 stands for "not set yet", which keeps the line of the first part past the limit for the
      // summary.
      if (first_unshown[kind] == 0) first_unshown[kind] = part.line;
      continue;
    }
    CheckWarning warning;
    warning.kind = kKindNames[kind];
    warning.report_line = part.line;
    if (part.kind == Kind::kNoReference) {
      std::string named = TrimView(part.type + " " + part.form).empty()
                              ? std::string("a part")
                              : "the part " + std::string(TrimView(part.type + " " + part.form));
      warning.text = named + " has no reference: not added";
    } else {
      warning.text = part.kind == Kind::kNoPackage
                         ? part.reference + " has no package: not added"
                         : "the Add line of " + part.reference + " would pass 255 bytes: not added";
      if (part.pins > 0) {
        warning.text += ", " + std::to_string(part.pins) +
                        (part.pins == 1 ? " pin line left out" : " pin lines left out");
      }
      warning.references.push_back(part.reference);
    }
    warnings->push_back(std::move(warning));
  }
  // The summaries follow all the single warnings, in the order of Kind, whose values index the
  // arrays above. Three parts past the limit give "3 more parts ...".
  for (std::size_t kind = 0; kind < kKinds; ++kind) {
    if (counts[kind] <= kMostShown) continue;
    CheckWarning more;
    more.kind = kKindNames[kind];
    more.report_line = first_unshown[kind];
    more.text = std::to_string(counts[kind] - kMostShown) + kMore[kind];
    warnings->push_back(std::move(more));
  }
}

}  // namespace skelvane
