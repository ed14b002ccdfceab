// Fixture for the design-card relocators: a US project on a
// 60 Hz supply imported into a temp folder, a relocation database with a 50 Hz
// metric location (GERMANY, code 36), a gauge location (UNITED STATES, 66) and
// Japan (11), and a relocation object built over both.
//
// Tests edit project_ and relocdb_ (interchange JSON) before calling Relocate.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cards/card_relocators.h"
#include "host/czu_config.h"
#include "host/czu_object.h"
#include "host/czu_project.h"
#include "host/interchange.h"
#include "host/quandex.h"
#include "host/services.h"
#include "host/text_buffer.h"
#include "relocation/relocation_context.h"
#include "relocation/zel_object.h"
#include "report/report.h"
#include "support/relocation_fixture.h"
#include "support/test_support.h"

namespace zu {
// Shows values by their text form and kind in test failures.
inline void PrintTo(const Value& value, std::ostream* os) {
  *os << "\"" << ValueToText(value) << "\" (kind " << static_cast<int>(value.kind) << ")";
}
}  // namespace zu

namespace design_cards {

using json = nlohmann::ordered_json;
using zel_test::Relocation;

inline json BaseProject() {
  return json::parse(R"({
  "project": "Design Cards", "scenario": "Base",
  "records": {
    "2326": {"Country Base": "US", "Units of Measure": "METRIC", "Currency Symbol": "USD",
             "Currency Description": "US Dollar", "Currency Conversion Rate": 1.0},
    "2210": {"GpVesselDesignCode": "CODE-US", "GpHeavyEquipmentLiftingOption": "GIN POLE"},
    "2214": {"GpFootingDepth": {"value": 4, "units": "FT"},
             "GpTypeAConcreteCost": {"value": 120, "units": "USD/M3"},
             "GpTypeBConcreteCost": {"value": 150, "units": "USD/M3"},
             "GpTypeCConcreteCost": {"value": 170, "units": "USD/M3"},
             "GpTypeDConcreteCost": {"value": 190, "units": "USD/M3"},
             "GpRebarCost": {"value": 0.9, "units": "USD/KG"},
             "GpJapanLocationIndex": "1.05",
             "GpWindVelocity": {"value": 100, "units": "MPH"},
             "GpSoilType": "SAND", "GpPileType": "TIMBER",
             "GpPercentOfHandExcavation": 10},
    "2254": {"GpSteelFinishType": "PAINT", "GpSeismicHorizontalAcceleration": "0.1"},
    "2216": {"GpPowerSupplyFrequency": "60",
             "GpTransmissionVoltage": "34.5", "GpHighVoltage": "13.8", "GpMediumVoltage": "4.16",
             "GpPrimaryLowVoltage": "0.48", "GpControlVoltage": "0.24", "GpLightingVoltage": "0.24",
             "GpHVMinimumwiresize": "2", "GpHVMaximumwiresize": "4/0",
             "GpMVMinimumwiresize": "6", "GpMVMaximumwiresize": "250",
             "GpLVMinimumwiresize": "12", "GpLVMaximumwiresize": "1/0",
             "GpLightingMinimumwiresize": "14", "GpControlminimumwireSize": "16"},
    "2215": {"GpPipingInstrumentDesignLevel": "STANDARD"},
    "2278": {"GpConstructionEscalationIndex": "2.0", "GpEngineeringEscalationIndex": "2.5",
             "GpEscalationBaseYear": "2015"},
    "2265": {"PsConstructionStartDay": "1", "PsConstructionStartMonth": "6",
             "PsConstructionStartYear": "2024", "PsTotalConstructionWeeks": "52"}
  },
  "itemsets": {
    "2233": [{"name": "Special Units",
              "fields": {"UmWireSizeInputUnits": "A", "UmDriverPowerInputUnits": "HP"}}],
    "2307": [{"name": "Item 1",
              "fields": {"CwWorkforceNumber": "1", "CwProductivityPercentAllCrafts": 100}}],
    "2317": [{"name": "Line 1",
              "fields": {"PdTransmissionPrimaryVoltage": {"value": 34.5, "units": "KV"}}}],
    "2318": [{"name": "Main 1",
              "fields": {"PdMainSubstationPrimaryVoltage": {"value": 13.8, "units": "KV"}}}],
    "2319": [{"name": "Unit 1",
              "fields": {"PdUnitSubstationPrimaryVoltage": {"value": 4.16, "units": "KV"}}}]
  },
  "areas": [
    {"name": "Area 1", "fields": {"ArFootingDepth": {"value": 4, "units": "FT"},
      "ArSoilType": "SAND", "ArPileType": "TIMBER", "ArPercentOfHandExcavation": 10}},
    {"name": "Area 2", "fields": {"ArFootingDepth": {"value": 6, "units": "FT"},
      "ArSoilType": "ROCK", "ArPileType": "STEEL", "ArPercentOfHandExcavation": 30}}
  ],
  "objects": {"Standard Basis Input File": {"Pressure Vessel Design Code": "CODE-US"}}
})");
}

inline json BaseRelocDb() {
  return json::parse(R"({"objects": {
  "###___Location Symbols": {"UNITED STATES": 66, "GERMANY": 36, "JAPAN": 11},
  "$$$___Country Data - 66": {
    "CountryName": "United States",
    "TCard_Currency Symbol_US": "USD", "TCard_GpCurrencyConversionRate_US": 1.0,
    "WCard(Productivity)_US": 100, "GELECCard_GpPowerSupplyFrequency": "60",
    "GCIVILCard_GpFootingDepth_METRIC": {"value": 1.2, "units": "M"},
    "GEQUIPCard_GpVesselDesignCode": "CODE-US"},
  "$$$___Country Data - 36": {
    "CountryName": "Germany",
    "TCard_Currency Symbol_US": "EUR", "TCard_GpCurrencyConversionRate_US": 0.8,
    "CurrencyLeveler_US": 2.0, "WCard(Productivity)_US": 80,
    "GCIVILCard_GpFootingDepth_METRIC": {"value": 1.5, "units": "M"},
    "GCIVILCard_GpTypeBConcreteCost_METRICval": 200,
    "GSTEELCard_GpRebarCost_METRICval": 1.3,
    "GCIVILCard_GpWindVelocity_METRIC": {"value": 120, "units": "KM/H"},
    "GCIVILCard_GpSoilType": "soft clay", "GCIVILCard_GpPileType": "BORED",
    "AREACard_ArPercentOfHandExcavation": 25,
    "GEQUIPCard_GpVesselDesignCode": "CODE-DE",
    "GEQUIPCard_GpHeavyEquipmentLiftingOption": "CRAWLER CRANE",
    "GSTEELCard_GpSteelFinishType": "GALVANIZED",
    "GSTEELCard_GpSeismicHorizontalAcceleration": "0.05",
    "GELECCard_GpPowerSupplyFrequency": "50",
    "GINSTRCard_GpPipingInstrumentDesignLevel": "DETAILED"},
  "$$$___Country Data - 11": {
    "CountryName": "JAPAN", "TCard_GpCurrencyConversionRate_US": 110,
    "WCard(Productivity)_US": 90, "GELECCard_GpPowerSupplyFrequency": "60"},
  "###___RelocSet_GCIVILCard_ToRules": {"GpCivilDesignCode": "EURO-CIVIL"},
  "###___RelocSet_AREACard_ToRules": {"ArAreaDesignCode": "EURO-AREA"},
  "###___RelocSet_GSTEELCard_ToRules": {"GpSteelDesignCode": "EURO-STEEL"},
  "###___RelocSet_GELECCard_VOLT_FREQ50_ToRules": {
    "GpTransmissionVoltage": "33", "GpHighVoltage": "11", "GpMediumVoltage": "3.3",
    "GpPrimaryLowVoltage": "0.4", "GpControlVoltage": "0.23", "GpLightingVoltage": "0.23"},
  "###___RelocSet_GELECCard_VOLT_FREQ60_ToRules": {
    "GpTransmissionVoltage": "34.5", "GpHighVoltage": "13.8", "GpMediumVoltage": "4.16",
    "GpPrimaryLowVoltage": "0.48"},
  "###___RelocSet_X1ESCNCard_Constr_ToRules": {
    "GpConstructionEscalationIndex": "3.5", "GpEscalationBaseYear": "2020"},
  "###___RelocSet_X1ESCNCard_Engr_ToRules": {
    "GpEngineeringEscalationIndex": "4.0", "GpEscalationBaseYear": "2021"}
}})");
}

// The report lines from the heading row on: what every design card writes
// before its own rows.
inline const std::string kColumnHeadings =
    "\nZEQ#|                                         |                Before |      After "
    "Relocation";

class DesignCardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zu::SetCacheDirOverride(tmp_.path().c_str());
    cwd_.emplace(tmp_.path());
  }
  void TearDown() override {
    object_.reset();
    zu::SetCacheDirOverride("");
  }

  // Imports project_ and relocdb_ and builds the relocation object; sentinel
  // names keep a location.
  zel_test::Relocation& Relocate(const char* plant, const char* engr = kRetainSentinel) {
    object_.reset();
    const std::string dir = tmp_ / "project";
    auto imported = zu::ImportProject(dir, project_.dump(), "project.json");
    EXPECT_TRUE(imported.ok) << imported.error;
    auto db = zu::ImportObjectDatabase(tmp_ / "ZEL", relocdb_.dump(), "relocdb.json");
    EXPECT_TRUE(db.ok) << db.error;
    EXPECT_TRUE(zu::SetCurrentProject(dir));
    project_handle_.emplace(CzuProject::FromDirectory(dir));

    QUANDEX request{};
    CopyText(request.szPlantLocation, plant);
    CopyText(request.szEngrLocation, engr);
    CopyText(request.szProjCountrySymbol, "US");
    request.bRetainSchedule = retain_schedule_;
    request.bRetainConstrEscalation = retain_constr_;
    request.bRetainEngrEscalation = retain_engr_;
    object_ = std::make_unique<zel_test::Relocation>(*project_handle_, &request);
    host_.Clear();
    return *object_;
  }

  std::string StdPath() const { return tmp_ / "project/STD"; }

  // Everything written to the report so far.
  std::string Report() const {
    if (object_) object_->FlushReport();
    return zel_test::ReadFile(tmp_ / kReportFileName);
  }

  // A committed value of a record, an item-set entry or an area (kNone when absent).
  zu::Value RecordField(int typeCode, const char* name) {
    CzuProjectConfig record(1, typeCode, StdPath().c_str(), nullptr, "", nullptr, 0, nullptr);
    const zu::Value* value = record.Find(name);
    return value ? *value : zu::Value{};
  }
  zu::Value EntryField(int typeCode, const char* entry, const char* name) {
    CzuProjectConfigItem item(1, typeCode, StdPath().c_str(), nullptr, entry, "", "", 0, nullptr);
    const zu::Value* value = item.Find(name);
    return value ? *value : zu::Value{};
  }
  zu::Value AreaField(const char* area, const char* name) {
    CzuProjectObject object(area, 155, *project_handle_, 0);
    const zu::Value* value = object.Find(name);
    return value ? *value : zu::Value{};
  }
  bool RecordExists(int typeCode) {
    CzuProjectConfig record(1, typeCode, StdPath().c_str(), nullptr, "", nullptr, 0, nullptr);
    return record.IsValid() != 0;
  }

  // The report with its text value row: "\n" tag "|" name, before, after.
  static std::string Row(const char* tag, const char* name, const char* before, const char* after) {
    char row[512];
    FormatText(row, sizeof row, "\n%s|%-40.40s | %21.21s | %21.21s", tag, name, before, after);
    return row;
  }

  zel_test::TempDir tmp_;
  zel_test::RecordingHost host_;
  std::optional<zel_test::ScopedCurrentDir> cwd_;
  json project_ = BaseProject();
  json relocdb_ = BaseRelocDb();
  int retain_schedule_ = 0;
  int retain_constr_ = 0;
  int retain_engr_ = 0;
  std::optional<CzuProject> project_handle_;
  std::unique_ptr<zel_test::Relocation> object_;
};

}  // namespace design_cards
