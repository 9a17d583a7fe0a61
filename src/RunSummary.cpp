/*
 * Builds the JSON summary of a run from its conversion state and the facts of the batch layer.
 * Report texts pass through Utf8, while file names pass through FileNameText, which keeps a name
 * that is already UTF-8 where the platform's names are. Both routes matter because dump() throws
 * on a string that is not valid UTF-8. The state is only read, so the summary has to be taken once
 * its counts, warnings and committed files are final.
 */
#include "RunSummary.h"

#include <nlohmann/json.hpp>

#include <string_view>
#include <vector>

#include "conversion/Conversion.h"
#include "conversion/ConversionState.h"
#include "support/FileNames.h"
#include "support/Utf8Text.h"

namespace skelvane {

namespace {

std::string Utf8(std::string_view bytes) { return Cp1252ToUtf8(bytes); }

// True when bytes are UTF-8 throughout: every sequence complete, none longer than it must be,
// no surrogate, nothing beyond U+10FFFF.
bool IsUtf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    unsigned char b = static_cast<unsigned char>(bytes[i]);
    // The lead byte gives the length; 0 marks a byte that cannot start a sequence. C0 and C1 are
    // left out because they could only begin overlong forms, F5 and up because they exceed
    // U+10FFFF.
    std::size_t length = b < 0x80 ? 1 : b >= 0xC2 && b < 0xE0 ? 2 : b >= 0xE0 && b < 0xF0 ? 3
                                      : b >= 0xF0 && b < 0xF5 ? 4 : 0;
    if (length == 0 || i + length > bytes.size()) return false;
    // The mask keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. For
    // E2 82 AC, u goes from 2 to 0x82 to 0x20AC.
    char32_t u = length == 1 ? b : b & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      unsigned char c = static_cast<unsigned char>(bytes[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      u = (u << 6) | (c & 0x3F);
    }
    // Two-byte sequences need no test here, as a lead of C2 already gives at least 0x80. E0 80 80
    // decodes to 0 and is refused as overlong.
    if ((length == 3 && (u < 0x800 || (u >= 0xD800 && u < 0xE000))) ||
        (length == 4 && (u < 0x10000 || u > 0x10FFFF))) {
      return false;
    }
    i += length;
  }
  return true;
}

// A file name as text: a name of this platform is UTF-8 (on Windows code page 1252, as texts).
std::string FileNameText(std::string_view name) {
  return FileNamesAreUtf8() && IsUtf8(name) ? std::string(name) : Utf8(name);
}

nlohmann::json Texts(const std::vector<std::string>& texts) {
  nlohmann::json list = nlohmann::json::array();
  for (const std::string& text : texts) list.push_back(Utf8(text));
  return list;
}

nlohmann::json FileNames(const std::vector<std::string>& names) {
  nlohmann::json list = nlohmann::json::array();
  for (const std::string& name : names) list.push_back(FileNameText(name));
  return list;
}

std::string_view ResultName(RunResult result) {
  switch (result) {
    case RunResult::kDone:
      return "done";
    case RunResult::kFailed:
      return "failed";
    case RunResult::kStopped:
      return "stopped";
  }
  return "failed";
}

}  // namespace

std::string SummaryText(const ConversionState& state, const RunFacts& facts) {
  // The ordered type writes the keys in the order they are first assigned below, so moving a
  // statement changes the output.
  nlohmann::ordered_json summary;
  summary["report"] = facts.report_from_stdin ? std::string("-") : FileNameText(state.InputFileName);
  summary["script"] = facts.script_to_stdout ? std::string("-") : FileNameText(state.OutputFileName);
  summary["layout"] = state.Format.wide() ? "wide" : "narrow";
  summary["result"] = ResultName(facts.result);
  summary["exit_status"] = facts.exit_status;
  summary["counts"] = {
      {"parts", state.Counts.parts},
      {"nets", state.Counts.nets},
      {"pin_lines", state.Counts.pin_lines},
      {"libraries", state.Counts.libraries},
      {"questions", facts.questions},
      {"answers_from_sheet", facts.answers_from_sheet},
      {"warnings", state.Warnings.size()},
  };
  nlohmann::ordered_json warnings = nlohmann::ordered_json::array();
  for (const CheckWarning& warning : state.Warnings) {
    nlohmann::ordered_json entry;
    entry["kind"] = warning.kind;
    entry["text"] = Utf8(warning.text);
    entry["references"] = Texts(warning.references);
    entry["nets"] = Texts(warning.nets);
    entry["report_line"] = warning.report_line;
    warnings.push_back(std::move(entry));
  }
  summary["placement"] =
      state.Board.placement == PlacementKind::kConnected ? "connected" : "grid";
  // Null tells a board that was not placed from one whose airwires add up to 0.
  if (state.Board.placed) {
    summary["airwire_length"] = state.Board.airwire_length;
  } else {
    summary["airwire_length"] = nullptr;
  }
  summary["warnings"] = std::move(warnings);
  // Works on a copy, as the state is const. The comparison needs the raw bytes, so it comes before
  // FileNames converts them.
  std::vector<std::string> committed = state.Committed;
  for (std::string& file : committed) {
    if (facts.script_to_stdout && file == state.OutputFileName) file.assign(1, '-');
  }
  summary["files_committed"] = FileNames(committed);
  return summary.dump(2) + "\n";
}

}  // namespace skelvane
