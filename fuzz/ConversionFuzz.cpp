// A whole conversion run on the fuzz input as the report: the component pass, the library map,
// the placements, the wire pass and the pin definitions. Every prompt is answered, so every run
// must end with "Done." and write a script that no field can break. The connectivity check is
// the oracle of the writer and its reader: with every prompt answered, a warning that the script
// differs from what the run meant to write can only come from one of them.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "FuzzSupport.h"
#include "conversion/Conversion.h"
#include "conversion/ConversionState.h"
#include "conversion/HomeFiles.h"

namespace {

using skelvane::fuzzing::AsText;
using skelvane::fuzzing::Fail;
using skelvane::fuzzing::ReadBytes;
using skelvane::fuzzing::ScratchDir;
using skelvane::fuzzing::WriteBytes;

// The report layout setting: the first byte of the input picks Auto, Narrow or Wide, so that each
// parser also meets the other layout's lines, and whether LongNames is on.
const char* const kLayouts[] = {"", "Narrow", "Wide"};

// The kinds of warning that say the script read back is not what the run meant to write. A net
// renamed only by the cut of its name to the script's line is the writer's rule, not a mismatch.
bool Mismatch(const skelvane::CheckWarning& warning) {
  static const char* const kKinds[] = {"changed-part", "missing-part", "extra-part",
                                       "changed-pin",  "changed-net",  "extra-net",
                                       "missing-net",  "script-line"};
  for (const char* kind : kKinds) {
    if (warning.kind == kind) return true;
  }
  return warning.kind == "renamed-net" &&
         warning.text.find("its name is cut to fit") == std::string::npos;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& dir = ScratchDir();
  std::string layout = size == 0 ? "" : kLayouts[data[0] % 3];
  std::string long_names = size == 0 || (data[0] / 3) % 2 == 0 ? "0" : "1";
  WriteBytes(dir + "SKELVANE.INI",
             "[Settings]\r\nDestPath=" + dir +
                 "\r\nRotation=R0\r\nPosIncX=10\r\nPosIncY=-10\r\n"
                 "PosMaxX=30\r\nReportLayout=" +
                 layout + "\r\nLongNames=" + long_names +
                 "\r\n"
                 "[Header0]\r\nL0=#T GRID %n\r\n[Footer0]\r\nL0=#T WINDOW\r\n"
                 "[Header1]\r\nL0=#T RATSNEST\r\n[Footer1]\r\nL0=#T WRITE %N%%\r\n");
  WriteBytes(dir + "board.net", AsText(data, size));

  WriteBytes(dir + "SKELVANE.ldf", "DIP14               TTL\r\n0805                RESC\r\n");
  WriteBytes(dir + "SKELVANE.pdf", "74LS74~DIP14                            CLK             3\r\n");
  skelvane::ConversionState state;
  skelvane::InitConversionStateFor(state, dir + "skelvane", "");
  state.InputFileName = dir + "board.net";
  skelvane::fuzzing::AnsweringServices services;
  if (skelvane::RunConversion(state, services) != skelvane::RunResult::kDone) {
    // Bytes without either section marker are refused before anything is written.
    for (const std::string& problem : services.problems) {
      if (problem.rfind("not a wire-list report", 0) == 0) {
        skelvane::DoneConversionState(state);
        return 0;
      }
    }
    Fail("a run with every prompt answered did not end with Done.");
  }
  skelvane::fuzzing::CheckScript(ReadBytes(state.OutputFileName), "#T ");
  for (const skelvane::CheckWarning& warning : state.Warnings) {
    if (Mismatch(warning)) {
      std::fprintf(stderr, "%s: %s\n", warning.kind.c_str(), warning.text.c_str());
      Fail("the script read back differs from what the run meant to write");
    }
  }
  skelvane::DoneConversionState(state);
  return 0;
}
