// Scenarios side by side, as a page and a workbook: every value any of the
// scenarios (dry runs of one project relocated to several plant locations,
// api/scenarios.h) changes, in one table with its value before and one after
// column per scenario. A value a scenario leaves alone is shown there as its
// value before. The page's extra style is pages/assets/scenarios.css.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "pages/changes.h"
#include "pages/workbook.h"

namespace zel_api {

struct Scenario {
  std::string label;  // "NAME (CODE)" of the plant location
  std::vector<Change> changes;
  std::vector<std::pair<std::string, std::string>> factors;  // the report's, as written
  std::string project_factor;         // "1.083 (engineering 62.1 % x 1.120, ...)" or "n/a (why)"
  std::vector<std::string> messages;  // the system's, exact texts
};

struct ScenarioStudy {
  std::string project, scenario;  // the project's names, from the first run's report
  std::string present;            // "NAME (CODE)" of the present plant location
  std::string engineering;        // "NAME (CODE)", or "each scenario's plant location"
  std::vector<Scenario> scenarios;
};

// One value of the table: the same card, set, entry and field in every
// scenario.
struct ScenarioCell {
  std::string after, units_after, relative;  // relative: as the changes file has it
  bool changed = false;                      // this scenario lists the value
};
struct ScenarioRow {
  std::string card, label, kind, set, entry, field, units_before, before;
  std::vector<ScenarioCell> cells;  // one per scenario, in the study's order
  bool differs = false;             // the scenarios do not all leave the same value
  bool numeric = false;             // a kind of number (money, quantity, ...): number cells
};

// The rows of the table in the order the changes first appear.
std::vector<ScenarioRow> ScenarioRows(const ScenarioStudy& study);

// The page: one self-contained HTML file (no script, no network) with the
// facts of each scenario and the table, cells that differ between scenarios
// marked; its data also as the JSON element "scenarios-data" (rows as
// ScenarioRows gives them), "<" written as \u003c.
std::string RenderScenariosPage(const ScenarioStudy& study);

// The workbook: a sheet "Scenarios" with the facts of each, a sheet "Values"
// with the table (a column per scenario's after, units and relative change).
std::vector<WorkbookSheet> ScenariosWorkbook(const ScenarioStudy& study);

}  // namespace zel_api
