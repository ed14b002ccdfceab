/*
 * Computes a project's location factor in two steps: sum the project's own amounts into three
 * parts, then weigh each part's price ratio between the new and the present location. The amounts
 * come from the project's standard-basis store, the prices from the relocation database through
 * LocationFiguresReader. A mix is a plain vector whose positions stand for the parts, so whoever
 * builds or reads one must keep the order of kParts. When a factor cannot be formed, the result
 * carries a note instead, which DescribeProjectFactor prints.
 */
#include "study/project_factor.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

#include "host/czu_config.h"
#include "host/czu_object.h"
#include "host/host_message_capture.h"
#include "host/system_constants.h"
#include "host/text_buffer.h"
#include "relocdb/country_data_cache.h"
#include "relocdb/relocdb.h"
#include "scaling/scaling_tables.h"
#include "study/location_figures.h"

namespace zel_study {
namespace {

// The numeric values are used as indexes into a mix (CostOf), so the enumerators must stay in the
// same order as the rows of kParts. Reordering only one of them would book costs under the wrong
// part.
enum class Part { kEngineering, kSiteIndirects, kEquipment };

// The parts in the order they are shown.
constexpr struct {
  Part part;
  const char* name;
} kParts[] = {
    {Part::kEngineering, "engineering"},
    {Part::kSiteIndirects, "site indirects"},
    {Part::kEquipment, "equipment"},
};

// An amount of the project (a money field of a record or of every item of a
// set) and the part it belongs to. Rates per unit (per hour, per month, per
// I/O count, per weight) are no amounts and are left out; so are contingencies,
// which are a share of the rest, and taxes, royalties and freight, which follow
// other rules than the location's prices.
struct AmountField {
  int typeCode;
  // true: the field is summed over every item of the set typeCode; false: it is read once from the
  // single record typeCode.
  bool itemSet;
  const char* field;
  Part part;
};
// A new amount needs only a row here; ReadProjectMix walks the table. Engineering labour is absent
// because it needs a product of two fields or a fallback, which ReadProjectMix handles after the
// table.
constexpr AmountField kAmountFields[] = {
    {kStandardBasisRecord, false, "Engineering Fee - Cost", Part::kEngineering},
    {kEnpCardType, true, "EnPayrollBurdenCost", Part::kEngineering},
    {kEnpCardType, true, "EnExpensesCost", Part::kEngineering},
    {kEnpCardType, true, "EnIndirectsCost", Part::kEngineering},
    {kStandardBasisRecord, false, "Construction Overhead - Cost", Part::kSiteIndirects},
    {kStandardBasisRecord, false, "Field Supervision - Cost", Part::kSiteIndirects},
    {kCdCardType, true, "CsIndirectsItemized", Part::kSiteIndirects},
    {kCdCardType, true, "CsIndirectsLumpSum", Part::kSiteIndirects},
    {kCdCardType, true, "CsCateringAccommodationsCost", Part::kSiteIndirects},
    {kCdCardType, true, "CsFringeBenefitsCost", Part::kSiteIndirects},
    {kCdCardType, true, "CsBurdensCost", Part::kSiteIndirects},
    {kCdCardType, true, "CsTravelCost", Part::kSiteIndirects},
    {kCdCardType, true, "CsConsumableSmallToolsCost", Part::kSiteIndirects},
    {kCdCardType, true, "CsScaffoldingCost", Part::kSiteIndirects},
    {kCdCardType, true, "CsFieldServicesCost", Part::kSiteIndirects},
    {kCdCardType, true, "CsTempConstructionUtilitiesCost", Part::kSiteIndirects},
    {kCdCardType, true, "CsMiscellaneousExpensesCost", Part::kSiteIndirects},
    {kCdCardType, true, "CsMobilizationDemobilizationCost", Part::kSiteIndirects},
    {kCdCardType, true, "CsVendorRepresentativesCost", Part::kSiteIndirects},
    {kCdCardType, true, "CsEquipmentRentalCost", Part::kEquipment},
    {kPcCtrlSetType, true, "PcTotalControlCenterCost", Part::kEquipment},
    {kPcPlcSetType, true, "PcTotalControlCenterCost", Part::kEquipment},
    {kPcSpecialSetType, true, "PcTotalControlCenterCost", Part::kEquipment},
};

// An engineering discipline item holds up to four disciplines, each its hours
// and its wage rate.
constexpr int kDisciplineRepeats = 4;
constexpr const char* kDisciplineHours = "EnEngineeringDisciplineTotalHours";
constexpr const char* kDisciplineRate = "EnEngineeringDisciplineWageRate";
// The phase's engineering labour, counted only when no discipline holds hours
// (the disciplines break the same labour down).
constexpr const char* kPhaseLabourCost = "EnEngineeringCost";

// A usable amount: finite and not negative.
double Amount(const CzuGenericObject& object, const char* field) {
  // An unusable amount counts as 0, so it adds nothing to the mix. A negative one would shrink the
  // total and push the other parts' weights above their true share.
  double value = 0;
  if (!object.GetValue(field, value) || !std::isfinite(value) || value < 0) return 0;
  return value;
}

// Calls each with every valid item of the project's set typeCode.
void ForEachItem(CzuProject& project, int typeCode,
                 const std::function<void(const CzuGenericObject&)>& each) {
  CzuProjectConfigItemSet items(project.UserInstance(), typeCode, kStandardBasisStore, nullptr,
                                nullptr, project.ProjectName(), nullptr, 0, nullptr);
  if (!items.IsValid()) return;
  CStrList entries;
  if (!items.GetEntries(entries)) return;
  for (const std::string& entry : entries.items()) {
    // The item is destroyed at the end of each turn, so a callback must copy what it needs and
    // keep no reference to it.
    std::unique_ptr<CzuProjectConfigItem> item(items.InstantiateEntry(entry.c_str()));
    if (item && item->IsValid()) each(*item);
  }
}

double& CostOf(std::vector<FactorPart>& mix, Part part) {
  // Requires a mix that already has an entry for every part, as ReadProjectMix sets up before it
  // adds any amount.
  return mix[static_cast<std::size_t>(part)].present_cost;
}

// What one location's prices are, in the country base currency: the inputs of
// the three part factors. Empty where the database lacks an input.
struct LocationPrices {
  std::optional<double> engineering_hour, craft_hour, equipment_index;
};

// A location without country data gives three empty prices, which later show up as parts without a
// factor rather than as an error.
LocationPrices PricesOf(const LocationFigures& figures) {
  LocationPrices prices;
  if (!figures.found) return prices;
  prices.engineering_hour = figures.InBase(figures.engineering_wage);
  // A craft hour costs more where fewer are worked in one base hour's work.
  if (const auto wage = figures.InBase(figures.craft_wage); wage && figures.productivity) {
    // Productivity is a percentage of the base location's: a wage of 30 at 75 % makes 30 * 100 /
    // 75 = 40 for one base hour's work.
    prices.craft_hour = *wage * 100.0 / *figures.productivity;
  }
  // Taken as stored, without InBase: it is an index, not a currency amount, and only its ratio
  // between two locations is used.
  prices.equipment_index = figures.equipment_index;
  return prices;
}

std::optional<double> Ratio(std::optional<double> at, std::optional<double> present) {
  if (!at || !present) return std::nullopt;
  const double ratio = *at / *present;
  // Catches a quotient that overflows or has a divisor that has underflowed to 0, so no infinite
  // or NaN factor can enter the sum.
  if (!std::isfinite(ratio)) return std::nullopt;
  return ratio;
}

std::optional<double> PriceOf(const LocationPrices& prices, Part part) {
  switch (part) {
    case Part::kEngineering:
      return prices.engineering_hour;
    case Part::kSiteIndirects:
      return prices.craft_hour;
    case Part::kEquipment:
      return prices.equipment_index;
  }
  return std::nullopt;
}

}  // namespace

bool HoldsCost(const std::vector<FactorPart>& mix) {
  for (const FactorPart& part : mix) {
    if (part.present_cost > 0) return true;
  }
  return false;
}

// Returns costs only; weights and factors stay at their defaults until EvaluateProjectFactor fills
// them.
std::vector<FactorPart> ReadProjectMix(CzuProject& project) {
  std::vector<FactorPart> mix;
  for (const auto& entry : kParts) {
    FactorPart part;
    part.name = entry.name;
    mix.push_back(std::move(part));
  }
  for (const AmountField& amount : kAmountFields) {
    if (amount.itemSet) {
      ForEachItem(project, amount.typeCode, [&](const CzuGenericObject& item) {
        CostOf(mix, amount.part) += Amount(item, amount.field);
      });
      continue;
    }
    CzuProjectConfig record(project.UserInstance(), amount.typeCode, kStandardBasisStore, nullptr,
                            project.ProjectName(), nullptr, 0, nullptr);
    // A record that cannot be opened leaves its part unchanged, just as an empty item set does.
    if (record.IsValid()) CostOf(mix, amount.part) += Amount(record, amount.field);
  }
  double discipline_labour = 0;
  ForEachItem(project, kEndCardType, [&](const CzuGenericObject& item) {
    for (int k = 1; k <= kDisciplineRepeats; ++k) {
      // Example: 100 h at 80 and 50 h at 60 add 8000 + 3000 = 11000. A discipline lacking either
      // hours or rate adds 0.
      discipline_labour += Amount(item, RepeatedFieldName(kDisciplineHours, k).c_str()) *
                           Amount(item, RepeatedFieldName(kDisciplineRate, k).c_str());
    }
  });
  // Decided once for the whole project, not per phase: a single discipline with both hours and a
  // rate makes every phase's lump labour cost drop out. Adding both would count the same labour
  // twice.
  if (discipline_labour > 0) {
    CostOf(mix, Part::kEngineering) += discipline_labour;
  } else {
    ForEachItem(project, kEnpCardType, [&](const CzuGenericObject& item) {
      CostOf(mix, Part::kEngineering) += Amount(item, kPhaseLabourCost);
    });
  }
  return mix;
}

// Takes mix by value, fills in weights and factors and hands it back as parts. Example: costs 600,
// 300 and 100 give weights 0.6, 0.3 and 0.1; with factors 1.2, 1.0 and 1.1 the result is 0.72 +
// 0.30 + 0.11 = 1.13.
ProjectFactor EvaluateProjectFactor(LocationFiguresReader& figures, std::vector<FactorPart> mix,
                                    const std::string& presentCode, const std::string& plantCode,
                                    const std::string& engrCode) {
  ProjectFactor result;
  double total = 0;
  for (const FactorPart& part : mix) total += part.present_cost;
  const LocationPrices present = PricesOf(figures.ForCode(presentCode));
  const LocationPrices plant = PricesOf(figures.ForCode(plantCode));
  // Only the engineering part looks at this location; site indirects and equipment follow the
  // plant.
  const LocationPrices engineering = engrCode.empty() ? plant : PricesOf(figures.ForCode(engrCode));
  std::vector<std::string> missing;
  double factor = 0;
  for (std::size_t i = 0; i < mix.size() && i < std::size(kParts); ++i) {
    FactorPart& part = mix[i];
    const Part which = kParts[i].part;
    const LocationPrices& at = which == Part::kEngineering ? engineering : plant;
    // Set before the total is checked, so the part factors are still reported for a project that
    // holds no cost.
    part.factor = Ratio(PriceOf(at, which), PriceOf(present, which));
    if (!(total > 0) || !std::isfinite(total)) continue;
    part.weight = part.present_cost / total;
    // A part the project has no cost in cannot block the result, even when the database lacks its
    // prices.
    if (part.weight == 0) continue;
    if (part.factor) {
      factor += part.weight * *part.factor;
    } else {
      missing.push_back(part.name);
    }
  }
  result.parts = std::move(mix);
  // No usable total is reported ahead of missing prices: without weights, nothing has been added
  // to missing either.
  if (!(total > 0) || !std::isfinite(total)) {
    result.note = kNoProjectCost;
  } else if (!missing.empty()) {
    std::string names;
    for (const std::string& name : missing) names += (names.empty() ? "" : ", ") + name;
    result.note = "the relocation database lacks the prices of " + names;
  } else {
    // Reached only when every weighted part had a factor. A sum that skips a part would come out
    // too low, so it is never published.
    result.factor = factor;
  }
  return result;
}

ProjectFactor ProjectFactorAt(CzuProject& project, const std::string& plantCode,
                              const std::string& engrCode) {
  if (!project.IsValid()) {
    ProjectFactor none;
    none.note = "no project";
    return none;
  }
  const ProjectPlace place = ReadProjectPlace(project);
  // Without a country base no price can be read, but the mix is still returned, so callers can see
  // the project's costs; weights and factors remain unset.
  if (!place.known()) {
    ProjectFactor none;
    none.parts = ReadProjectMix(project);
    none.note = "the project's standard basis has no \"Country Base\"";
    return none;
  }
  // The project factor reads no bulk prices: the units do not matter here.
  StudyCountryData data(place.country_base, "");
  const std::string& present = place.present_code;
  const std::string plant = plantCode.empty() ? present : plantCode;
  // An empty engrCode becomes the present location here, meaning engineering stays where it is.
  // EvaluateProjectFactor would itself read "" as "same as the plant", so the code must be filled
  // in before the call.
  return EvaluateProjectFactor(data.figures(), ReadProjectMix(project), present, plant,
                               engrCode.empty() ? present : engrCode);
}

std::string DescribeProjectFactor(const ProjectFactor& factor) {
  // Past this check each part with weight has a factor, because EvaluateProjectFactor sets the
  // total only then. The loop below relies on that when it dereferences part.factor.
  if (!factor.factor) return "project factor: n/a (" + factor.note + ")";
  char text[64];
  std::snprintf(text, sizeof text, "project factor %.3f (", *factor.factor);
  std::string line = text;
  bool first = true;
  for (const FactorPart& part : factor.parts) {
    if (part.weight == 0) continue;
    // The buffer takes only the numbers, while names are appended to the string, so a long name
    // cannot be cut off. A weight of 0.621 and a factor of 1.12 print as " 62.1 % x 1.120".
    std::snprintf(text, sizeof text, " %.1f %% x %.3f", 100.0 * part.weight, *part.factor);
    line += (first ? "" : ", ") + part.name + text;
    first = false;
  }
  return line + ")";
}

}  // namespace zel_study
