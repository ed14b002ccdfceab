// The plant location's country data and the factors derived from it, from the
// engineering location's country data and from the project's own cards.
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/czu_config.h"
#include "host/lookups.h"
#include "host/missing_value.h"
#include "host/services.h"
#include "host/system_constants.h"
#include "host/text_buffer.h"
#include "relocation/zel_object.h"
#include "relocdb/country_data_cache.h"
#include "relocdb/currency_rates.h"
#include "relocdb/relocdb.h"
#include "relocdb/wire_size_units.h"

namespace {

// Project card type codes read here.

constexpr double kDefaultProductivityPercent = 100;

// The value of slot in the plant location's country data; the empty text when
// it is missing.
std::string PlantDataLookUp(const CStrList& names, const CStrList& values,
                            const std::string& slot) {
  int position = 0;
  return list2_get_slot_value(names, values, slot.c_str(), position);
}

// The integer a text begins with (blanks first allowed), kept inside int range;
// 0 when it begins with no number.
int LeadingInteger(const char* text) {
  const long value = std::strtol(text, nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// Reads a project record's text field into text. A value that begins with a
// line feed is the store's missing value: text then keeps what it held. 1 when
// a value was taken.
template <std::size_t N>
int ReadRecordText(const CzuGenericObject& record, const char* name, char (&text)[N]) {
  char read[N] = {};
  if (!record.GetValue(name, read) || IsMissingValue(read)) return 0;
  CopyText(text, read);
  return 1;
}

std::string Upper(const char* text) {
  CzuString upper(text);
  upper.MakeUpper();
  return upper.str();
}

// The electrical card's voltages, in the order they are read, and the entry of
// szUserSpecVoltages each fills (transmission, high, medium, primary low,
// control, lighting).
struct VoltageField {
  const char* field;  // field of the electrical card
  int entry;
};
constexpr VoltageField kVoltageFields[] = {
    {"GpHighVoltage", 1},         {"GpMediumVoltage", 2},  {"GpPrimaryLowVoltage", 3},
    {"GpTransmissionVoltage", 0}, {"GpControlVoltage", 4}, {"GpLightingVoltage", 5},
};

}  // namespace

int CZelObject::LoadRelocDB_PLValues() {
  if (szPlantLocSymbol[0] == '\0' || szCountryBase[0] == '\0') {
    m_printf("CODE ERROR -  ERROR in ZEL_DetermineZelValues_RelocDB\n");
    // Without country data the plant's soil and pile types are missing values,
    // which the civil and area cards show and store as a single blank.
    CopyText(szPLSoilType, " ");
    CopyText(szPLPileType, " ");
    return 0;
  }

  CzuString plantObject;
  CzuString engrObject;
  ZEL_RelocDB_GetCountryDataName(szPlantLocSymbol, plantObject);
  ZEL_RelocDB_GetCountryDataName(szEngrLocSymbol, engrObject);
  // A location the database does not list has no country data object: the
  // object is then not valid and every lookup in it counts as not found.
  pELCountryData = &pCountryData->ForObject(engrObject.str());
  pPLCountryData = &pCountryData->ForObject(plantObject.str());
  if (pZELDB_Obj) pPLCountryData->LoadAllSlots(lstPLSlotNames, lstPLSlotValues, 0, 0);

  const std::string footingSlot = std::string("GCIVILCard_GpFootingDepth_") + szUnitsOfMeasure;
  pPLCountryData->GetValue(footingSlot.c_str(), slotPLFootingDepth);

  CzuString soil(PlantDataLookUp(lstPLSlotNames, lstPLSlotValues, "GCIVILCard_GpSoilType"));
  soil.MakeUpper();
  CopyText(szPLSoilType, soil.IsBlank() ? " " : soil.Text());

  CzuString pile(PlantDataLookUp(lstPLSlotNames, lstPLSlotValues, "GCIVILCard_GpPileType"));
  CopyText(szPLPileType, (pile.IsBlank() || pile.CompareNoCase("NONE") == 0) ? " " : pile.Text());
  return 1;
}

int CZelObject::Init_OtherGlobals() {
  CopyText(szNewCountryBase, szCountryBase);

  if (bPlantLocRelocated) {
    const CzuString symbol(PlantDataLookUp(
        lstPLSlotNames, lstPLSlotValues, std::string("TCard_Currency Symbol_") + szNewCountryBase));
    if (!symbol.IsBlank()) CopyText(szNewCurrencySymbol, symbol.Text());
  } else {
    CopyText(szNewCurrencySymbol, szCurrencySymbol);
  }

  ZEL_RelocDB_GetCurrencyConversionRate(*pCountryData, szPlantLocSymbol, szNewCountryBase,
                                        PLCEX_wrtoCB);
  ZEL_RelocDB_GetCurrencyConversionRate(*pCountryData, szEngrLocSymbol, szNewCountryBase,
                                        ELCEX_wrtoCB);
  const int result = ZEL_GetCurrencyExchangeRate(*pCountryData, szEngrLocSymbol, szPlantLocSymbol,
                                                 szNewCountryBase, ConvRatePLCUperELCU);
  // IPCEX_wrtoCB is positive: the standard basis gives a positive rate or 1.
  ConvRatePLCUperILCU = bPlantLocRelocated ? PLCEX_wrtoCB / IPCEX_wrtoCB : 1;

  dPLCurrencyLeveler = 1;
  dELCurrencyLeveler = 1;
  if (bPlantLocRelocated) {
    ZEL_RelocDB_GetCurrencyLeveler(pPLCountryData, szNewCountryBase, dPLCurrencyLeveler);
  }
  if (bEngrLocRelocated) {
    ZEL_RelocDB_GetCurrencyLeveler(pELCountryData, szNewCountryBase, dELCurrencyLeveler);
  }

  Init_ManhourMultiplier();
  Init_OtherGlobals_GELEC();
  Init_OtherGlobals_WIRESIZE();
  return result;
}

int CZelObject::Init_ManhourMultiplier() {
  if (!bPlantLocRelocated) {
    dConstrManHourMultiplier = 1;
    dW1productivity_PL_wrtoCB = 1;
    return 1;
  }

  double plantProductivity = kDefaultProductivityPercent;
  double found = 0;
  const std::string productivitySlot = "WCard(Productivity)_" + Upper(szNewCountryBase);
  if (pPLCountryData && pPLCountryData->GetValue(productivitySlot.c_str(), found) && found > 0) {
    plantProductivity = found;
  } else {
    MessageBoxA(nullptr, "Unable to determine Plant Location Productivity.  Value set to 100.0%.",
                "Relocation", MB_ICONWARNING);
  }

  // The project's productivity is that of its workforce 1: the first entry
  // numbered "1", or the first entry that carries no workforce number.
  double projectProductivity = kDefaultProductivityPercent;
  CzuProjectConfigItemSet wageRates(nUserInstance, kW1CardType, szSTDPath, nullptr, nullptr,
                                    szProjectName, nullptr, 0, nullptr);
  if (wageRates.IsValid()) {
    CStrList entries;
    wageRates.GetEntries(entries);
    for (const std::string& name : entries.items()) {
      CzuProjectConfigItem* entry = wageRates.InstantiateEntry(name.c_str());
      if (!entry) continue;
      bool taken = false;
      if (entry->IsValid()) {
        char workforce[kTextSize] = {};
        taken = !ReadRecordText(*entry, "CwWorkforceNumber", workforce) ||
                std::strcmp(workforce, "1") == 0;
        if (taken) entry->GetValue("CwProductivityPercentAllCrafts", projectProductivity);
      }
      delete entry;
      if (taken) break;
    }
  }

  dConstrManHourMultiplier = projectProductivity / plantProductivity;
  dW1productivity_PL_wrtoCB = plantProductivity;
  return 1;
}

int CZelObject::Init_OtherGlobals_GELEC() {
  CzuProjectConfig card(nUserInstance, kGelecCardType, szSTDPath, nullptr, szProjectName, nullptr,
                        0, nullptr);
  if (!card.IsValid()) {
    m_printf("Invalid GELEC");
    return 0;
  }

  const CzuString plantFrequency(
      PlantDataLookUp(lstPLSlotNames, lstPLSlotValues, "GELECCard_GpPowerSupplyFrequency"));
  if (plantFrequency.IsBlank()) {
    CopyText(szFreqPL, " ");
  } else {
    // Its leading integer: "50 Hz" gives "50".
    FormatText(szFreqPL, sizeof szFreqPL, "%d", LeadingInteger(plantFrequency.Text()));
  }

  char frequency[kTextSize] = " ";
  ReadRecordText(card, "GpPowerSupplyFrequency", frequency);
  if (EqualsNoCase(frequency, "50") || EqualsNoCase(frequency, "60")) {
    CopyText(szFreqIL, frequency);
  } else if (EqualsNoCase(szCountryBase, "US")) {
    CopyText(szFreqIL, "60");
  }

  for (const VoltageField& voltage : kVoltageFields) {
    char text[kTextSize] = " ";
    ReadRecordText(card, voltage.field, text);
    CopyText(szUserSpecVoltages[voltage.entry], text);
  }
  return 1;
}

int CZelObject::Init_OtherGlobals_WIRESIZE() {
  CzuProjectConfigItem specialUnits(nUserInstance, kM1CardType, szSTDPath, nullptr, "Special Units",
                                    szProjectName, szScenarioName, 1, nullptr);
  if (!specialUnits.IsValid()) {
    m_printf("Invalid M1Card");
    return 0;
  }

  CzuSlot units;
  specialUnits.GetValue("UmWireSizeInputUnits", units);
  char present[kTextSize] = {};
  units.GetValue(present);  // the empty text when the slot is missing

  const WireSizeUnitsDecision decision =
      DecideWireSizeUnits(present, szCountryBase, szPlantLocSymbol);
  CopyText(szWireSizeUnitsInput, decision.units);
  nUnitWireSize = decision.convert;
  return 1;
}
