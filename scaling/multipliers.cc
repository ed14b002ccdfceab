#include "scaling/multipliers.h"

#include <cctype>

#include "host/czu_config.h"
#include "host/czu_odb.h"
#include "host/lookups.h"
#include "host/services.h"
#include "host/system_constants.h"
#include "host/text_buffer.h"
#include "relocdb/country_data_cache.h"
#include "relocdb/currency_rates.h"
#include "relocdb/relocdb.h"

namespace {

// Slot names of the relocation database's country data.
constexpr const char* kConversionRateSlot = "TCard_GpCurrencyConversionRate";
constexpr const char* kProductivitySlot = "WCard(Productivity)";

constexpr const char* kTitle = "Relocation";

// A text as the system holds it: a single blank followed by zeros until set.
struct Text {
  char sz[kTextSize] = " ";
};

bool IsBlankText(const char* text) {
  for (; *text; ++text) {
    if (!std::isspace(static_cast<unsigned char>(*text))) return false;
  }
  return true;
}

// Reads a number slot of the country data object; it counts as read only when
// present and greater than 0.
bool ReadPositive(CountryDataCache& cache, const char* szObject, const char* szSlot,
                  double& dValue) {
  dValue = 0;
  return cache.ForObject(szObject).GetValue(szSlot, dValue) && dValue > 0;
}

// The two ways a database value that cannot be used is announced: the
// multipliers warn in a box, the productivities in a message.
void WarningBox(const char* text) { MessageBoxA(nullptr, text, kTitle, MB_ICONWARNING); }
void WarningMessage(const char* text) { m_printf("%s", text); }

// The number slot of the country data object when present and greater than 0;
// otherwise fallback, after warn(text).
double PositiveOr(CountryDataCache& cache, const char* szObject, const char* szSlot,
                  double fallback, void (*warn)(const char*), const char* text) {
  double dValue = 0;
  if (ReadPositive(cache, szObject, szSlot, dValue)) return dValue;
  warn(text);
  return fallback;
}

constexpr const char* kInvalidMoneyMultiplier =
    "Invalid money multiplier in relocation DB.  Value set to = 1.0.  Please check Money "
    "mulitplier and currency conversion rate after relocation";
constexpr const char* kInvalidManhourMultiplier =
    "Invalid manhour multiplier in relocation DB.  Value set to = 1.0.  Please check manhour "
    "mulitplier after relocation";
constexpr const char* kInvalidProductivity =
    "Invalid productivity in relocation DB.  Value set to = 1.0.  Please check productivity "
    "after relocation";

}  // namespace

extern "C" int ZEL_Evaluate_MoneyManhrsMultipliers(
    double* pdPLCEX_wrtoCB, double* pdMoneyMultiplier, double* pdConvRatePLCUperELCU,
    double* pdManhourMultiplier, double* pdProductivityMultiplier, CzuProject* pProject,
    const char* szPLSymbol, const char* szELSymbol) {
  char szDbPath[kTextSize] = "";
  ZEL_RelocDB_GetPath(szDbPath);
  CountryDataCache cache(szDbPath);
  return EvaluateMoneyManhrsMultipliers(cache, pdPLCEX_wrtoCB, pdMoneyMultiplier,
                                        pdConvRatePLCUperELCU, pdManhourMultiplier,
                                        pdProductivityMultiplier, pProject, szPLSymbol, szELSymbol);
}

int EvaluateMoneyManhrsMultipliers(CountryDataCache& cache, double* pdPLCEX_wrtoCB,
                                   double* pdMoneyMultiplier, double* pdConvRatePLCUperELCU,
                                   double* pdManhourMultiplier, double* pdProductivityMultiplier,
                                   CzuProject* pProject, const char* szPLSymbol,
                                   const char* szELSymbol) {
  if (!pProject || !pdPLCEX_wrtoCB || !pdMoneyMultiplier || !pdConvRatePLCUperELCU ||
      !pdManhourMultiplier || !pdProductivityMultiplier) {
    return 0;
  }
  CzuODB std_store(pProject->UserInstance(), kStandardBasisStore, 0);
  if (!std_store.IsValid()) return 0;

  Text present_symbol, present_base, plant_symbol, engr_symbol;
  ZEL_DetCountryAndBaseCodes_fromSTD(kStandardBasisStore, pProject, present_symbol.sz,
                                     present_base.sz);
  CopyText(plant_symbol.sz, szPLSymbol);
  CopyText(engr_symbol.sz, szELSymbol);
  // The new plant location lies in the project's own country base.
  const char* szPlantBase = present_base.sz;

  if (GetRelocationType(present_symbol.sz, present_base.sz, plant_symbol.sz, szPlantBase) == 1) {
    m_printf(
        "Relocation Type =1. From and To locations are the same. No relocation needed. MM and "
        "MHM Values set to 1.0.");
    *pdMoneyMultiplier = 1.0;
    *pdConvRatePLCUperELCU = 1.0;
    *pdManhourMultiplier = 1.0;
    return 1;
  }

  CzuProjectConfig standard_basis(pProject->UserInstance(), kStandardBasisRecord,
                                  kStandardBasisStore, nullptr, pProject->ProjectName(),
                                  pProject->ScenarioName(), 0, nullptr);
  if (!standard_basis.IsValid()) {
    m_printf(
        "ERROR - MISSING TCARD: Case not considered while developing code.  Please Check - tamo.");
    return 0;
  }
  double dPresentRate = 0;
  if (!standard_basis.GetValue("Currency Conversion Rate", dPresentRate) || !(dPresentRate > 0)) {
    dPresentRate = 1.0;
  }

  // A base that could not be read is held as a single blank: empty too.
  if (IsBlankText(plant_symbol.sz) || IsBlankText(szPlantBase)) {
    m_printf("ERROR in ZEL_Evaluate_MoneyManhrsMultipliers\n");
    return 0;
  }

  CzuString plant_object, present_object;
  ZEL_RelocDB_GetCountryDataName(plant_symbol.sz, plant_object);
  ZEL_RelocDB_GetCountryDataName(present_symbol.sz, present_object);
  CzuString base_upper(szPlantBase);
  base_upper.MakeUpper();

  char szSlot[kTextSize];
  FormatText(szSlot, sizeof szSlot, "%s_%s", kConversionRateSlot, base_upper.Text());
  const double dPlantRate =
      PositiveOr(cache, plant_object, szSlot, 1.0, WarningBox, kInvalidMoneyMultiplier);
  *pdPLCEX_wrtoCB = dPlantRate;
  *pdMoneyMultiplier = dPlantRate / dPresentRate;

  ZEL_GetCurrencyExchangeRate(cache, engr_symbol.sz, plant_symbol.sz, szPlantBase,
                              *pdConvRatePLCUperELCU);

  // A productivity of 100 percent of the base is a man-hour multiplier of 1.
  FormatText(szSlot, sizeof szSlot, "%s_%s", kProductivitySlot, base_upper.Text());
  *pdManhourMultiplier =
      100.0 / PositiveOr(cache, plant_object, szSlot, 100.0, WarningBox, kInvalidManhourMultiplier);

  const double dPlantProductivity =
      PositiveOr(cache, plant_object, kProductivitySlot, 1.0, WarningMessage, kInvalidProductivity);
  const double dPresentProductivity = PositiveOr(cache, present_object, kProductivitySlot, 1.0,
                                                 WarningMessage, kInvalidProductivity);
  *pdProductivityMultiplier = dPlantProductivity / dPresentProductivity;

  std_store.Close(0);
  return 1;
}
