#include "RunSummary.h"

#include <nlohmann/json.hpp>

#include <string_view>
#include <vector>

#include "conversion/Conversion.h"
#include "conversion/ConversionState.h"
#include "support/AtomicFiles.h"
#include "support/Utf8Text.h"

namespace skelvane {

namespace {

std::string Utf8(std::string_view bytes) { return Cp1252ToUtf8(bytes); }

nlohmann::json Texts(const std::vector<std::string>& texts) {
  nlohmann::json list = nlohmann::json::array();
  for (const std::string& text : texts) list.push_back(Utf8(text));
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
  nlohmann::ordered_json summary;
  summary["report"] = facts.report_from_stdin ? std::string("-") : Utf8(state.InputFileName);
  summary["script"] = facts.script_to_stdout ? std::string("-") : Utf8(state.OutputFileName);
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
  if (state.Board.placed) {
    summary["airwire_length"] = state.Board.airwire_length;
  } else {
    summary["airwire_length"] = nullptr;
  }
  summary["warnings"] = std::move(warnings);
  std::vector<std::string> committed = state.Committed;
  for (std::string& file : committed) {
    if (facts.script_to_stdout && file == state.OutputFileName) file = "-";
  }
  summary["files_committed"] = Texts(committed);
  return summary.dump(2) + "\n";
}

bool WriteSummary(const std::string& path, const ConversionState& state, const RunFacts& facts,
                  std::string* reason) {
  std::string text;
  try {
    text = SummaryText(state, facts);
  } catch (const std::exception& e) {  // only a lack of memory can end up here
    *reason = e.what();
    return false;
  }
  return ReplaceFile(path, text, reason);
}

}  // namespace skelvane
