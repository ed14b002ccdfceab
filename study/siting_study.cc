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

namespace zel_study {
namespace {

// Units of measure of the bulk-material prices when the project names none.
constexpr const char* kDefaultUnits = "METRIC";

// Slot names of the relocation database's country data.
constexpr const char* kCurrencySymbolSlot = "TCard_Currency Symbol_";
constexpr const char* kConversionRateSlot = "TCard_GpCurrencyConversionRate_";
constexpr const char* kLevelerSlot = "CurrencyLeveler_";
constexpr const char* kProductivitySlot = "WCard(Productivity)_";
constexpr const char* kFrequencySlot = "GELECCard_GpPowerSupplyFrequency";
constexpr const char* kCraftWagesSlot = "W2Card_CwCraftWageRate";
constexpr const char* kConcreteSlot = "GCIVILCard_GpTypeBConcreteCost_";
constexpr const char* kRebarSlot = "GSTEELCard_GpRebarCost_";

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

// A number text with nothing but blanks after it.
std::optional<double> ParseNumber(const std::string& text) {
  const char* begin = text.c_str();
  char* end = nullptr;
  const double value = std::strtod(begin, &end);
  if (end == begin || !std::isfinite(value)) return std::nullopt;
  while (*end == ' ') ++end;
  if (*end != '\0') return std::nullopt;
  return value;
}

// What the study needs of one location's country data, in its own currency
// unless said otherwise. Empty members were missing or unusable.
struct CountryFigures {
  std::string currency, frequency;
  std::optional<double> rate;          // local units per base-currency unit, > 0
  double leveler = 1;                  // stored amount / leveler = local amount
  std::optional<double> productivity;  // percent of the base location, > 0
  std::optional<double> mean_wage;     // mean of the positive craft wage rates
  std::optional<double> concrete, rebar;
};

std::optional<double> PositiveNumber(const CzuGenericObject& data, const std::string& slot) {
  double value = 0;
  if (!data.GetValue(slot.c_str(), value) || !std::isfinite(value) || !(value > 0)) {
    return std::nullopt;
  }
  return value;
}

// The leading integer of the stored frequency, as the electrical relocator
// writes it; "" when the text does not begin with one.
std::string FrequencyText(const CzuGenericObject& data) {
  char text[kTextSize] = "";
  if (!data.GetValue(kFrequencySlot, text)) return "";
  char* end = nullptr;
  const long hertz = std::strtol(text, &end, 10);
  if (end == text) return "";
  return std::to_string(hertz);
}

std::optional<double> MeanWage(const CzuGenericObject& data) {
  CzuSlot slot;
  if (!data.GetValue(kCraftWagesSlot, slot) || !slot.IsList()) return std::nullopt;
  double sum = 0;
  int count = 0;
  const CStrList wages = slot.List();
  for (const std::string& item : wages.items()) {
    const std::optional<double> wage = ParseNumber(item);
    if (wage && *wage > 0) {
      sum += *wage;
      ++count;
    }
  }
  if (count == 0 || !std::isfinite(sum)) return std::nullopt;
  return sum / count;
}

CountryFigures ReadCountryFigures(CountryDataCache& cache, const std::string& code,
                                  const std::string& base, const std::string& units) {
  CountryFigures figures;
  const CzuGenericObject& data = cache.ForCode(code.c_str());
  if (!data.IsValid()) return figures;

  char text[kTextSize] = "";
  if (data.GetValue((kCurrencySymbolSlot + base).c_str(), text)) {
    figures.currency = CzuString(text).IsBlank() ? "" : text;
  }
  figures.frequency = FrequencyText(data);
  figures.rate = PositiveNumber(data, kConversionRateSlot + base);
  // A leveler of 0 would divide by zero and a negative one would make a price
  // negative: both count as 1, as a missing one does.
  if (const auto leveler = PositiveNumber(data, kLevelerSlot + base)) figures.leveler = *leveler;
  figures.productivity = PositiveNumber(data, kProductivitySlot + base);
  figures.mean_wage = MeanWage(data);
  figures.concrete = PositiveNumber(data, kConcreteSlot + units + "val");
  figures.rebar = PositiveNumber(data, kRebarSlot + units + "val");
  return figures;
}

// Hourly labour cost in the base currency, man-hour multiplier included.
std::optional<double> LabourCost(const CountryFigures& figures) {
  if (!figures.rate || !figures.productivity || !figures.mean_wage) return std::nullopt;
  return figures.mean_wage.value() / figures.leveler / figures.rate.value() *
         (100.0 / figures.productivity.value());
}

std::optional<double> InBaseCurrency(const CountryFigures& figures,
                                     const std::optional<double>& amount) {
  if (!figures.rate || !amount) return std::nullopt;
  return amount.value() / figures.leveler / figures.rate.value();
}

// Why an index of a location could not be computed, one note per missing
// input; whose is "" for the row's own location or "present location " for
// the reference.
void NoteMissingInputs(const CountryFigures& figures, const std::string& whose,
                       const std::string& base, const std::string& units,
                       std::vector<std::string>& notes) {
  if (!figures.rate)
    notes.push_back("No " + whose + "currency conversion rate for country base " + base +
                    ": indices not available");
  if (!figures.productivity)
    notes.push_back("No " + whose + "productivity for country base " + base +
                    ": labour cost index not available");
  if (!figures.mean_wage)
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
std::optional<double> BulkIndex(const CountryFigures& at, const CountryFigures& present) {
  const auto concrete =
      Ratio100(InBaseCurrency(at, at.concrete), InBaseCurrency(present, present.concrete));
  const auto rebar = Ratio100(InBaseCurrency(at, at.rebar), InBaseCurrency(present, present.rebar));
  if (!concrete || !rebar) return std::nullopt;
  return (concrete.value() + rebar.value()) / 2;
}

std::string Trimmed(const char* text) {
  std::string value = text;
  while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back()))) value.pop_back();
  std::size_t first = 0;
  while (first < value.size() && std::isspace(static_cast<unsigned char>(value[first]))) ++first;
  return value.substr(first);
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
  // The present location as the evaluation itself determines it: a standard
  // basis without "Country Symbol" lies at its country base.
  char szSymbol[kTextSize] = "";
  char szBase[kTextSize] = "";
  {
    HostMessageCapture quiet;
    ZEL_DetCountryAndBaseCodes_fromSTD(kStandardBasisStore, &project, szSymbol, szBase);
  }
  SitingStudy result;
  result.project = project.ProjectName();
  result.scenario = project.ScenarioName();
  result.present_code = Trimmed(szSymbol);
  CzuString base(Trimmed(szBase));
  base.MakeUpper();
  result.country_base = base.str();
  if (result.present_code.empty() || result.country_base.empty()) {
    error = "the project's standard basis has no \"Country Base\"";
    return 0;
  }
  result.units = ReadText(standard_basis, "Units of Measure");
  if (result.units.empty()) result.units = kDefaultUnits;
  result.engr_code = engrCode;

  char szDbPath[kTextSize] = "";
  ZEL_RelocDB_GetPath(szDbPath);
  // Each country's data is read once for the whole study.
  CountryDataCache cache(szDbPath);
  const CountryFigures reference =
      ReadCountryFigures(cache, result.present_code, result.country_base, result.units);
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

    const CountryFigures figures =
        ReadCountryFigures(cache, location.code, result.country_base, result.units);
    row.currency = figures.currency;
    row.frequency = figures.frequency;
    row.labour_index = Ratio100(LabourCost(figures), reference_labour);
    row.bulk_index = BulkIndex(figures, reference);
    row.project = EvaluateProjectFactor(cache, mix, result.present_code, result.country_base,
                                        location.code, engrCode);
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
