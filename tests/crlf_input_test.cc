// Text input written with CRLF line ends (an editor or a spreadsheet on
// Windows) reads exactly as the same text with LF line ends: the interchange
// JSON, location tables, and changes files in CSV and JSON lines.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "pages/changes.h"
#include "relocdb/location_table.h"
#include "support/reliability_support.h"
#include "support/test_support.h"

namespace {

using zel_test::RunResult;
using zel_test::RunZel;

std::string WithLineEnds(const std::string& text, const std::string& end) {
  std::string result;
  for (const char c : text) {
    if (c == '\r') continue;
    if (c == '\n') {
      result += end;
    } else {
      result += c;
    }
  }
  return result;
}

// What a reader made of a text, as one comparable text; "" when it refused.
using Reader = std::function<std::string(const std::string& text)>;

std::string ReadChanges(const std::string& text, bool json_lines) {
  std::vector<zel_api::Change> changes;
  std::string error;
  bool dry_run = false;
  if (!zel_api::ParseChanges(text, json_lines, changes, error, &dry_run)) return "";
  std::string seen = dry_run ? "dry\n" : "";
  for (const zel_api::Change& change : changes) {
    for (const std::string* cell :
         {&change.card, &change.set, &change.entry, &change.field, &change.before, &change.after,
          &change.units_before, &change.units_after})
      seen += "[" + *cell + "]";
    seen += std::to_string(static_cast<int>(change.entry_change)) + "\n";
  }
  return seen;
}

std::string ReadTable(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::vector<int> lines;
  std::string error;
  if (!zel_relocdb::ReadCsv(text, rows, lines, error)) return "";
  std::string seen;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    seen += std::to_string(lines[i]) + ":";
    for (const std::string& cell : rows[i]) seen += "[" + cell + "]";
    seen += "\n";
  }
  return seen;
}

// The project as the tool exports it after importing text into a fresh folder.
std::string ImportedProject(const std::string& text) {
  zel_test::TempDir dir;
  const RunResult imported = RunZel({"project", "import", dir / "p", "-"}, text);
  if (imported.status != 0) return "";
  return zel_test::ExportOf(dir / "p");
}

std::vector<zel_api::Change> SampleChanges() {
  return {{"Project", "", "", "Currency Symbol", "USD", "EUR", "", ""},
          {"Areas", "Area 1", "Pump, 2", "Cost", "1.5", "=2+3", "USD", "EUR"},
          {"Units", "", "", "Say \"hi\"", "", "x", "", ""}};
}

struct Case {
  const char* name;
  std::string text;
  Reader read;
};

TEST(CrlfInputTest, CrlfLineEndsReadAsLf) {
  const std::vector<Case> cases = {
      {"changes CSV", zel_api::FormatChanges(SampleChanges(), false),
       [](const std::string& t) { return ReadChanges(t, false); }},
      {"changes CSV of a dry run", zel_api::FormatChanges(SampleChanges(), false, true),
       [](const std::string& t) { return ReadChanges(t, false); }},
      {"changes JSON lines", zel_api::FormatChanges(SampleChanges(), true, true),
       [](const std::string& t) { return ReadChanges(t, true); }},
      {"location table",
       zel_relocdb::WriteCsv({{"Code", "Name", "Rate"}, {"US", "=cmd", "1.5"}, {"DE", "a,b", ""}}),
       ReadTable},
      {"project interchange JSON", zel_test::ReadFile(zel_test::kSampleProject), ImportedProject},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string lf = c.read(WithLineEnds(c.text, "\n"));
    const std::string crlf = c.read(WithLineEnds(c.text, "\r\n"));
    ASSERT_FALSE(lf.empty()) << "the LF text was not read";
    EXPECT_EQ(crlf, lf);
  }
}

}  // namespace
