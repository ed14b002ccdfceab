// Siting study: the money and man-hour multipliers of a project at every
// location of the relocation database, side by side, with two indices that
// compare each location with the project's present location.
//
// The study reads only: it evaluates ZEL_Evaluate_MoneyManhrsMultipliers once
// per location and reads the relocation database, and changes nothing in the
// project or the database. The messages that an evaluation gives are collected
// into that location's row, not shown. docs/siting-study.md defines every
// column and both indices.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/czu_project.h"
#include "study/project_factor.h"

namespace zel_study {

struct SitingRow {
  std::string name;        // location name, as the database lists it
  std::string code;        // ZEL code
  std::string currency;    // "TCard_Currency Symbol_" + base; "" when missing
  std::string frequency;   // supply frequency in Hz ("50", "60"); "" when missing
  std::string wire_sizes;  // "AWG" at a wire-gauge location, else "mm2"
  bool present = false;    // the project's present plant location
  // Outputs of the evaluation; empty when the evaluation did not give them.
  std::optional<double> money_multiplier;
  std::optional<double> manhour_multiplier;
  std::optional<double> productivity_multiplier;
  std::optional<double> engr_exchange_rate;  // plant per engineering currency unit
  // 100 at the present location; empty when an input is missing (see warnings).
  std::optional<double> labour_index;
  std::optional<double> bulk_index;
  // What this location does to the project's own cost (study/project_factor.h);
  // its factor is empty when the project or the database lacks the inputs.
  ProjectFactor project;
  // The evaluation's messages for this location, then the study's own notes on
  // indices that could not be computed.
  std::vector<std::string> warnings;
};

struct SitingStudy {
  std::string project, scenario;
  std::string present_code;     // "Country Symbol" (the country base when none)
  std::string country_base;     // the project's "Country Base", upper case
  std::string units;            // units of measure of the bulk-material prices
  std::string engr_code;        // engineering location; "" = each plant location
  std::string project_note;     // why no row has a project factor; "" when rows can
  std::vector<SitingRow> rows;  // in the database's order until sorted
};

struct SitingLocation {
  std::string name, code;
};
// Every location of the relocation database's location list in its order,
// the retain sentinel excepted, with its ZEL code. Returns 1, or 0 when the
// database cannot be opened (locations left empty).
int ListSitingLocations(std::vector<SitingLocation>& locations);

// Runs the study over locations for project, which must be the host's current
// project. engrCode is the ZEL code of the engineering location, or "" for
// the plant location of each row. Returns 1 with study filled; 0 with error
// set and study unchanged when the project is not valid or has no
// standard-basis record or no "Country Base".
int RunSitingStudy(CzuProject& project, const std::vector<SitingLocation>& locations,
                   const std::string& engrCode, SitingStudy& study, std::string& error);

// The columns that rows sort by, by the names the command line uses.
enum class SortColumn {
  kName,
  kCode,
  kCurrency,
  kFrequency,
  kWireSizes,
  kMoney,
  kManhours,
  kProductivity,
  kEngrRate,
  kLabour,
  kBulk,
  kProject
};
// The column named name; false when there is none.
bool ParseSortColumn(const std::string& name, SortColumn& column);
// The column names, in table order, for help texts.
std::vector<std::string> SortColumnNames();
// Sorts rows ascending by column; rows without a value go last, ties keep
// name order.
void SortRows(std::vector<SitingRow>& rows, SortColumn column);

}  // namespace zel_study
