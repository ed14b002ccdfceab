// Relocation database lookups that need no relocation object.
#include "relocdb/relocdb.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/czu_config.h"
#include "host/czu_object.h"
#include "host/czu_odb.h"
#include "host/czu_slot.h"
#include "host/lookups.h"
#include "host/missing_value.h"
#include "host/services.h"
#include "host/system_constants.h"
#include "host/text_buffer.h"
#include "host/units.h"

namespace {

// Standard voltages in kV, by position: transmission, high, medium, primary
// low, control, lighting (the order of the user's specified voltages).
struct StandardVoltage {
  double at50Hz;
  double at60Hz;
};
// ZEL_GetStdVoltage searches one column and answers from the other, so each row is a pair: 4.16 at
// 60 Hz stands for 3.3 at 50 Hz. The row order matters as well, because a user voltage is tied to
// its row by position.
constexpr StandardVoltage kStandardVoltages[] = {
    {33.0, 34.5}, {11.0, 13.8}, {3.3, 4.16}, {0.415, 0.48}, {0.23, 0.24}, {0.23, 0.24},
};
constexpr double kVoltageTolerance = 0.001;

// A stored ZEL code number as the integer it names; nothing when the stored
// number cannot be one (an unusable database entry must not crash the lookup).
bool ZelCodeFromNumber(double number, int& code) {
  // Converting a double whose whole part does not fit an int is undefined, so the range is tested
  // first. The limits lie one past the int range because the fraction is dropped: 2147483647.9
  // still gives 2147483647, while 2147483648 is refused.
  if (!std::isfinite(number) || number >= 2147483648.0 || number <= -2147483649.0) return false;
  code = static_cast<int>(number);  // the fraction is cut off
  return true;
}

// The user voltage text as a number: leading number, blanks and units allowed
// after it; false when the text does not start with a number.
bool LeadingNumber(const char* text, double& number) {
  if (!text) return false;
  char* end = nullptr;
  number = std::strtod(text, &end);
  // strtod leaves end at text when it finds no number. "13.8 KV" gives 13.8 and stops at the
  // blank; "KV 13.8" gives false.
  return end != text && std::isfinite(number);
}

}  // namespace

int ZEL_RelocDB_GetPath(char* path) {
  if (!path) return 0;
  char cacheDir[kTextSize] = "";
  UVERegGetInstallDir("SystemCacheDir", cacheDir, sizeof cacheDir);
  // Joined as the system writes paths: messages name it.
  FormatText(path, kTextSize, "%s%c%s", cacheDir,
             static_cast<char>(std::filesystem::path::preferred_separator), "ZEL");
  return 1;
}

int ZEL_RelocDB_GetCountryDataName(const char* zelCode, CzuString& name) {
  CzuString code(zelCode);
  // CountryDataName in relocdb_check.cc builds the same name; the two must agree, or the checks
  // would look at other objects than the lookups.
  code.MakeUpper();
  name = CzuString(kCountryDataPrefix) + code.Text();
  return 1;
}

char* ZEL_RelocDB_GetCountrySymbol(const char* locationName) {
  char path[kTextSize];
  ZEL_RelocDB_GetPath(path);
  CzuODB database(0, path, 0);
  if (!database.IsValid()) {
    m_printf("zuZEL.IsValid() - SOTamo ERROR in ZEL_DetZelValues_RelocDB_GetCountrySymbol\n");
    return nullptr;
  }
  // Allocated only after the database proved valid, so the nullptr return leaves nothing to free.
  // From here on a failed lookup is reported as an empty text, which the caller still has to
  // delete[].
  char* code = new char[kTextSize];
  code[0] = '\0';
  database.Open(0);
  if (!locationName) {
    m_printf("Invalid Input - SOTamo ERROR in ZEL_DetZelValues_RelocDB_GetCountrySymbol\n");
  } else {
    CzuString slot(locationName);
    slot.MakeUpper();
    double number = 0;
    int codeNumber = 0;
    // A stored number that is no usable code ends in the same message as an unlisted name. A
    // stored 24.7 gives "24".
    if (database.GetValue(kLocationSymbolsObject, slot.Text(), number, nullptr, 0, 0) &&
        ZelCodeFromNumber(number, codeNumber)) {
      FormatText(code, kTextSize, "%d", codeNumber);
    } else {
      m_printf("Unable to determine the country code for %s in relocation DB\n", slot.Text());
    }
  }
  database.Close(0);
  return code;
}

int ZEL_Get_DisplayListPlantLocation(CStrList& locations) {
  char path[kTextSize];
  ZEL_RelocDB_GetPath(path);
  CzuODB database(0, path, 0);
  if (!database.IsValid()) {
    m_printf("CODE ERROR - ERROR in ZEL_DetermineZelValues_RelocDB\n");
    return 0;
  }
  database.Open(0);
  CStrList codes;  // the ZEL codes are not shown
  database.LoadAllSlots(kLocationSymbolsObject, locations, codes);
  database.Close(0);
  return 1;
}

int ZEL_RelocDB_GetLocationCodes(std::vector<std::pair<std::string, std::string>>& locations) {
  char path[kTextSize];
  ZEL_RelocDB_GetPath(path);
  CzuODB database(0, path, 0);
  if (!database.IsValid()) return 0;
  // Built aside and moved over the caller's list at the end, so earlier entries are replaced, not
  // added to. When the location symbols object is not valid, the list becomes empty and the result
  // is still 1.
  std::vector<std::pair<std::string, std::string>> listed;
  CzuGenericObject symbols(0, path, kLocationSymbolsObject);
  if (symbols.IsValid()) {
    // A name is looked up in upper case, and the first slot of a name counts.
    std::unordered_map<std::string, const zu::Value*> byName;
    // emplace keeps the first value of a repeated name. The map points into the fields of symbols,
    // which must stay alive and unchanged while the map is used.
    for (const auto& field : symbols.fields()) byName.emplace(field.first, &field.second);
    for (const auto& field : symbols.fields()) {
      CzuString slot(field.first.c_str());
      slot.MakeUpper();
      std::string code;
      // The listed name itself is not the key: a slot "Paris" gets the code stored under "PARIS",
      // or "" when there is no such slot.
      const auto found = byName.find(slot.str());
      if (found != byName.end()) {
        CzuSlot value;
        value.set_value(*found->second);
        double number = 0;
        int codeNumber = 0;
        if (value.GetValue(number) && ZelCodeFromNumber(number, codeNumber)) {
          code = std::to_string(codeNumber);
        }
      }
      listed.emplace_back(field.first, std::move(code));
    }
  }
  locations = std::move(listed);
  return 1;
}

int ZEL_GetCurrencyInfo(const char* locationName, char* currencyName, char* currencySymbol) {
  char projectName[kNameSize] = "";
  char scenarioName[kNameSize] = "";
  CzuUVELib::GetCurrentProjectScenario(projectName, scenarioName);
  // The project is opened only to check that there is a current one.
  CzuProject project(1, projectName, scenarioName, 0, nullptr, nullptr, 0);
  if (!project.IsValid()) return 0;
  return ZEL_GetCurrencyInfo_2(&project, locationName, currencyName, currencySymbol);
}

// The project plays no part in the result, which depends on the location name and the database
// alone. The result is 1 only when both texts were read.
int ZEL_GetCurrencyInfo_2(CzuProject* /*project*/, const char* locationName, char* currencyName,
                          char* currencySymbol) {
  char zelCode[kTextSize] = "";
  // The unique_ptr frees the new[] text. Without a code zelCode stays empty, and the object name
  // built from it is the bare prefix.
  if (std::unique_ptr<char[]> code{ZEL_RelocDB_GetCountrySymbol(locationName)}) {
    CopyText(zelCode, code.get());
  }
  CzuString objectName;
  ZEL_RelocDB_GetCountryDataName(zelCode, objectName);
  char path[kTextSize];
  ZEL_RelocDB_GetPath(path);

  // Reads one text slot into output; output is left as it was when missing.
  const auto readText = [&](const char* slot, char* output) {
    char text[kTextSize] = "";
    double number = 0;
    if (!_zu_ld_11(path, objectName.Text(), slot, text, number, "", sizeof text)) return false;
    if (output) CopyText(output, kTextSize, text);
    return true;
  };
  // Both slots are read before the results are combined, so a missing name does not keep the
  // symbol from being filled in. One output can therefore be set although the function returns 0.
  const bool haveName = readText("TCard_Currency Name", currencyName);
  const bool haveSymbol = readText("TCard_Currency Symbol", currencySymbol);
  return haveName && haveSymbol ? 1 : 0;
}

int ZEL_DetCountryAndBaseCodes_fromSTD(const char* storeName, CzuProject* project,
                                       char* countrySymbol, char* countryBase) {
  if (!project) {
    m_printf("FATAL ERROR: Tcards Validity failed in ZEL_DetCountryAndBaseCodes_fromSTD: SOTamo");
    return 0;
  }
  CzuProjectConfig record(project->UserInstance(), kStandardBasisRecord, storeName, nullptr,
                          project->ProjectName(), nullptr, 0, nullptr);
  if (!record.IsValid()) {
    m_printf("FATAL ERROR: Tcards Validity failed in ZEL_DetCountryAndBaseCodes_fromSTD: SOTamo");
    return 0;
  }
  char base[kTextSize] = "";
  if (!record.GetValue("Country Base", base) || IsMissingValue(base)) {
    m_printf("ERROR in ZEL_DetCountryAndBaseCodes_fromSTD SOTamo -");
    return 0;
  }
  if (countryBase) CopyText(countryBase, kTextSize, base);
  char symbol[kTextSize] = "";
  // The symbol is optional: a record with the base "US" and no symbol gives "US" for both. Nothing
  // is written before the base has been accepted, which keeps the outputs unchanged on failure.
  const bool haveSymbol = record.GetValue("Country Symbol", symbol) && !IsMissingValue(symbol);
  if (countrySymbol) CopyText(countrySymbol, kTextSize, haveSymbol ? symbol : base);
  return 1;
}

// Within one base the type tells where the move starts and ends. With base US, US to US is 1, US
// to 24 is 2, 24 to US is 3 and 24 to 29 is 4. Equal symbols are tested first, or US to US would
// come out as 2.
int GetRelocationType(const char* presentSymbol, const char* presentBase, const char* newSymbol,
                      const char* newBase) {
  if (EqualsNoCase(presentBase, newBase)) {
    if (EqualsNoCase(presentSymbol, newSymbol)) return 1;
    if (EqualsNoCase(presentSymbol, presentBase)) return 2;
    if (EqualsNoCase(newSymbol, presentBase)) return 3;
    return 4;
  }
  // Between different bases only a move to the new base itself has a type.
  if (EqualsNoCase(newBase, newSymbol)) return 11;
  m_printf("ERROR - Country Bases different. NOT HANDLED GetRelocationType - SOTamo Please report");
  return 0;
}

int ZEL_GetStdVoltage(CzuString frequencyFrom, double voltage, CzuString frequencyTo,
                      double& result, const char* units, CStrList userVoltages) {
  result = 0;
  // With equal frequencies the voltage goes back untouched, in the caller's units and without any
  // conversion.
  if (frequencyFrom.Compare(frequencyTo.Text()) == 0) {
    result = voltage;
    return 1;
  }
  char unitsText[kTextSize] = "";
  double kilovolts = voltage;
  units_adjust(units, "KV", voltage, kilovolts, unitsText, "", "b", sizeof unitsText);

  // Only the exact text "50" selects the 50 Hz column for the search; any other source frequency
  // is searched as 60 Hz.
  const bool from50Hz = frequencyFrom.Compare("50") == 0;
  const auto searched = [&](const StandardVoltage& v) { return from50Hz ? v.at50Hz : v.at60Hz; };
  const auto answer = [&](const StandardVoltage& v) { return from50Hz ? v.at60Hz : v.at50Hz; };

  bool matched = false;
  for (const StandardVoltage& standard : kStandardVoltages) {
    if (std::fabs(searched(standard) - kilovolts) <= kVoltageTolerance) {
      result = answer(standard);
      matched = true;
      break;
    }
  }
  // User voltages are tried only when no standard one matched, and are read as kV. If the third
  // entry is "4.0", a 60 Hz voltage of 4.0 kV gets the third row's 3.3. A skipped entry still uses
  // up its position, so later entries keep their rows.
  for (std::size_t position = 0; !matched && position < std::size(kStandardVoltages); ++position) {
    const CzuString user(userVoltages.GetTextAt(position));
    double userKilovolts = 0;
    if (user.IsEmpty() || !LeadingNumber(user.Text(), userKilovolts)) continue;
    if (std::fabs(userKilovolts - kilovolts) <= kVoltageTolerance) {
      result = answer(kStandardVoltages[position]);
      matched = true;
    }
  }
  // A voltage that matches nothing keeps its value; the conversion below then takes it from kV
  // back to the caller's units.
  if (!matched) result = kilovolts;
  units_adjust("KV", units, result, result, unitsText, "", "b", sizeof unitsText);
  return 1;
}
