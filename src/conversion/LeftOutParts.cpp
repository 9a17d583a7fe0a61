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

void PartsLeftOut::AddWithoutPackage(std::string_view reference, std::int32_t line) {
  by_reference_.try_emplace(Upper(reference), parts_.size());
  parts_.push_back({std::string(reference), {}, {}, line, 0});
}

void PartsLeftOut::AddWithoutReference(std::string_view type, std::string_view form,
                                       std::int32_t line) {
  parts_.push_back({{}, std::string(type), std::string(form), line, 0});
}

void PartsLeftOut::Placed(std::string_view reference) {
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
  std::size_t without_package = 0;
  std::size_t without_reference = 0;
  std::int32_t first_unshown[2] = {0, 0};
  for (const Part& part : parts_) {
    bool has_reference = !part.reference.empty();
    std::size_t& shown = has_reference ? without_package : without_reference;
    if (++shown > kMostShown) {
      if (first_unshown[has_reference] == 0) first_unshown[has_reference] = part.line;
      continue;
    }
    CheckWarning warning;
    warning.report_line = part.line;
    if (has_reference) {
      warning.kind = "no-package";
      warning.text = part.reference + " has no package: not added";
      if (part.pins > 0) {
        warning.text += ", " + std::to_string(part.pins) +
                        (part.pins == 1 ? " pin line left out" : " pin lines left out");
      }
      warning.references.push_back(part.reference);
    } else {
      warning.kind = "no-reference";
      std::string named = TrimView(part.type + " " + part.form).empty()
                              ? std::string("a part")
                              : "the part " + std::string(TrimView(part.type + " " + part.form));
      warning.text = named + " has no reference: not added";
    }
    warnings->push_back(std::move(warning));
  }
  const std::size_t counts[2] = {without_reference, without_package};
  for (int has_reference = 0; has_reference < 2; ++has_reference) {
    if (counts[has_reference] <= kMostShown) continue;
    CheckWarning more;
    more.kind = has_reference ? "no-package" : "no-reference";
    more.report_line = first_unshown[has_reference];
    more.text = std::to_string(counts[has_reference] - kMostShown) +
                (has_reference ? " more parts have no package: not added"
                               : " more parts have no reference: not added");
    warnings->push_back(std::move(more));
  }
}

}  // namespace skelvane
