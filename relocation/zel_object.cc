// The relocation object's lifecycle: construction, initialisation from the
// request, the relocation database and the project's standard basis, the
// getters, the destructor and the fixed relocation sequence.
#include "relocation/zel_object.h"

#include <cstring>
#include <string_view>

#include "host/services.h"
#include "host/system_constants.h"
#include "host/text_buffer.h"
#include "relocdb/country_data_cache.h"
#include "relocdb/relocdb.h"
#include "report/report.h"

namespace {

// Type code of the project's standard-basis record.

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

// Copies the ZEL code of a location into code[512]; the empty text when the
// database cannot be opened or does not list the name.
void LookUpZelCode(const char* locationName, char (&code)[512]) {
  char* found = ZEL_RelocDB_GetCountrySymbol(locationName);
  CopyText(code, found ? found : "");
  delete[] found;
}

// One step of the relocation sequence: the status shown before the relocator
// runs (no status line when text is nullptr) and the relocator.
struct RelocationStep {
  int percent;
  const char* text;
  int (CZelObject::*relocator)();
};

}  // namespace

int CZelObject::Process() {
  if (!bEngrLocRelocated && !bPlantLocRelocated) {
    MessageBoxA(nullptr, "Neither Plant nor Engineering Location has been relocated.", "ZEL",
                MB_ICONWARNING);
    return 1;
  }

  // Declared inside the member, where the protected relocators can be named.
  // The percentages are the system's own; they do not rise steadily.
  static constexpr RelocationStep kSequence[] = {
      {10, "General Project Data (T)", &CZelObject::Process_TCardInfo},
      {95, "M1 Specs", &CZelObject::Process_M1CardInfo},
      {20, "Equipment", &CZelObject::Process_GEQUIPCardInfo},
      {30, "Civil", &CZelObject::Process_GCIVILCardInfo},
      {40, "Steel", &CZelObject::Process_GSTEELCardInfo},
      {30, "Electrical", &CZelObject::Process_GELECCardInfo},
      {40, "General Escalation", &CZelObject::Process_X1ESCNCardInfo},
      {40, "Equip Rental", &CZelObject::Process_ERCardInfo},
      {50, "Contractor", &CZelObject::Process_CDCardInfo},
      {60, "Engineering - Phase", &CZelObject::Process_ENPCardInfo},
      {60, "Engineering - Discipline rates", &CZelObject::Process_ENDCardInfo},
      {60, "Engineering - DRWG COUNT rates", &CZelObject::Process_DRWGCOUNTCardInfo},
      {70, "General Wage Rate", &CZelObject::Process_W1CardInfo},
      {80, "Craft Wage Rates", &CZelObject::Process_W2CardInfo},
      {0, nullptr, &CZelObject::Process_X4LOCCardInfo},
      {95, "Area Specs", &CZelObject::Process_AREACardInfo},
      {95, "PD Specs", &CZelObject::Process_PDCardInfo},
      {95, "PS Specs", &CZelObject::Process_PSCardInfo},
  };

  status_init("Relocation: ", 0, 0);
  status_write(5, 2, nullptr);
  status_write(5, 3, "Setting/Updating Info");
  status_write(5, 4, "");

  // Every relocator runs whatever the previous ones returned; only the last
  // result is the sequence's.
  int result = 0;
  for (const RelocationStep& step : kSequence) {
    if (step.text) status_write(step.percent, 4, step.text);
    result = (this->*step.relocator)();
  }

  status_write(100, 2, "Relocation: Completed");
  status_close();
  return result;
}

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

  char projectDir[512] = {};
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
  char text[512] = {};
  for (const TextField& field : textFields) {
    // A value that begins with a line feed counts as missing.
    if (record.GetValue(field.name, text) && text[0] != '\n') {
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
