#include "study/siting_study.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "host/czu_config.h"
#include "host/czu_object.h"
#include "host/host_message_capture.h"
#include "host/quandex.h"
#include "host/system_constants.h"
#include "host/text_buffer.h"
#include "relocdb/country_data_cache.h"
#include "relocdb/relocdb.h"
#include "relocdb/wire_size_units.h"
#include "scaling/multipliers.h"
#include "study/location_figures.h"

namespace zel_study {
namespace {

// Units of measure of the bulk-material prices when the project names none.
constexpr const char* kDefaultUnits = "METRIC";

// Said by the evaluation for the present location itself; the row's present
// mark says the same, so it is no warning.
constexpr const char* kNotWarnings[] = {
    "Relocation Type =1. From and To locations are the same. No relocation needed. MM and MHM "
    "Values set to 1.0.",
};

bool IsWarning(const std::string& message) {
  for (const char* text : kNotWarnings) {
    if (message == text) return false;
  }
  return true;
}

// Hourly labour cost in the base currency, man-hour multiplier included.
std::optional<double> LabourCost(const LocationFigures& figures) {
  if (!figures.rate || !figures.productivity || !figures.craft_wage) return std::nullopt;
  return figures.InBase(figures.craft_wage).value() * (100.0 / figures.productivity.value());
}

// Why an index of a location could not be computed, one note per missing
// input; whose is "" for the row's own location or "present location " for
// the reference.
void NoteMissingInputs(const LocationFigures& figures, const std::string& whose,
                       const std::string& base, const std::string& units,
                       std::vector<std::string>& notes) {
  if (!figures.rate)
    notes.push_back("No " + whose + "currency conversion rate for country base " + base +
                    ": indices not available");
  if (!figures.productivity)
    notes.push_back("No " + whose + "productivity for country base " + base +
                    ": labour cost index not available");
  if (!figures.craft_wage)
    notes.push_back("No " + whose + "craft wage rates: labour cost index not available");
  if (!figures.concrete)
    notes.push_back("No " + whose + "type B concrete cost (" + units +
                    "): civil bulk-material index not available");
  if (!figures.rebar)
    notes.push_back("No " + whose + "rebar cost (" + units +
                    "): civil bulk-material index not available");
}

std::optional<double> Ratio100(const std::optional<double>& value,
                               const std::optional<double>& reference) {
  if (!value || !reference) return std::nullopt;
  const double ratio = 100.0 * (value.value() / reference.value());  // 100 for equal figures
  // Extreme database amounts can overflow; an index that is no number would
  // also break the sort order.
  if (!std::isfinite(ratio)) return std::nullopt;
  return ratio;
}

// Mean of the concrete and rebar price relatives, times 100.
std::optional<double> BulkIndex(const LocationFigures& at, const LocationFigures& present) {
  const auto concrete = Ratio100(at.InBase(at.concrete), present.InBase(present.concrete));
  const auto rebar = Ratio100(at.InBase(at.rebar), present.InBase(present.rebar));
  if (!concrete || !rebar) return std::nullopt;
  return (concrete.value() + rebar.value()) / 2;
}

std::string ReadText(const CzuGenericObject& record, const char* field) {
  char text[kTextSize] = "";
  if (!record.GetValue(field, text)) return "";
  return Trimmed(text);
}

// The outputs of one evaluation; an output that the call did not write stays
// empty.
struct Evaluation {
  std::optional<double> money, manhours, productivity, engr_rate;
};

Evaluation Evaluate(CountryDataCache& cache, CzuProject& project, const std::string& plant,
                    const std::string& engr, bool present) {
  // A NaN that no arithmetic of the evaluation produces marks what it left.
  const double unset = std::nan("0x5e7");
  double outputs[5] = {unset, unset, unset, unset, unset};
  const int result =
      EvaluateMoneyManhrsMultipliers(cache, &outputs[0], &outputs[1], &outputs[2], &outputs[3],
                                     &outputs[4], &project, plant.c_str(), engr.c_str());
  Evaluation evaluation;
  if (result != 1) return evaluation;
  const auto take = [](double value) -> std::optional<double> {
    if (std::isnan(value)) return std::nullopt;
    return value;
  };
  evaluation.money = take(outputs[1]);
  evaluation.engr_rate = take(outputs[2]);
  evaluation.manhours = take(outputs[3]);
  evaluation.productivity = take(outputs[4]);
  // Staying put leaves the productivity alone, by definition.
  if (present && !evaluation.productivity) evaluation.productivity = 1.0;
  return evaluation;
}

}  // namespace

int ListSitingLocations(std::vector<SitingLocation>& locations) {
  // A database that cannot be opened is answered by the result, not by boxes.
  HostMessageCapture quiet;
  std::vector<std::pair<std::string, std::string>> codes;
  if (!ZEL_RelocDB_GetLocationCodes(codes)) return 0;
  std::vector<SitingLocation> listed;
  for (auto& [name, code] : codes) {
    if (EqualsNoCase(name.c_str(), kRetainSentinel)) continue;
    listed.push_back({std::move(name), std::move(code)});
  }
  locations = std::move(listed);
  return 1;
}

int RunSitingStudy(CzuProject& project, const std::vector<SitingLocation>& locations,
                   const std::string& engrCode, SitingStudy& study, std::string& error) {
  if (!project.IsValid()) {
    error = "no project";
    return 0;
  }
  CzuProjectConfig standard_basis(project.UserInstance(), kStandardBasisRecord, kStandardBasisStore,
                                  nullptr, project.ProjectName(), project.ScenarioName(), 0,
                                  nullptr);
  if (!standard_basis.IsValid()) {
    error = "the project has no standard-basis record";
    return 0;
  }
  const ProjectPlace place = ReadProjectPlace(project);
  SitingStudy result;
  result.project = project.ProjectName();
  result.scenario = project.ScenarioName();
  result.present_code = place.present_code;
  result.country_base = place.country_base;
  if (!place.known()) {
    error = "the project's standard basis has no \"Country Base\"";
    return 0;
  }
  result.units = ReadText(standard_basis, "Units of Measure");
  if (result.units.empty()) result.units = kDefaultUnits;
  result.engr_code = engrCode;

  // Each country's data is read once for the whole study.
  StudyCountryData data(result.country_base, result.units);
  CountryDataCache& cache = data.cache();
  LocationFiguresReader& figures_of = data.figures();
  const LocationFigures& reference = figures_of.ForCode(result.present_code);
  const std::optional<double> reference_labour = LabourCost(reference);

  const std::vector<FactorPart> mix = ReadProjectMix(project);
  if (!HoldsCost(mix)) result.project_note = kNoProjectCost;

  HostMessageCapture capture;
  for (const SitingLocation& location : locations) {
    SitingRow row;
    row.name = location.name;
    row.code = location.code;
    row.present = EqualsNoCase(location.code.c_str(), result.present_code.c_str());
    row.wire_sizes = IsWireGaugeLocation(location.code.c_str()) ? "AWG" : "mm2";

    const Evaluation evaluation = Evaluate(
        cache, project, location.code, engrCode.empty() ? location.code : engrCode, row.present);
    row.money_multiplier = evaluation.money;
    row.manhour_multiplier = evaluation.manhours;
    row.productivity_multiplier = evaluation.productivity;
    row.engr_exchange_rate = evaluation.engr_rate;
    for (std::string& message : capture.Take()) {
      if (IsWarning(message)) row.warnings.push_back(std::move(message));
    }

    const LocationFigures& figures = figures_of.ForCode(location.code);
    row.currency = figures.currency;
    row.frequency = figures.frequency;
    row.labour_index = Ratio100(LabourCost(figures), reference_labour);
    row.bulk_index = BulkIndex(figures, reference);
    row.project =
        EvaluateProjectFactor(figures_of, mix, result.present_code, location.code, engrCode);
    // A project without costs is said once for the study, not on every row.
    if (!row.project.factor && HoldsCost(mix)) {
      row.warnings.push_back("No project factor: " + row.project.note);
    }
    NoteMissingInputs(figures, "", result.country_base, result.units, row.warnings);
    NoteMissingInputs(reference, "present location ", result.country_base, result.units,
                      row.warnings);
    result.rows.push_back(std::move(row));
  }
  study = std::move(result);
  return 1;
}

namespace {

struct SortColumnName {
  SortColumn column;
  const char* name;
};
// The names the command line takes, in the table's column order.
constexpr SortColumnName kSortColumns[] = {
    {SortColumn::kName, "name"},          {SortColumn::kCode, "code"},
    {SortColumn::kCurrency, "currency"},  {SortColumn::kFrequency, "frequency"},
    {SortColumn::kWireSizes, "wire"},     {SortColumn::kMoney, "money"},
    {SortColumn::kManhours, "manhours"},  {SortColumn::kProductivity, "productivity"},
    {SortColumn::kEngrRate, "engr-rate"}, {SortColumn::kLabour, "labour"},
    {SortColumn::kBulk, "bulk"},          {SortColumn::kProject, "project"},
};

// The row's value in a numeric column; empty for none.
std::optional<double> NumberOf(const SitingRow& row, SortColumn column) {
  switch (column) {
    case SortColumn::kCode:
      return ParseNumber(row.code);
    case SortColumn::kFrequency:
      return ParseNumber(row.frequency);
    case SortColumn::kMoney:
      return row.money_multiplier;
    case SortColumn::kManhours:
      return row.manhour_multiplier;
    case SortColumn::kProductivity:
      return row.productivity_multiplier;
    case SortColumn::kEngrRate:
      return row.engr_exchange_rate;
    case SortColumn::kLabour:
      return row.labour_index;
    case SortColumn::kBulk:
      return row.bulk_index;
    case SortColumn::kProject:
      return row.project.factor;
    default:
      return std::nullopt;
  }
}

bool IsTextColumn(SortColumn column) {
  return column == SortColumn::kName || column == SortColumn::kCurrency ||
         column == SortColumn::kWireSizes;
}

// The row's value in a text column (IsTextColumn); "" counts as none.
const std::string& TextOf(const SitingRow& row, SortColumn column) {
  switch (column) {
    case SortColumn::kCurrency:
      return row.currency;
    case SortColumn::kWireSizes:
      return row.wire_sizes;
    default:
      return row.name;
  }
}

}  // namespace

bool ParseSortColumn(const std::string& name, SortColumn& column) {
  for (const SortColumnName& entry : kSortColumns) {
    if (EqualsNoCase(name.c_str(), entry.name)) {
      column = entry.column;
      return true;
    }
  }
  return false;
}

std::vector<std::string> SortColumnNames() {
  std::vector<std::string> names;
  for (const SortColumnName& entry : kSortColumns) names.emplace_back(entry.name);
  return names;
}

void SortRows(std::vector<SitingRow>& rows, SortColumn column) {
  std::stable_sort(rows.begin(), rows.end(),
                   [](const SitingRow& a, const SitingRow& b) { return a.name < b.name; });
  if (IsTextColumn(column)) {
    std::stable_sort(rows.begin(), rows.end(), [column](const SitingRow& a, const SitingRow& b) {
      const std::string& x = TextOf(a, column);
      const std::string& y = TextOf(b, column);
      if (x.empty() != y.empty()) return y.empty();
      return x < y;
    });
    return;
  }
  std::stable_sort(rows.begin(), rows.end(), [column](const SitingRow& a, const SitingRow& b) {
    const std::optional<double> x = NumberOf(a, column);
    const std::optional<double> y = NumberOf(b, column);
    if (x.has_value() != y.has_value()) return x.has_value();
    return x && *x < *y;
  });
}

}  // namespace zel_study
