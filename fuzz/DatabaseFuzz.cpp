// The library map and pin definitions readers: the fuzz input is both SKELVANE.ldf and
// SKELVANE.pdf, read by a small fixed report that asks about forms and pins. A second run must
// find every answer the first one learned, whatever else the files held.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "conversion/Conversion.h"
#include "conversion/ConversionState.h"
#include "conversion/HomeFiles.h"

namespace {

using skelvane::fuzzing::AnsweringServices;
using skelvane::fuzzing::AsText;
using skelvane::fuzzing::Fail;
using skelvane::fuzzing::ReadBytes;
using skelvane::fuzzing::ScratchDir;
using skelvane::fuzzing::WriteBytes;

// Forms in either case, a pin given by number, named pins in either case, a reference that is in
// no component and one that is in two.
constexpr const char kReport[] =
    "<<< COMPONENT LIST >>>\r\n"
    "74LS74                        U1        DIP14\r\n"
    "74LS00                        U2        dip14\r\n"
    "10K                           R1        0805\r\n"
    "LM358                         U3        SO8\r\n"
    "LM358                         U3        SO-8\r\n"
    "<<< WIRE LIST >>>\r\n"
    "[00001] CLK\r\n"
    "        U1                      CLK             Input\r\n"
    "        U2                      A               Input\r\n"
    "        R1              1       A               Passive\r\n"
    "[00002] OUT\r\n"
    "        U3                      OUT             Output\r\n"
    "        U3                      out             Output\r\n"
    "        X9                      Q               Passive\r\n";

std::vector<std::string> Convert(const std::string& dir) {
  skelvane::ConversionState state;
  skelvane::InitConversionStateFor(state, dir + "skelvane", "");
  state.InputFileName = dir + "board.net";
  AnsweringServices services;
  if (skelvane::RunConversion(state, services) != skelvane::RunResult::kDone) {
    Fail("a run with every prompt answered did not end with Done.");
  }
  skelvane::fuzzing::CheckScript(ReadBytes(dir + "BOARD.SCR"), "#T ");
  skelvane::DoneConversionState(state);
  return services.prompts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& dir = ScratchDir();
  WriteBytes(dir + "SKELVANE.INI", "[Settings]\r\nDestPath=" + dir + "\r\nRotation=R0\r\n");
  WriteBytes(dir + "board.net", kReport);
  WriteBytes(dir + "SKELVANE.ldf", AsText(data, size));
  WriteBytes(dir + "SKELVANE.pdf", AsText(data, size));

  std::vector<std::string> first = Convert(dir);
  std::vector<std::string> second = Convert(dir);
  for (const std::string& prompt : second) {
    if (std::find(first.begin(), first.end(), prompt) != first.end()) {
      Fail("an answer learned in one run was asked again in the next");
    }
  }
  return 0;
}
