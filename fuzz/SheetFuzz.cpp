// The fuzz input is a resolution sheet. Reading must not fail on any bytes, and a sheet that is
// read gives, written again and read back, the same rows.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "conversion/ResolutionSheet.h"

namespace {

bool SameRows(const std::vector<skelvane::SheetRow>& a, const std::vector<skelvane::SheetRow>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const skelvane::SheetRow& x = a[i];
    const skelvane::SheetRow& y = b[i];
    if (x.kind != y.kind || x.package != y.package || x.type != y.type || x.pin != y.pin ||
        x.references != y.references || x.suggestion != y.suggestion || x.why != y.why ||
        x.answer != y.answer) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<skelvane::SheetRow> rows;
  std::string error;
  if (!skelvane::ReadSheet(skelvane::fuzzing::AsText(data, size), &rows, &error)) {
    if (error.empty()) skelvane::fuzzing::Fail("a sheet refused without a reason");
    return 0;
  }
  std::vector<skelvane::SheetRow> again;
  if (!skelvane::ReadSheet(skelvane::WriteSheet(rows), &again, &error)) {
    skelvane::fuzzing::Fail("a sheet written from rows read cannot be read back");
  }
  if (!SameRows(rows, again)) skelvane::fuzzing::Fail("a sheet written again gives other rows");
  return 0;
}
