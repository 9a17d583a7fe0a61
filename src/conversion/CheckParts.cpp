// The placements are compared in step with the records while they are read: a script that
// places what was meant, in its order, keeps nothing of its own. From the first difference on
// the written parts are kept, and at the end each part meant takes the first written part of
// its reference not yet taken, preferring one with its package and value; a cursor in each list
// of candidates keeps that linear, however many parts share a reference.

#include "conversion/CheckParts.h"

#include <algorithm>

#include "conversion/PartRecord.h"
#include "support/ShortText.h"
#include "support/StringChain.h"
#include "support/TextIndex.h"

namespace skelvane {

namespace {

// The written parts of one key, in the order written, and the first that may not be taken yet.
struct Candidates {
  std::vector<std::uint32_t> parts;
  std::size_t next = 0;
};

// The first part of the candidates not yet taken, or -1.
std::int64_t FirstFree(Candidates* c, const std::vector<std::int32_t>& matched) {
  while (c->next < c->parts.size() && matched[c->parts[c->next]] >= 0) ++c->next;
  return c->next < c->parts.size() ? static_cast<std::int64_t>(c->parts[c->next]) : -1;
}

std::string Joined(std::string_view a, std::string_view b, std::string_view c) {
  std::string key;
  key.reserve(a.size() + b.size() + c.size() + 2);
  key.append(a).append(1, '\0').append(b).append(1, '\0').append(c);
  return key;
}

}  // namespace

int CompareFolded(std::string_view a, std::string_view b) {
  a = a.substr(0, kMaxTextLength);
  b = b.substr(0, kMaxTextLength);
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(UpCaseChar(a[i]));
    unsigned char y = static_cast<unsigned char>(UpCaseChar(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

std::uint32_t FoldedHash(std::string_view text) {
  char upper[kMaxTextLength];
  std::size_t size = std::min(text.size(), kMaxTextLength);
  for (std::size_t i = 0; i < size; ++i) upper[i] = UpCaseChar(text[i]);
  return static_cast<std::uint32_t>(HashBytes(upper, size) >> 32);
}

void SortByFoldedHash(std::vector<FoldedEntry>* entries) {
  std::vector<FoldedEntry>& e = *entries;
  // Below a few thousand entries the counts of the digits would cost more than the sort.
  if (e.size() < 4096) {
    std::sort(e.begin(), e.end(), [](const FoldedEntry& a, const FoldedEntry& b) {
      return a.hash != b.hash ? a.hash < b.hash : a.id < b.id;
    });
    return;
  }
  constexpr unsigned kBits = 11;
  constexpr std::size_t kDigits = std::size_t{1} << kBits;
  std::vector<FoldedEntry> other(e.size());
  std::vector<std::size_t> start(kDigits);
  for (unsigned shift = 0; shift < 32; shift += kBits) {
    std::fill(start.begin(), start.end(), 0);
    for (const FoldedEntry& entry : e) ++start[(entry.hash >> shift) & (kDigits - 1)];
    std::size_t sum = 0;
    for (std::size_t& s : start) {
      std::size_t count = s;
      s = sum;
      sum += count;
    }
    for (const FoldedEntry& entry : e) {
      other[start[(entry.hash >> shift) & (kDigits - 1)]++] = entry;
    }
    e.swap(other);
  }
}

PartsCheck::PartsCheck(IntendedScript* intended, const StringChain& records,
                       CheckWarnings* warnings)
    : intended_(intended),
      records_(records),
      warnings_(warnings),
      meant_count_(intended->PartCount()) {
  // Parts before any Use line, or after one without a library, have the empty library, which
  // is not counted.
  libraries_.Add("");
  library_counted_.assign(1, true);
}

std::string_view PartsCheck::Record(std::size_t part) const {
  return records_.View(intended_->RecordOf(part));
}

PartsCheck::Fields PartsCheck::Meant(std::size_t part) const {
  // The reference as placed stands beside the record: only the package and the library are
  // read from the record.
  std::string_view record = Record(part);
  return {RecordLibrary(record), RecordForm(record),
          intended_->PartReference(static_cast<std::uint32_t>(part))};
}


void PartsCheck::Command(const ScriptCommand& command) {
  using Kind = ScriptCommand::Kind;
  switch (command.kind) {
    case Kind::kUse:
      library_.assign(command.first);
      library_id_ = libraries_.Add(command.first);
      if (library_id_ >= library_counted_.size()) library_counted_.resize(library_id_ + 1, false);
      break;
    case Kind::kAdd: {
      Close();
      std::size_t k = static_cast<std::size_t>(written_count_);
      current_.has_value = false;
      current_.line = command.line;
      // A part placed as meant is only compared: its texts are copied once it differs.
      in_step_ = false;
      if (as_meant_ && k < meant_count_) {
        Fields meant = Meant(k);
        in_step_ = meant.reference == command.second && meant.form == command.first &&
                   meant.library == library_;
        if (in_step_ && (meant.form.empty() || meant.library.empty())) empty_fields_.push_back(k);
      }
      if (!in_step_) {
        current_.library = library_;
        current_.form.assign(command.first);
        current_.reference.assign(command.second);
        current_.value.clear();
      }
      open_ = true;
      if (!library_counted_[library_id_]) {
        library_counted_[library_id_] = true;
        ++libraries_counted_;
      }
      break;
    }
    case Kind::kValue:
      current_.has_value = true;
      if (in_step_ &&
          RecordType(Record(static_cast<std::size_t>(written_count_))) == command.second) {
        break;
      }
      CopyMeantIntoCurrent();
      current_.value.assign(command.second);
      break;
    case Kind::kSignal:
    case Kind::kPin:
    case Kind::kEnd:
    case Kind::kUnread:
      break;
  }
}

void PartsCheck::CopyMeantIntoCurrent() {
  if (!in_step_) return;
  in_step_ = false;
  Fields meant = Meant(static_cast<std::size_t>(written_count_));
  current_.library.assign(meant.library);
  current_.form.assign(meant.form);
  current_.reference.assign(meant.reference);
  current_.value.clear();
}

void PartsCheck::Close() {
  if (!open_) return;
  open_ = false;
  if (in_step_ && current_.has_value) {  // placed as meant, with the value meant
    ++written_count_;
    return;
  }
  CopyMeantIntoCurrent();
  std::size_t k = static_cast<std::size_t>(written_count_++);
  if (as_meant_) KeepWritten(k);
  written_.push_back(current_);
}

void PartsCheck::KeepWritten(std::size_t in_step) {
  as_meant_ = false;
  for (std::size_t i = written_.size(); i < in_step && i < meant_count_; ++i) {
    Fields meant = Meant(i);
    std::string value(RecordType(Record(i)));
    written_.push_back({std::string(meant.library), std::string(meant.form),
                        std::string(meant.reference), std::move(value), true, 0});
  }
}

void PartsCheck::Finish() {
  Close();
  if (as_meant_ && static_cast<std::size_t>(written_count_) != meant_count_) {
    KeepWritten(static_cast<std::size_t>(written_count_));
  }
  if (as_meant_) {
    auto reference = [this](std::size_t i, bool* first) {
      *first = intended_->FirstOfReference(i);
      return intended_->PartReference(static_cast<std::uint32_t>(i));
    };
    // Every part was placed as meant, so the parts without a package or a library were told
    // while they were compared: the records of the others are not read again.
    Hazards(meant_count_, reference, [this](std::size_t i) {
      bool empty = std::binary_search(empty_fields_.begin(), empty_fields_.end(), i);
      Fields f = empty ? Meant(i)
                       : Fields{{}, {}, intended_->PartReference(static_cast<std::uint32_t>(i))};
      return PartFacts{f,    intended_->PartLine(i), intended_->FirstOfReference(i), true, 0,
                       empty && f.form.empty(), empty && f.library.empty()};
    });
    return;
  }
  for (std::uint32_t j = 0; j < written_.size(); ++j) {
    first_written_.try_emplace(written_[j].reference, j);
  }
  Match();
  auto reference = [this](std::size_t j, bool* first) {
    std::string_view text = written_[j].reference;
    *first = first_written_.at(text) == j;
    return text;
  };
  Hazards(written_.size(), reference, [this](std::size_t j) {
    const WrittenPart& w = written_[j];
    std::int32_t meant = matched_[j];
    return PartFacts{{w.library, w.form, w.reference},
                     meant < 0 ? 0 : intended_->PartLine(static_cast<std::size_t>(meant)),
                     first_written_.at(w.reference) == j,
                     meant >= 0,
                     w.line,
                     w.form.empty(),
                     w.library.empty()};
  });
}

void PartsCheck::Match() {
  matched_.assign(written_.size(), -1);
  std::unordered_map<std::string, Candidates> exact;
  std::unordered_map<std::string_view, Candidates> by_reference;
  for (std::uint32_t j = 0; j < written_.size(); ++j) {
    const WrittenPart& w = written_[j];
    by_reference[w.reference].parts.push_back(j);
    if (w.has_value) exact[Joined(w.reference, w.form, w.value)].parts.push_back(j);
  }
  std::vector<std::size_t> in_report_order(meant_count_);
  for (std::size_t i = 0; i < meant_count_; ++i) in_report_order[i] = i;
  std::stable_sort(in_report_order.begin(), in_report_order.end(),
                   [this](std::size_t a, std::size_t b) {
                     return intended_->PartLine(a) < intended_->PartLine(b);
                   });
  for (std::size_t i : in_report_order) {
    Fields meant = Meant(i);
    std::string_view value = RecordType(Record(i));
    std::int32_t line = intended_->PartLine(i);
    std::int64_t taken = -1;
    auto same = exact.find(Joined(meant.reference, meant.form, value));
    if (same != exact.end()) taken = FirstFree(&same->second, matched_);
    if (taken < 0) {
      auto any = by_reference.find(meant.reference);
      if (any != by_reference.end()) taken = FirstFree(&any->second, matched_);
    }
    if (taken < 0) {
      warnings_->Add(CheckPhase::kParts, "missing-part", line,
                     [&] { return sentence::MissingPart(meant.reference); });
      continue;
    }
    matched_[static_cast<std::size_t>(taken)] = static_cast<std::int32_t>(i);
    const WrittenPart& w = written_[static_cast<std::size_t>(taken)];
    if (!w.has_value) {
      warnings_->Add(CheckPhase::kParts, "changed-part", line,
                     [&] { return sentence::NoValue(meant.reference); });
    } else if (w.form != meant.form || w.value != value) {
      warnings_->Add(CheckPhase::kParts, "changed-part", line, [&] {
        return sentence::ChangedPart(meant.reference, w.form, w.value, meant.form, value);
      });
    } else if (w.library != meant.library) {
      warnings_->Add(CheckPhase::kParts, "changed-part", line, [&] {
        return sentence::ChangedLibrary(meant.reference, w.library, meant.library);
      });
    }
  }
}

bool PartsCheck::CompareFoldedParts(std::uint32_t a, std::uint32_t b) const {
  int c = CompareFolded(ReferenceText(a), ReferenceText(b));
  return c != 0 ? c < 0 : a < b;
}

template <typename Reference, typename Get>
void PartsCheck::Hazards(std::size_t count, Reference reference_of, Get get) {
  first_of_reference_.assign(count, false);
  // Of the parts that are the first of their reference, those whose folded texts may be equal,
  // in the order of their folded texts: the first of a group is the one the others differ from
  // only in case.
  std::vector<FoldedEntry> shared = SharedFoldedEntries(
      count,
      [&](std::uint32_t i, std::uint32_t* hash) {
        bool first = false;
        std::string_view reference = reference_of(i, &first);
        if (!first) return false;
        first_of_reference_[i] = true;
        *hash = FoldedHash(reference);
        return true;
      },
      [this](std::uint32_t a, std::uint32_t b) { return CompareFoldedParts(a, b); });
  // The first part of each group of references that differ only in case, by part.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> twins;
  for (std::size_t g = 0; g < shared.size();) {
    std::size_t h = g + 1;
    while (h < shared.size() && shared[h].hash == shared[g].hash &&
           CompareFolded(ReferenceText(shared[g].id), ReferenceText(shared[h].id)) == 0) {
      twins.emplace_back(shared[h++].id, shared[g].id);
    }
    g = h;
  }
  std::vector<FoldedEntry>().swap(shared);
  std::sort(twins.begin(), twins.end());
  std::size_t next_twin = 0;
  for (std::size_t i = 0; i < count; ++i) {
    auto part = get(i);
    std::string_view reference = part.fields.reference;
    if (!part.matched) {
      warnings_->Add(CheckPhase::kParts, "extra-part", 0,
                     [&] { return sentence::ExtraPart(reference, part.script_line); });
    }
    if (!part.first) {
      warnings_->Add(CheckPhase::kParts, "duplicate-reference", part.line,
                     [&] { return sentence::DuplicateReference(reference); });
    } else if (next_twin < twins.size() && twins[next_twin].first == i) {
      std::string_view first = ReferenceText(twins[next_twin++].second);
      warnings_->Add(CheckPhase::kParts, "case-reference", part.line,
                     [&] { return sentence::CaseReference(first, reference); });
    }
    if (part.no_form) {
      warnings_->Add(CheckPhase::kParts, "empty-package", part.line,
                     [&] { return sentence::EmptyPackage(reference); });
    }
    if (part.no_library) {
      warnings_->Add(CheckPhase::kParts, "empty-library", part.line,
                     [&] { return sentence::EmptyLibrary(reference, part.fields.form); });
    }
  }
}

std::uint32_t PartsCheck::ReferenceId(std::string_view reference) {
  if (as_meant_) return intended_->ReferenceOf(reference);
  auto first = first_written_.find(reference);
  if (first != first_written_.end()) return first->second;
  return PartCount() + unlisted_.Add(reference);
}

std::string_view PartsCheck::ReferenceText(std::uint32_t id) const {
  if (as_meant_) return MeantReference(id);
  return id < PartCount() ? std::string_view(written_[id].reference)
                          : unlisted_.Get(id - PartCount());
}

std::uint32_t PartsCheck::ReferenceCount() const {
  return as_meant_ ? intended_->ReferenceCount() : PartCount() + unlisted_.Count();
}

std::string_view PartsCheck::CaseTwin(std::string_view reference) {
  if (!by_folded_made_) {
    by_folded_made_ = true;
    for (std::uint32_t i = 0; i < first_of_reference_.size(); ++i) {
      if (first_of_reference_[i]) by_folded_.push_back({FoldedHash(ReferenceText(i)), i});
    }
    SortFoldedEntries(&by_folded_,
                      [this](std::uint32_t a, std::uint32_t b) { return CompareFoldedParts(a, b); });
  }
  FoldedEntry key{FoldedHash(reference), 0};
  auto first = std::lower_bound(by_folded_.begin(), by_folded_.end(), key,
                                [this, reference](const FoldedEntry& e, const FoldedEntry& k) {
                                  if (e.hash != k.hash) return e.hash < k.hash;
                                  return CompareFolded(ReferenceText(e.id), reference) < 0;
                                });
  if (first == by_folded_.end() || first->hash != key.hash ||
      CompareFolded(ReferenceText(first->id), reference) != 0) {
    return {};
  }
  return ReferenceText(first->id);
}

}  // namespace skelvane
