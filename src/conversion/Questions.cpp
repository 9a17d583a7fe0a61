/*
 * Builds the context of each question a conversion asks, turns it into a look-up key and a
 * one-line note, and applies the rule that decides which answers it takes. A context comes from
 * LibraryQuestions::For, PinQuestion or ConfirmQuestion, and its kind then steers QuestionKey,
 * ContextNote and TakeAnswer. TakeAnswer is the one path from a typed answer to the stored text,
 * and StoredNote goes through it too, so the note cannot disagree with what is kept. Only
 * LibraryQuestions holds state, filled by its first call.
 */
#include "conversion/Questions.h"

#include <cstdint>

#include "conversion/Catalogue.h"
#include "conversion/LibraryMap.h"
#include "conversion/PartRecord.h"
#include "conversion/PadLists.h"

namespace skelvane {

namespace {

std::string UpperTrim(std::string_view text) { return UpperCase(TrimView(text)).str(); }


}  // namespace

// The leading letter keeps the kinds apart and the tabs keep the fields apart: " sot-23", "bc547
// ", "Base" as a pin question gives P, SOT-23, BC547, BASE joined by tabs. Type and pin are
// ignored for the other two kinds.
std::string QuestionKey(QuestionKind kind, std::string_view package, std::string_view type,
                        std::string_view pin) {
  std::string key;
  switch (kind) {
    case QuestionKind::kLibrary:
      key = "L\t" + UpperTrim(package);
      break;
    case QuestionKind::kPin:
      key = "P\t" + UpperTrim(package) + '\t' + UpperTrim(type) + '\t' + UpperTrim(pin);
      break;
    case QuestionKind::kConfirm:
      key = "C\t" + UpperTrim(package);
      break;
  }
  return key;
}

std::string QuestionKey(const QuestionContext& context) {
  return QuestionKey(context.kind, context.package, context.type, context.pin);
}

const QuestionContext& LibraryQuestions::For(const StringChain& parts, std::int32_t at,
                                             const ShortText& form,
                                             const std::function<bool(const ShortText&)>& known) {
  // The scan runs once per object, so later calls ignore at, parts and known. As questions_ does
  // not grow afterwards, references returned from it stay good as long as the object lives.
  if (!built_) {
    built_ = true;
    // The library is not yet in front of the records.
    for (std::int32_t i = at; i < parts.Count(); ++i) {
      std::string_view record = parts.View(i);
      ShortText f = UpperCase(NewRecordForm(record));
      if (known(f)) continue;
      // The size before the push is the index the new question will have. A form seen before keeps
      // its first place, which gives the record order.
      auto [it, added] = index_.try_emplace(f.str(), questions_.size());
      if (added) {
        QuestionContext q;
        q.package = f.str();
        questions_.push_back(std::move(q));
      }
      questions_[it->second].parts.push_back(
          {std::string(NewRecordReference(record)), std::string(NewRecordType(record))});
    }
    // The numbers wait until the scan is over, because count is not known before.
    std::int32_t count = static_cast<std::int32_t>(questions_.size());
    for (std::int32_t n = 0; n < count; ++n) {
      questions_[static_cast<std::size_t>(n)].number = n + 1;
      questions_[static_cast<std::size_t>(n)].count = count;
    }
  }
  auto it = index_.find(form.str());
  if (it != index_.end()) return questions_[it->second];
  // number and count stay 0 here, so ContextNote leaves out "n of m". The next miss overwrites
  // this context.
  unknown_ = QuestionContext();  // only a pass that asks out of record order comes here
  unknown_.package = form.str();
  return unknown_;
}

// Pad names depend on the layout alone, lists also on the field: wide with "A4,B4,A" allows both,
// wide with an empty field only names, and kAuto neither.
QuestionContext PinQuestion(ReportLayout layout, std::string_view type, std::string_view form,
                            std::string_view pin_name, std::string_view reference,
                            std::string_view pin_field) {
  QuestionContext q;
  q.kind = QuestionKind::kPin;
  q.package = std::string(form);
  q.type = std::string(type);
  q.pin = std::string(pin_name);
  q.parts.push_back({UpperCase(TrimView(reference)).str(), std::string(type)});
  q.pin_field = std::string(pin_field);
  q.pad_names = layout == ReportLayout::kWide;
  q.pad_lists = q.pad_names && IsCutPadList(pin_field);
  return q;
}

// Only a library question is fitted to width; the other two kinds return before it is used.
std::string ContextNote(const QuestionContext& context, std::size_t width) {
  switch (context.kind) {
    case QuestionKind::kPin:
      return context.pin_field.empty() ? std::string() : "pin field " + context.pin_field;
    case QuestionKind::kConfirm:
      return NotInCatalogueNote(context.library);
    case QuestionKind::kLibrary:
      break;
  }
  std::string note;
  if (context.count > 0) {
    note = std::to_string(context.number) + " of " + std::to_string(context.count);
  }
  const std::vector<QuestionPart>& parts = context.parts;
  if (parts.size() > 1) note += (note.empty() ? "" : ", ") + UsedByNote(parts.size());
  // The suggestion ends the line, so the parts get what room it leaves.
  std::string advice;
  if (!context.suggestion.empty()) {
    advice = "; suggested " + context.suggestion;
    if (!context.why.empty()) advice += " (" + context.why + ")";
  } else if (!context.why.empty()) {
    advice = "; " + context.why;
  }
  // Clamped at 0, since the unsigned difference would wrap to a huge width when the suggestion is
  // the longer one.
  width = width > advice.size() ? width - advice.size() : 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    std::string part = parts[i].reference;
    if (!parts[i].value.empty()) part += " (" + parts[i].value + ")";
    std::string joint = i == 0 ? (note.empty() ? "" : ": ") : ", ";
    // Room is kept for the tail that says how many parts did not fit.
    std::size_t left = parts.size() - i - 1;
    std::string tail = left == 0 ? "" : " and " + std::to_string(left) + " more";
    std::string after_this = note + joint + part;
    // The first part goes in even when it is too long, so the line can then exceed width.
    if (after_this.size() + tail.size() > width && i > 0) {
      // This count includes the part that did not fit. It is the same tail for which room was kept
      // when the previous part was added.
      note += " and " + std::to_string(parts.size() - i) + " more";
      return note + advice;
    }
    note = std::move(after_this);
  }
  return note + advice;
}

QuestionContext ConfirmQuestion(std::string_view package, std::string_view library) {
  QuestionContext q;
  q.kind = QuestionKind::kConfirm;
  q.package = std::string(package);
  q.library = std::string(library);
  return q;
}

bool ConfirmedReply(std::string_view reply) {
  ShortText t = UpperCase(TrimView(reply));
  return t.view() == "Y" || t.view() == "YES";
}

std::string UsedByNote(std::size_t parts) {
  return "used by " + std::to_string(parts) + (parts == 1 ? " part" : " parts");
}

bool AcceptLibraryAnswer(std::string_view answer, std::string* reason) {
  std::string why;
  if (answer.empty()) {
    why = "no library given";
  } else {
    for (char c : answer) {
      // Where char is signed, a byte such as 0xB5 would be negative and be refused as a control
      // character without this cast.
      auto b = static_cast<unsigned char>(c);
      if (b < 0x20 || b == 0x7F) {
        why = "the library holds a control character";
        break;
      }
    }
  }
  if (why.empty()) return true;
  if (reason != nullptr) *reason = why;
  return false;
}

bool AcceptPinAnswer(std::string_view answer, bool pad_names, bool pad_lists, ShortText* number,
                     std::string* reason) {
  std::int32_t n = 0;
  // Integers are tried first and on the untrimmed answer, so "007" is stored as 7 and a blank
  // after the digits is not forgiven here.
  if (ParseIntegerField(answer, &n)) {
    *number = IntToStr(n);
    return true;
  }
  std::string_view t = TrimView(answer);
  // A pad name needs a letter, so a number too large for the integer field does not slip through
  // as a pad.
  if (pad_names && IsPadName(t)) {
    *number = UpperCase(t);
    return true;
  }
  if (pad_lists && IsListOfPads(t)) {
    ShortText list;
    EachPad(t, [&list](std::string_view pad) {
      std::int32_t value = 0;
      if (!list.empty()) list += ',';
      // Each pad follows the rule for a single answer, so "1,007,33" becomes "1,7,33".
      list += ParseIntegerField(pad, &value) ? IntToStr(value) : UpperCase(pad);
    });
    *number = list;
    return true;
  }
  if (reason != nullptr) {
    *reason = pad_lists   ? "not a whole number, a pad name or a list of pads"
              : pad_names ? "not a whole number or a pad name"
                          : "not a whole number";
  }
  return false;
}

// On a refusal *stored is left as it was, so callers must look at the result first.
bool TakeAnswer(const QuestionContext& context, std::string_view answer, bool long_names,
                ShortText* stored, std::string* reason) {
  switch (context.kind) {
    case QuestionKind::kLibrary:
      if (!AcceptLibraryAnswer(answer, reason)) return false;
      *stored = StoredLibraryName(answer, long_names);
      return true;
    case QuestionKind::kPin:
      return AcceptPinAnswer(answer, context.pad_names, context.pad_lists, stored, reason);
    case QuestionKind::kConfirm:
      // Every reply is taken: one that does not confirm asks for the library again.
      *stored = UpperCase(TrimView(answer));
      return true;
  }
  return false;
}

ShortText StoredLibraryName(std::string_view answer, bool long_names) {
  ShortText name = UpperCase(TrimView(answer));
  // Trimming comes before the cut, so leading blanks use up no columns; the cut itself can leave a
  // blank at the end.
  return ShortText(name.view().substr(0, long_names ? kLongLibraryWidth : kMapLibraryWidth));
}

std::string StoredNote(const QuestionContext& context, std::string_view answer, bool long_names) {
  ShortText stored;
  if (!TakeAnswer(context, answer, long_names, &stored)) return std::string();
  // Compared in upper case and trimmed, so "ttl" gives no note while "007" for a pin gives "kept
  // as 7".
  if (stored.view() == UpperTrim(answer)) return std::string();
  return "kept as " + stored.str();
}

}  // namespace skelvane
