/*
 * Turns the study's CSV text and a list of facts into two sheets. The facts fill the summary; one
 * pass over the CSV then takes the first record that is not blank as the heading and makes typed
 * cells of the later ones. Both sheets grow in locals and are moved out at the end, so a CSV fault
 * leaves the caller's sheets as they were.
 */
#include "pages/study_workbook.h"

#include <algorithm>
#include <array>

#include "host/csv_text.h"

namespace zel_api {
namespace {

// Columns that hold identifiers written with digits: never numbers.
constexpr std::array<std::string_view, 1> kTextColumns = {"code"};

bool IsTextColumn(const std::string& name) {
  return std::find(kTextColumns.begin(), kTextColumns.end(), name) != kTextColumns.end();
}

}  // namespace

bool StudyWorkbook(const std::string& study_csv,
                   const std::vector<std::pair<std::string, std::string>>& facts,
                   std::vector<WorkbookSheet>& sheets, std::string& error) {
  WorkbookSheet summary{"Summary", {"Item", "Value"}, {}};
  for (const auto& [item, value] : facts) summary.rows.push_back({TextCell(item), TextCell(value)});
  WorkbookSheet study{"Siting study", {}, {}};
  zu::CsvReader reader(study_csv);
  std::vector<std::string> cells;
  bool heading = true;
  while (!reader.AtEnd()) {
    if (!reader.Next(cells)) {
      error = "the study's CSV, line " + std::to_string(reader.fault_line()) + ": " +
              zu::CsvFaultText(reader.fault());
      return false;
    }
    if (cells.size() == 1 && cells.front().empty()) continue;
    if (heading) {
      study.heading = cells;
      heading = false;
      continue;
    }
    std::vector<WorkbookCell> row;
    for (std::size_t c = 0; c < cells.size(); ++c) {
      // A cell beyond the heading's width has no column name, so its content decides its type.
      const bool text = c < study.heading.size() && IsTextColumn(study.heading[c]);
      row.push_back(text ? TextCell(cells[c]) : NumberOrTextCell(cells[c]));
    }
    study.rows.push_back(std::move(row));
  }
  // Added after the loop, when the heading and blank lines have been left out of the count.
  summary.rows.push_back({TextCell("Locations"), NumberCell(double(study.rows.size()))});
  sheets = {std::move(summary), std::move(study)};
  return true;
}

}  // namespace zel_api
