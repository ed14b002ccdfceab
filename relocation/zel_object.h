// CZelObject: the state of one relocation and the card relocators that use it.
//
// The constructor opens the relocation report "ZelReport.txt" in the current
// directory, opens the relocation database and initialises every location value
// and factor; Process runs the card relocators in their fixed order. Process and
// the per-card members are the system's exported names; their bodies walk the
// card table of cards/ (cards/card_table.h), which holds the order. The object
// owns the report stream, the database handle and the two country data objects;
// it cannot be copied. Text members are fixed-size buffers: a value too long for
// its member is cut to fit.
#pragma once

#include <cstdint>
#include <cstdio>

#include "host/czu_config.h"
#include "host/czu_object.h"
#include "host/czu_odb.h"
#include "host/czu_project.h"
#include "host/czu_slot.h"
#include "host/czu_string.h"
#include "host/quandex.h"
#include "host/system_constants.h"
#include "host/zel_export.h"

class CountryDataCache;
class RuleSetCache;
struct RelocationContext;
struct WireSizeUnits;

class ZEL_EXPORT CZelObject {
 public:
  CZelObject(CzuProject& project, QUANDEX* request);
  virtual ~CZelObject();
  CZelObject(const CZelObject&) = delete;
  CZelObject& operator=(const CZelObject&) = delete;

  // Runs the card relocators; the result of the schedule (PS) relocator, or 1
  // when neither location is relocated.
  int Process();

  int Get_ConvFactors(double& plcexWrtoCB, double& convRatePLCUperILCU, double& convRatePLCUperELCU,
                      double& constrManHourMultiplier);
  int Get_ConvFactors_PLCUperILCU(double& convRatePLCUperILCU);
  int Get_GELEC_FREQ_PL(CzuString& frequency);
  int Get_GELEC_FREQ_IL(CzuString& frequency);
  int Get_USER_SPEC_VOL(CStrList& voltages);
  int Get_WIRE_SIZE_UNITS_INPUT(CzuString& units);
  int Get_UNIT_WIRE_SIZE();

  // Instrumentation card relocator; not run by Process.
  int Process_GINSTRCardInfo();

  // The card relocators' read-only view of this object and its wire-size
  // decision (relocation/relocation_context.h).
  friend RelocationContext MakeRelocationContext(const CZelObject& relocation);
  friend WireSizeUnits CurrentWireSizeUnits(const CZelObject& relocation);
  friend void KeepWireSizeUnits(CZelObject& relocation, const WireSizeUnits& decided);

 protected:
  int Init();
  int DetermineZelValues_fromSTD();
  int LoadRelocDB_PLValues();
  int Init_OtherGlobals();
  int Init_ManhourMultiplier();
  int Init_OtherGlobals_GELEC();
  int Init_OtherGlobals_WIRESIZE();
  // Applies rule set "###___RelocSet_" + prefix + "ToRules" to target.
  int Process_RelocSetToRules(CzuString prefix, CzuGenericObject* target);

  int Process_TCardInfo();
  int Process_M1CardInfo();
  int Process_GEQUIPCardInfo();
  int Process_GCIVILCardInfo();
  int Process_GSTEELCardInfo();
  int Process_GELECCardInfo();
  int Process_X1ESCNCardInfo();
  int Process_ERCardInfo();
  int Process_CDCardInfo();
  int Process_ENPCardInfo();
  int Process_ENDCardInfo();
  int Process_DRWGCOUNTCardInfo();
  int Process_W1CardInfo();
  int Process_W2CardInfo();
  int Process_W3CardInfo();
  int Process_X4LOCCardInfo();
  int Process_AREACardInfo();
  int Process_PDCardInfo();
  int Process_PSCardInfo();

  // Members, in the system's declaration order.
  std::uint32_t nUserInstance = 0;
  char szProjectName[kNameSize] = {};
  char szScenarioName[kNameSize] = {};
  CzuProject* pProject = nullptr;  // not owned
  char szSTDPath[kTextSize] = {};
  char szRelocDBPath[kTextSize] = {};
  char szPlantLocation[kTextSize] = {};
  char szEngrLocation[kTextSize] = {};
  char szPlantLocSymbol[kTextSize] = {};
  char szEngrLocSymbol[kTextSize] = {};
  CStrList lstPLSlotNames;
  CStrList lstPLSlotValues;
  CzuODB* pZELDB_Obj = nullptr;  // owned
  // The rule sets and country data of the relocation database, each read once
  // for the relocation's life; owned.
  RuleSetCache* pRuleSets = nullptr;
  CountryDataCache* pCountryData = nullptr;
  const CzuGenericObject* pPLCountryData = nullptr;  // in pCountryData, may be absent
  const CzuGenericObject* pELCountryData = nullptr;  // in pCountryData, may be absent
  int bEngrLocRelocated = 0;
  int bPlantLocRelocated = 0;
  int bRetainEngrEscalation = 0;
  int bRetainConstrEscalation = 0;
  int bRetainSchedule = 0;
  FILE* pReportFile = nullptr;  // owned
  char szUnitsOfMeasure[10] = {};
  char szCountryBase[10] = {};
  char szNewCountryBase[10] = {};
  char szCurrencySymbol[25] = {};
  char szNewCurrencySymbol[25] = {};
  char szCurrencyDescription[25] = {};
  double IPCEX_wrtoCB = 1;
  double ELCEX_wrtoCB = 1;
  double PLCEX_wrtoCB = 1;
  double ConvRatePLCUperELCU = 0;
  double ConvRatePLCUperILCU = 0;
  double dPLCurrencyLeveler = 0;
  double dELCurrencyLeveler = 0;
  double dConstrManHourMultiplier = 0;
  double dW1productivity_PL_wrtoCB = 0;
  double dContingencyPercent = 10;
  CzuSlot slotPLFootingDepth;
  char szPLSoilType[kTextSize] = {};
  char szPLPileType[kTextSize] = {};
  char szFreqPL[kTextSize] = {};
  char szFreqIL[kTextSize] = {};
  char szUserSpecVoltages[6][kTextSize] = {};
  char szWireSizeUnitsInput[kTextSize] = {};
  int nUnitWireSize = 0;
  char szProjCountrySymbol[kTextSize] = {};
};
