/*
 * Turns the slots of a location's country-data object into checked figures, and finds out where a
 * project lies. A reader is fixed to one country base and one set of bulk-price units, because
 * both become part of the slot names it looks up. Each code goes through the reader's map first,
 * then through the shared country data cache, and the result, including "not found", is kept.
 * Numbers that are missing, not finite or not above 0 become empty optionals here, so later
 * divisions need no checks of their own. Facts about the place itself are read separately, without
 * a base and without being kept.
 */
#include "study/location_figures.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "host/czu_object.h"
#include "host/czu_project.h"
#include "host/czu_slot.h"
#include "host/czu_string.h"
#include "host/host_message_capture.h"
#include "host/missing_value.h"
#include "host/system_constants.h"
#include "host/text_buffer.h"
#include "relocdb/country_data_cache.h"
#include "relocdb/relocdb.h"
#include "relocdb/relocdb_check.h"

namespace zel_study {
namespace {

// Slot names of the relocation database's country data; those ending in "_"
// are followed by the country base.
constexpr const char* kCurrencySymbolSlot = "TCard_Currency Symbol_";
constexpr const char* kConversionRateSlot = "TCard_GpCurrencyConversionRate_";
constexpr const char* kLevelerSlot = "CurrencyLeveler_";
constexpr const char* kProductivitySlot = "WCard(Productivity)_";
constexpr const char* kFrequencySlot = "GELECCard_GpPowerSupplyFrequency";
// No trailing underscore: the wage lists are stored once per location, in its own currency, and
// serve whatever country base is in use.
constexpr const char* kCraftWagesSlot = "W2Card_CwCraftWageRate";
constexpr const char* kEngineeringWagesSlot = "EN DCard_EnEngineeringDisciplineWageRate";
// Followed by the units of measure and "val".
constexpr const char* kConcreteSlot = "GCIVILCard_GpTypeBConcreteCost_";
constexpr const char* kRebarSlot = "GSTEELCard_GpRebarCost_";
// Parallel to the values list below: entry i here names entry i there. Only the values depend on
// the country base.
constexpr const char* kIndexNamesSlot = "X4 LOCCard_IxLocationDescription";
constexpr const char* kIndexValuesSlot = "X4 LOCCard_IxConstructionLocationIndex_";
constexpr const char* kEquipmentIndexName = "Equipment";
// What the place itself is, whatever the country base.
constexpr const char* kCountryNameSlot = "CountryName";
constexpr const char* kOwnCurrencySymbolSlot = "TCard_Currency Symbol";
constexpr const char* kOwnCurrencyNameSlot = "TCard_Currency Name";

// The results serve as divisors (rate, leveler, productivity) or as prices, so 0, negative,
// infinite and NaN values all count as missing.
std::optional<double> Positive(const CzuGenericObject& data, const std::string& slot) {
  double value = 0;
  if (!data.GetValue(slot.c_str(), value) || !std::isfinite(value) || !(value > 0)) {
    return std::nullopt;
  }
  return value;
}

// A missing slot and a slot that is not a list both give an empty vector, so callers simply loop
// zero times.
std::vector<std::string> ListOf(const CzuGenericObject& data, const char* slot) {
  CzuSlot value;
  if (!data.GetValue(slot, value) || !value.IsList()) return {};
  return value.List().items();
}

// Mean of the positive numbers of a list slot.
std::optional<double> MeanOfList(const CzuGenericObject& data, const char* slot) {
  double sum = 0;
  int count = 0;
  for (const std::string& item : ListOf(data, slot)) {
    const std::optional<double> number = ParseNumber(item);
    // Entries of 0 and entries that are no number are left out of the count as well as the sum:
    // "40", "0", "60" gives 100 / 2 = 50, not 33.3.
    if (number && *number > 0) {
      sum += *number;
      ++count;
    }
  }
  if (count == 0 || !std::isfinite(sum)) return std::nullopt;
  return sum / count;
}

std::string FrequencyText(const CzuGenericObject& data) {
  char text[kTextSize] = "";
  if (!data.GetValue(kFrequencySlot, text)) return "";
  return LeadingHertz(text);
}

// A text slot without its surrounding blanks; "" when missing or a missing value.
std::string BlankTrimmedText(const CzuGenericObject& data, const char* slot) {
  char text[kTextSize] = "";
  if (!data.GetValue(slot, text) || IsMissingValue(text)) return "";
  const std::string value = text;
  const std::size_t first = value.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return value.substr(first, value.find_last_not_of(' ') - first + 1);
}

std::string RelocationDatabasePath() {
  char path[kTextSize] = "";
  ZEL_RelocDB_GetPath(path);
  return path;
}

// The comparison with 1 is exact, and the first match in the order of CountryBases() wins. ""
// means that no base has a rate of 1.
std::string OwnCountryBase(const CzuGenericObject& data) {
  for (const char* base : zel_relocdb::CountryBases()) {
    double rate = 0;
    if (data.GetValue((kConversionRateSlot + std::string(base)).c_str(), rate) && rate == 1)
      return base;
  }
  return "";
}

std::optional<double> EquipmentIndex(const CzuGenericObject& data, const std::string& base) {
  const std::vector<std::string> names = ListOf(data, kIndexNamesSlot);
  const std::vector<std::string> values = ListOf(data, (kIndexValuesSlot + base).c_str());
  // The lists may differ in length; a name without a value at the same position is never reached.
  for (std::size_t i = 0; i < names.size() && i < values.size(); ++i) {
    if (!EqualsNoCase(names[i].c_str(), kEquipmentIndexName)) continue;
    const std::optional<double> index = ParseNumber(values[i]);
    if (index && *index > 0) return index;
    // The first entry of that name decides: when its value is unusable the search stops instead of
    // trying a later duplicate.
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

std::optional<double> ParseNumber(const std::string& text) {
  const char* begin = text.c_str();
  char* end = nullptr;
  const double value = std::strtod(begin, &end);
  // strtod leaves end at begin when it finds no number, which tells "abc" from a real 0. An
  // overflowing number comes back infinite and is rejected too.
  if (end == begin || !std::isfinite(value)) return std::nullopt;
  while (*end == ' ') ++end;
  // Anything but blanks after the number rejects the whole text: "12.5  " gives 12.5, "12.5 USD"
  // gives nothing.
  if (*end != '\0') return std::nullopt;
  return value;
}

std::string Trimmed(const char* text) {
  std::string value = text;
  while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back()))) value.pop_back();
  std::size_t first = 0;
  while (first < value.size() && std::isspace(static_cast<unsigned char>(value[first]))) ++first;
  return value.substr(first);
}

std::string LeadingHertz(const std::string& stored) {
  char* end = nullptr;
  const long hertz = std::strtol(stored.c_str(), &end, 10);
  // Printing the parsed value again normalizes the text: "060" and "60.0 Hz" both become "60", so
  // frequencies can be compared as strings.
  return end == stored.c_str() ? "" : std::to_string(hertz);
}

ProjectPlace ReadProjectPlace(CzuProject& project) {
  char szSymbol[kTextSize] = "";
  char szBase[kTextSize] = "";
  {
    // Scoped to this block, so the capture ends as soon as the codes have been determined.
    HostMessageCapture quiet;
    ZEL_DetCountryAndBaseCodes_fromSTD(kStandardBasisStore, &project, szSymbol, szBase);
  }
  CzuString base(Trimmed(szBase).c_str());
  // The base is appended to slot names, so its case must be settled here. The location code needs
  // no such step, as LocationFiguresReader ignores case in its own keys.
  base.MakeUpper();
  return {Trimmed(szSymbol), base.str()};
}

// figures_ keeps a reference to *cache_, so cache_ must stay declared before figures_: it is then
// built first and destroyed last.
StudyCountryData::StudyCountryData(std::string base, std::string units)
    : cache_(std::make_unique<CountryDataCache>(RelocationDatabasePath())),
      figures_(*cache_, std::move(base), std::move(units)) {}

PlaceFacts ReadPlaceFacts(CountryDataCache& cache, const std::string& code) {
  PlaceFacts facts;
  const CzuGenericObject& data = cache.ForCode(code.c_str());
  if (!data.IsValid()) return facts;
  facts.found = true;
  facts.country = BlankTrimmedText(data, kCountryNameSlot);
  facts.currency_symbol = BlankTrimmedText(data, kOwnCurrencySymbolSlot);
  facts.currency_name = BlankTrimmedText(data, kOwnCurrencyNameSlot);
  // The frequency passes through BlankTrimmedText first, so a stored missing value yields ""
  // before any digits are looked for.
  facts.frequency = LeadingHertz(BlankTrimmedText(data, kFrequencySlot));
  facts.country_base = OwnCountryBase(data);
  return facts;
}

std::optional<double> LocationFigures::InBase(const std::optional<double>& amount) const {
  if (!rate || !amount) return std::nullopt;
  // Example: 5000 local units with leveler 100 and rate 2 give 5000 / 100 / 2 = 25 in the base
  // currency. Neither divisor can be 0, as Read takes both through Positive or keeps the leveler's
  // default of 1.
  return *amount / leveler / *rate;
}

LocationFiguresReader::LocationFiguresReader(CountryDataCache& cache, std::string base,
                                             std::string units)
    : cache_(cache), base_(std::move(base)), units_(std::move(units)) {}

// The returned reference stays valid as long as the reader, since inserting into a std::map moves
// no existing entry. Callers may therefore hold the figures of several locations at once.
const LocationFigures& LocationFiguresReader::ForCode(const std::string& code) {
  CzuString key(code.c_str());
  key.MakeUpper();
  auto found = read_.find(key.str());
  // Codes without country data are stored as well, with found false, so asking again does not
  // repeat the lookup.
  if (found == read_.end()) found = read_.emplace(key.str(), Read(code)).first;
  return found->second;
}

// Fills each figure independently: one unusable slot leaves its own member empty and the others
// intact. Only a location without valid country data returns early, with every member at its
// default.
LocationFigures LocationFiguresReader::Read(const std::string& code) {
  LocationFigures figures;
  const CzuGenericObject& data = cache_.ForCode(code.c_str());
  if (!data.IsValid()) return figures;
  figures.found = true;
  char text[kTextSize] = "";
  if (data.GetValue((kCurrencySymbolSlot + base_).c_str(), text)) {
    figures.currency = CzuString(text).IsBlank() ? "" : text;
  }
  figures.frequency = FrequencyText(data);
  figures.rate = Positive(data, kConversionRateSlot + base_);
  // A leveler of 0 would divide by zero and a negative one would make a price
  // negative: both count as 1, as a missing one does.
  if (const auto leveler = Positive(data, kLevelerSlot + base_)) figures.leveler = *leveler;
  figures.productivity = Positive(data, kProductivitySlot + base_);
  figures.craft_wage = MeanOfList(data, kCraftWagesSlot);
  figures.engineering_wage = MeanOfList(data, kEngineeringWagesSlot);
  figures.concrete = Positive(data, kConcreteSlot + units_ + "val");
  figures.rebar = Positive(data, kRebarSlot + units_ + "val");
  figures.equipment_index = EquipmentIndex(data, base_);
  return figures;
}

}  // namespace zel_study
