// Fuzz target: the changes file read back (CSV and JSON lines), as the review
// and the workbook read one a user may have edited.
//
// Properties: a text either reads to changes or fails with a message; changes
// read from any text, written again in the same form, read back to the same
// changes and the same dry-run mark.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "pages/changes.h"

namespace {

using zel_fuzz::Require;

zel_fuzz::Tally read_back{"changes_file_fuzz", "files read, written and read back"};

bool SameChanges(const std::vector<zel_api::Change>& a, const std::vector<zel_api::Change>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const zel_api::Change& x = a[i];
    const zel_api::Change& y = b[i];
    if (x.card != y.card || x.set != y.set || x.entry != y.entry || x.field != y.field ||
        x.before != y.before || x.after != y.after || x.units_before != y.units_before ||
        x.units_after != y.units_after || x.entry_change != y.entry_change) {
      return false;
    }
  }
  return true;
}

void ReadAndWriteAgain(const std::string& text, bool json_lines) {
  std::vector<zel_api::Change> changes;
  std::string error;
  bool dry_run = false;
  if (!zel_api::ParseChanges(text, json_lines, changes, error, &dry_run)) {
    Require(!error.empty());
    return;
  }
  const std::string written = zel_api::FormatChanges(changes, json_lines, dry_run);
  std::vector<zel_api::Change> again;
  bool dry_run_again = !dry_run;
  Require(zel_api::ParseChanges(written, json_lines, again, error, &dry_run_again));
  Require(dry_run_again == dry_run);
  Require(SameChanges(again, changes));
  ++read_back.count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  ReadAndWriteAgain(text, /*json_lines=*/false);
  ReadAndWriteAgain(text, /*json_lines=*/true);
  return 0;
}
