// The warnings of the connectivity check: how they are gathered (at most a few of each kind one
// by one, then one that counts the rest; a warning's text is made only when it is given) and
// the sentence of each kind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace skelvane {

// One thing the user should look at before trusting the board the script builds.
struct CheckWarning {
  std::string kind;  // a short fixed word: "short", "duplicate-reference", ...
  std::string text;  // one sentence that names the references, pins and nets concerned
  std::vector<std::string> references;
  std::vector<std::string> nets;
  std::int32_t report_line = 0;  // where it was seen in the report; 0 when nowhere
};

// The order in which the warnings of one report line stand: the order in which the check looks
// at them, parts first, the pins of each net after its name.
enum class CheckPhase : std::uint8_t {
  kParts,
  kNameless,
  kMissingNet,
  kExtraNet,
  kNet,      // a net against the net meant: its name, its pin count, its pins
  kNetName,  // a signal command not closed, names that stand twice or differ in case
  kSinglePin,
  kUnknownReference,
  kShort,
  kScriptLine,
};

// Gathers the warnings: of each kind the first kMostOfAKind one by one, in the order of their
// report lines (of one line in the order of their phases, then as they came), then one for each
// kind that had more.
class CheckWarnings {
 public:
  static constexpr std::size_t kMostOfAKind = 25;

  // A warning of kind, seen at report line (0: nowhere). make() gives its text and names; it is
  // called only when the warning is given, not counted among those left out.
  template <typename Make>
  void Add(CheckPhase phase, std::string_view kind, std::int32_t line, Make&& make) {
    Kind& k = KindOf(kind, phase);
    if (k.given == kMostOfAKind) {
      if (k.left_out++ == 0) k.first_left_out = line;
      return;
    }
    ++k.given;
    CheckWarning warning = make();
    warning.kind = std::string(kind);
    warning.report_line = line;
    list_.push_back({std::move(warning), phase, list_.size()});
  }

  // Warnings given after Mark may be taken back: Save, called before each of them, keeps the
  // state of the first call; Restore goes back to it.
  void Mark() { saved_ = false; }
  void Save();
  void Restore();

  // The warnings in the order of their report lines (those seen nowhere last), then one for each
  // kind that had more.
  std::vector<CheckWarning> Take();

 private:
  struct Given {
    CheckWarning warning;
    CheckPhase phase;
    std::size_t order;
  };
  struct Kind {
    std::string name;
    CheckPhase phase;  // of its first warning
    std::size_t given = 0;
    std::size_t left_out = 0;
    std::int32_t first_left_out = 0;
  };
  Kind& KindOf(std::string_view name, CheckPhase phase);

  std::vector<Given> list_;
  std::vector<Kind> kinds_;
  bool saved_ = false;
  std::size_t saved_size_ = 0;
  std::vector<Kind> saved_kinds_;
};

// The sentences, one function for each kind of warning (some kinds have two). Each fills the
// text and the names of a warning; the kind and the report line are the caller's.
namespace sentence {

CheckWarning MissingPart(std::string_view reference);
CheckWarning NoValue(std::string_view reference);
CheckWarning ChangedPart(std::string_view reference, std::string_view form, std::string_view value,
                         std::string_view meant_form, std::string_view meant_value);
CheckWarning ChangedLibrary(std::string_view reference, std::string_view library,
                            std::string_view meant_library);
CheckWarning ExtraPart(std::string_view reference, std::int32_t script_line);
CheckWarning DuplicateReference(std::string_view reference);
CheckWarning CaseReference(std::string_view first, std::string_view reference);
CheckWarning EmptyPackage(std::string_view reference);
CheckWarning EmptyLibrary(std::string_view reference, std::string_view form);

CheckWarning NamelessNet(std::size_t pins);
CheckWarning MissingNet(std::string_view name);
CheckWarning ExtraNet(std::string_view name, std::int32_t script_line);
CheckWarning RenamedNet(std::string_view meant, std::string_view written);
CheckWarning ChangedNet(std::string_view name, std::size_t meant_pins, std::size_t written_pins);
CheckWarning ChangedPin(std::string_view net, std::string_view reference, std::string_view number,
                        std::string_view written_reference, std::string_view written_number);
CheckWarning PinBelowOne(std::string_view net, std::string_view pin_name,
                         std::string_view reference, std::string_view number);
CheckWarning UnclosedSignal(std::string_view name, std::int32_t script_line);
CheckWarning CaseNet(std::string_view first, std::string_view name);
CheckWarning CutToOneName(std::string_view a, std::string_view b, std::string_view written);
CheckWarning CutByReportLines(std::string_view written, std::int32_t first_line,
                              std::int32_t line);
CheckWarning DuplicateNet(std::string_view name, std::int32_t first_line);
CheckWarning SinglePinNets(std::size_t count, std::vector<std::string> names);
CheckWarning UnknownReference(std::string_view reference, std::string_view number,
                              std::string_view net, std::size_t pins, std::string_view has);
// A warning that gathers many nets names this many of them; a short names more.
inline constexpr std::size_t kNetsNamed = 5;
inline constexpr std::size_t kShortNetsNamed = 20;
// nets: the first kShortNetsNamed of the count nets the pin stands in.
CheckWarning Short(std::string_view reference, std::string_view number,
                   std::vector<std::string> nets, std::size_t count);
CheckWarning ScriptLine(std::int32_t script_line);

}  // namespace sentence

}  // namespace skelvane
