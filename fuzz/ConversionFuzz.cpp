// A whole conversion run on the fuzz input as the report: the component pass, the library map,
// the placements, the wire pass and the pin definitions. Every prompt is answered, so every run
// must end with "Done." and write a script that no field can break.
#include <cstddef>
#include <cstdint>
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
// parser also meets the other layout's lines.
const char* const kLayouts[] = {"", "Narrow", "Wide"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& dir = ScratchDir();
  std::string layout = size == 0 ? "" : kLayouts[data[0] % 3];
  WriteBytes(dir + "SKELVANE.INI",
             "[Settings]\r\nDestPath=" + dir +
                 "\r\nRotation=R0\r\nPosIncX=10\r\nPosIncY=-10\r\n"
                 "PosMaxX=30\r\nReportLayout=" +
                 layout +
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
    Fail("a run with every prompt answered did not end with Done.");
  }
  skelvane::fuzzing::CheckScript(ReadBytes(dir + "BOARD.SCR"), "#T ");
  skelvane::DoneConversionState(state);
  return 0;
}
