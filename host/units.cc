// The units table: every unit the system converts, by family, with its size in
// the family's base unit. Factors are exact by definition (international foot
// and pound, US gallon and short ton) unless noted.
#include "host/units.h"

#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "host/text_buffer.h"

namespace {

enum class Family { kVoltage, kLength, kArea, kVolume, kMass, kSpeed, kPressure, kPower, kPercent };

struct UnitEntry {
  const char* name;  // as the system writes it; matched ignoring case
  Family family;
  double inBase;  // base: V, M, M2, M3, KG, M/S, PA, KW, PERCENT
};

constexpr double kFoot = 0.3048;
constexpr double kInch = 0.0254;
constexpr double kYard = 0.9144;
constexpr double kMile = 1609.344;
constexpr double kPound = 0.45359237;
constexpr double kStandardGravity = 9.80665;

constexpr UnitEntry kUnits[] = {
    {"V", Family::kVoltage, 1.0},
    {"KV", Family::kVoltage, 1e3},
    {"MV", Family::kVoltage, 1e6},

    {"MM", Family::kLength, 1e-3},
    {"CM", Family::kLength, 1e-2},
    {"M", Family::kLength, 1.0},
    {"KM", Family::kLength, 1e3},
    {"IN", Family::kLength, kInch},
    {"FT", Family::kLength, kFoot},
    {"YD", Family::kLength, kYard},
    {"MILE", Family::kLength, kMile},

    {"MM2", Family::kArea, 1e-6},
    {"CM2", Family::kArea, 1e-4},
    {"M2", Family::kArea, 1.0},
    {"KM2", Family::kArea, 1e6},
    {"HA", Family::kArea, 1e4},
    {"IN2", Family::kArea, kInch* kInch},
    {"FT2", Family::kArea, kFoot* kFoot},
    {"SF", Family::kArea, kFoot* kFoot},
    {"YD2", Family::kArea, kYard* kYard},
    {"ACRE", Family::kArea, 4046.8564224},  // 43560 square feet
    {"MILE2", Family::kArea, kMile* kMile},

    {"M3", Family::kVolume, 1.0},
    {"L", Family::kVolume, 1e-3},
    {"CM3", Family::kVolume, 1e-6},
    {"IN3", Family::kVolume, kInch* kInch* kInch},
    {"FT3", Family::kVolume, kFoot* kFoot* kFoot},
    {"CF", Family::kVolume, kFoot* kFoot* kFoot},
    {"CY", Family::kVolume, kYard* kYard* kYard},
    {"YD3", Family::kVolume, kYard* kYard* kYard},
    {"GAL", Family::kVolume, 231 * kInch* kInch* kInch},       // US gallon: 231 cubic inches
    {"BBL", Family::kVolume, 42 * 231 * kInch* kInch* kInch},  // oil barrel: 42 US gallons

    {"G", Family::kMass, 1e-3},
    {"KG", Family::kMass, 1.0},
    {"T", Family::kMass, 1e3},  // metric tonne
    {"LB", Family::kMass, kPound},
    {"TON", Family::kMass, 2000 * kPound},  // short ton

    {"M/S", Family::kSpeed, 1.0},
    {"KPH", Family::kSpeed, 1e3 / 3600},
    {"KM/H", Family::kSpeed, 1e3 / 3600},
    {"MPH", Family::kSpeed, kMile / 3600},
    {"FT/S", Family::kSpeed, kFoot},

    {"PA", Family::kPressure, 1.0},
    {"KPA", Family::kPressure, 1e3},
    {"MPA", Family::kPressure, 1e6},
    {"BAR", Family::kPressure, 1e5},
    {"MBAR", Family::kPressure, 1e2},
    {"ATM", Family::kPressure, 101325.0},
    {"PSI", Family::kPressure, kPound* kStandardGravity / (kInch * kInch)},
    {"KG/CM2", Family::kPressure, kStandardGravity / 1e-4},
    {"MMHG", Family::kPressure, 13.5951 * kStandardGravity},  // conventional mmHg (13.5951 g/cm3)

    {"W", Family::kPower, 1e-3},
    {"KW", Family::kPower, 1.0},
    {"MW", Family::kPower, 1e3},
    // Mechanical horsepower: 550 foot-pounds-force per second.
    {"HP", Family::kPower, 550 * kFoot* kPound* kStandardGravity / 1e3},

    {"PERCENT", Family::kPercent, 1.0},
    {"%", Family::kPercent, 1.0},
};

const UnitEntry* FindUnit(std::string_view name) {
  for (const UnitEntry& unit : kUnits) {
    if (name.size() == std::strlen(unit.name) && EqualsNoCase(std::string(name).c_str(), unit.name))
      return &unit;
  }
  return nullptr;
}

std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// Factor that turns a value in `from` into a value in `to`: a unit of the
// table, or a quantity per unit ("EUR/M3", "KG/M3") whose numerators agree in
// family (or, for a currency, are the same text) and whose denominators are
// units of one family. Nothing when they do not convert.
std::optional<double> ConversionFactor(std::string_view from, std::string_view to) {
  from = Trimmed(from);
  to = Trimmed(to);
  if (from.empty() || to.empty()) return std::nullopt;
  const UnitEntry* whole_from = FindUnit(from);
  const UnitEntry* whole_to = FindUnit(to);
  if (whole_from && whole_to) {
    if (whole_from->family != whole_to->family) return std::nullopt;
    return whole_from->inBase / whole_to->inBase;
  }
  const auto from_bar = from.find('/');
  const auto to_bar = to.find('/');
  if (whole_from || whole_to || from_bar == std::string_view::npos ||
      to_bar == std::string_view::npos)
    return std::nullopt;
  const std::string_view from_top = Trimmed(from.substr(0, from_bar));
  const std::string_view to_top = Trimmed(to.substr(0, to_bar));
  const auto per_factor = ConversionFactor(to.substr(to_bar + 1), from.substr(from_bar + 1));
  if (!per_factor) return std::nullopt;
  const UnitEntry* top_from = FindUnit(from_top);
  const UnitEntry* top_to = FindUnit(to_top);
  if (top_from || top_to) {
    const auto top_factor = ConversionFactor(from_top, to_top);
    if (!top_factor) return std::nullopt;
    return *top_factor * *per_factor;
  }
  // A currency (or other count) per unit: only the same currency is kept as it is.
  if (from_top.empty() || !EqualsNoCase(std::string(from_top).c_str(), std::string(to_top).c_str()))
    return std::nullopt;
  return *per_factor;
}

}  // namespace

int units_adjust(const char* from, const char* to, double value, double& result, char* unitsText,
                 const char* /*system*/, const char* /*mode*/, std::size_t unitsTextSize) {
  const auto factor = ConversionFactor(from ? from : "", to ? to : "");
  if (!factor) return 0;
  // to may be the caller's unitsText itself: copy it only after using it.
  const std::string to_units = to;
  result = value * *factor;
  if (unitsText) CopyText(unitsText, unitsTextSize, to_units);
  return 1;
}

namespace zu {
bool UnitsConvertible(const char* from, const char* to) {
  return ConversionFactor(from ? from : "", to ? to : "").has_value();
}
}  // namespace zu
