#include "relocation/relocation_context.h"

#include "host/text_buffer.h"
#include "relocation/zel_object.h"

// Texts, slots and lists are passed by address and follow the object, but numbers, flags and the
// country data pointers are copied at the call, so a view taken before initialisation keeps their
// earlier values.
RelocationContext MakeRelocationContext(const CZelObject& z) {
  // Inner braces fill by position: swapping two factors, all doubles, still compiles and exchanges
  // their meanings.
  return RelocationContext{
      .project = z.pProject,
      .userInstance = z.nUserInstance,
      .projectName = z.szProjectName,
      .scenarioName = z.szScenarioName,
      .stdPath = z.szSTDPath,
      .report = z.pReportFile,
      .plant = {z.szPlantLocation, z.szPlantLocSymbol, z.bPlantLocRelocated, z.pPLCountryData},
      .engr = {z.szEngrLocation, z.szEngrLocSymbol, z.bEngrLocRelocated, z.pELCountryData},
      .plantSlotNames = &z.lstPLSlotNames,
      .plantSlotValues = &z.lstPLSlotValues,
      .basis = {z.szUnitsOfMeasure, z.szCountryBase, z.szNewCountryBase, z.szCurrencySymbol,
                z.szNewCurrencySymbol, z.szCurrencyDescription, z.dContingencyPercent},
      .factors = {z.IPCEX_wrtoCB, z.ELCEX_wrtoCB, z.PLCEX_wrtoCB, z.ConvRatePLCUperELCU,
                  z.ConvRatePLCUperILCU, z.dPLCurrencyLeveler, z.dELCurrencyLeveler,
                  z.dConstrManHourMultiplier, z.dW1productivity_PL_wrtoCB},
      .plantValues = {&z.slotPLFootingDepth, z.szPLSoilType, z.szPLPileType, z.szFreqPL, z.szFreqIL,
                      z.szUserSpecVoltages},
      .retainEngrEscalation = z.bRetainEngrEscalation,
      .retainConstrEscalation = z.bRetainConstrEscalation,
      .retainSchedule = z.bRetainSchedule,
      .relocDb = z.pZELDB_Obj,
      .ruleSets = z.pRuleSets,
  };
}

// Returned by value, so a caller can change the result without altering the object's decision.
WireSizeUnits CurrentWireSizeUnits(const CZelObject& relocation) {
  WireSizeUnits units{};
  CopyText(units.units, relocation.szWireSizeUnitsInput);
  units.convert = relocation.nUnitWireSize;
  return units;
}

void KeepWireSizeUnits(CZelObject& relocation, const WireSizeUnits& decided) {
  CopyText(relocation.szWireSizeUnitsInput, decided.units);
  relocation.nUnitWireSize = decided.convert;
}
