// The relocation object's lifecycle: construction, initialisation from the
// request, the relocation database and the project's standard basis, the
// getters and the destructor. The card relocators and the fixed sequence that
// runs them live in cards/.
#include "relocation/zel_object.h"

#include <cstring>
#include <string_view>

#include "host/missing_value.h"
#include "host/services.h"
#include "host/system_constants.h"
#include "host/text_buffer.h"
#include "relocdb/country_data_cache.h"
#include "relocdb/relocdb.h"
#include "report/report.h"

namespace {

// A request text may lack its terminator: never read past its field.
template <std::size_t N>
std::string_view RequestText(const char (&field)[N]) {
  return std::string_view(field, strnlen(field, N));
}

// The ZEL code of a retained plant location, by the project's country symbol.
struct RetainedPlantCode {
  const char* countrySymbol;
  const char* zelCode;
};
constexpr RetainedPlantCode kRetainedPlantCodes[] = {
    {"US", "66"}, {"JP", "11"}, {"EU", "36"}, {"UK", "41"}};

// Copies the ZEL code of a location into code[kTextSize]; the empty text when the
// database cannot be opened or does not list the name.
void LookUpZelCode(const char* locationName, char (&code)[kTextSize]) {
  char* found = ZEL_RelocDB_GetCountrySymbol(locationName);
  CopyText(code, found ? found : "");
  delete[] found;
}

}  // namespace

CZelObject::CZelObject(CzuProject& project, QUANDEX* request) {
  pProject = &project;
  if (request) {
    CopyText(szPlantLocation, RequestText(request->szPlantLocation));
    CopyText(szEngrLocation, RequestText(request->szEngrLocation));
    bRetainConstrEscalation = request->bRetainConstrEscalation;
    bRetainEngrEscalation = request->bRetainEngrEscalation;
    bRetainSchedule = request->bRetainSchedule;
    CopyText(szProjCountrySymbol, RequestText(request->szProjCountrySymbol));
  }

  // Truncated anew for every relocation; absent when it cannot be created, and
  // the relocation then runs without a report.
  pReportFile = OpenReport("w");

  ZEL_RelocDB_GetPath(szRelocDBPath);
  pZELDB_Obj = new CzuODB(project.UserInstance(), szRelocDBPath, 0);
  pRuleSets = new RuleSetCache(szRelocDBPath);
  pCountryData = new CountryDataCache(szRelocDBPath);
  if (pZELDB_Obj->IsValid()) {
    Init();
  } else {
    m_printf("ERROR - Could not instantiate pZELDB_Obj\n");
  }
}

CZelObject::~CZelObject() {
  // The report ends here; this is the only place its stream is closed.
  if (pReportFile) {
    CloseReport(pReportFile);
    pReportFile = nullptr;
  }
  delete pZELDB_Obj;
  pZELDB_Obj = nullptr;
  pELCountryData = nullptr;
  pPLCountryData = nullptr;
  delete pCountryData;
  pCountryData = nullptr;
  delete pRuleSets;
  pRuleSets = nullptr;
  // The slot and the two lists are released after this body, as members.
}

int CZelObject::Init() {
  LookUpZelCode(szPlantLocation, szPlantLocSymbol);
  LookUpZelCode(szEngrLocation, szEngrLocSymbol);

  bPlantLocRelocated = EqualsNoCase(szPlantLocation, kRetainSentinel) ? 0 : 1;
  if (!bPlantLocRelocated && szProjCountrySymbol[0] != '\0') {
    // The plant stays where the project is: its code follows the project's own
    // country symbol, the four base countries by their fixed codes.
    const char* code = szProjCountrySymbol;
    for (const RetainedPlantCode& entry : kRetainedPlantCodes) {
      if (EqualsNoCase(szProjCountrySymbol, entry.countrySymbol)) {
        code = entry.zelCode;
        break;
      }
    }
    CopyText(szPlantLocSymbol, code);
  }
  bEngrLocRelocated = EqualsNoCase(szEngrLocation, kRetainSentinel) ? 0 : 1;

  nUserInstance = pProject->UserInstance();
  CopyText(szProjectName, pProject->ProjectName());
  CopyText(szScenarioName, pProject->ScenarioName());

  char projectDir[kTextSize] = {};
  if (!CzuUVELib::GetProjectDir(szProjectName, projectDir, 0, szScenarioName, 0)) {
    m_printf("Invalid Project:  Unable to relocate");
    return 0;
  }
  FormatText(szSTDPath, sizeof szSTDPath, "%s/%s", projectDir, "STD");

  DetermineZelValues_fromSTD();
  LoadRelocDB_PLValues();
  Init_OtherGlobals();
  return 1;
}

int CZelObject::DetermineZelValues_fromSTD() {
  CzuProjectConfig record(nUserInstance, kStandardBasisRecord, szSTDPath, nullptr, szProjectName,
                          nullptr, 0, nullptr);
  if (!record.IsValid()) {
    m_printf(
        "FATAL ERROR: Tcards Validity failed in DetermineZelValues_fromSTD: Please report to "
        "Technical Support");
    return 0;
  }

  // Field names of the standard-basis record, and the member each fills (cut
  // to the member's size).
  struct TextField {
    const char* name;
    char* member;
    std::size_t size;
  };
  const TextField textFields[] = {
      {"Country Base", szCountryBase, sizeof szCountryBase},
      {"Units of Measure", szUnitsOfMeasure, sizeof szUnitsOfMeasure},
      {"Currency Symbol", szCurrencySymbol, sizeof szCurrencySymbol},
      {"Currency Description", szCurrencyDescription, sizeof szCurrencyDescription},
  };
  char text[kTextSize] = {};
  for (const TextField& field : textFields) {
    if (record.GetValue(field.name, text) && !IsMissingValue(text)) {
      CopyText(field.member, field.size, text);
      std::memset(text, 0, sizeof text);
    }
  }

  double rate = 0;
  IPCEX_wrtoCB = (record.GetValue("Currency Conversion Rate", rate) && rate > 0) ? rate : 1;
  double contingency = 0;
  dContingencyPercent =
      (record.GetValue("Contingencies - %", contingency) && contingency > 0) ? contingency : 10;
  return 1;
}

int CZelObject::Get_ConvFactors(double& plcexWrtoCB, double& convRatePLCUperILCU,
                                double& convRatePLCUperELCU, double& constrManHourMultiplier) {
  plcexWrtoCB = PLCEX_wrtoCB;
  convRatePLCUperILCU = ConvRatePLCUperILCU;
  convRatePLCUperELCU = ConvRatePLCUperELCU;
  constrManHourMultiplier = dConstrManHourMultiplier;
  return 1;
}

int CZelObject::Get_ConvFactors_PLCUperILCU(double& convRatePLCUperILCU) {
  convRatePLCUperILCU = ConvRatePLCUperILCU;
  return 1;
}

int CZelObject::Get_GELEC_FREQ_PL(CzuString& frequency) {
  frequency = szFreqPL;
  return 1;
}

int CZelObject::Get_GELEC_FREQ_IL(CzuString& frequency) {
  frequency = szFreqIL;
  return 1;
}

int CZelObject::Get_USER_SPEC_VOL(CStrList& voltages) {
  for (const char* voltage : szUserSpecVoltages) voltages.Append(voltage);
  return 1;
}

int CZelObject::Get_WIRE_SIZE_UNITS_INPUT(CzuString& units) {
  units = szWireSizeUnitsInput;
  return 1;
}

int CZelObject::Get_UNIT_WIRE_SIZE() { return nUnitWireSize; }
