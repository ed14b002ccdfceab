// A small project and relocation database for the relocation suites, built in
// a temporary folder that is also the current directory (the report lands
// there) and the system cache directory (the database "ZEL" and the currency
// list live there).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "host/czu_project.h"
#include "host/interchange.h"
#include "host/quandex.h"
#include "host/services.h"
#include "relocation/relocation_context.h"
#include "relocation/zel_object.h"
#include "support/test_support.h"

namespace zel_test {

using ordered_json = nlohmann::ordered_json;

// A relocation object built through its public constructor, the context its
// card relocators read and the wire-size decision the units card passes on to
// the electrical card. Tests call the card relocators on context, changing
// single fields of it first where a case needs a value the database rarely
// gives.
struct Relocation {
  Relocation(CzuProject& project, QUANDEX* request)
      : object(std::make_unique<CZelObject>(project, request)),
        context(MakeRelocationContext(*object)),
        wireSize(CurrentWireSizeUnits(*object)) {}

  // Everything written to the report so far reaches the file.
  void FlushReport() const {
    if (context.report) std::fflush(context.report);
  }

  std::unique_ptr<CZelObject> object;
  RelocationContext context;
  WireSizeUnits wireSize;
};

// A US project (country base US, symbol US) with every card that the
// relocation object itself reads.
inline ordered_json BaseProject() {
  return ordered_json::parse(R"({
    "project": "Demo Plant",
    "scenario": "Base",
    "records": {
      "2326": {"Country Base": "US", "Country Symbol": "US", "Units of Measure": "IP",
               "Currency Symbol": "USD", "Currency Description": "US DOLLARS",
               "Currency Conversion Rate": 1.0, "Contingencies - %": 15.0},
      "2230": {"Currency Description": "US DOLLARS", "Currency Conversion Rate": 1.0,
               "Currency Name": "US Dollar", "Currency Symbol": "USD", "Country Symbol": "US",
               "Country Base": "US", "Project Location": "HOUSTON", "Prepared by": "J. Doe",
               "Job Number": "7", "Units of Measure": "IP", "Contract Option": 0.0,
               "Contingencies - %": "15\n"},
      "2216": {"GpPowerSupplyFrequency": "60", "GpTransmissionVoltage": "138",
               "GpHighVoltage": "13.8", "GpMediumVoltage": "4.16", "GpPrimaryLowVoltage": "0.48",
               "GpControlVoltage": "0.12", "GpLightingVoltage": "0.277"}
    },
    "itemsets": {
      "2307": [{"name": "Item 1", "fields": {"CwWorkforceNumber": "1",
                                             "CwProductivityPercentAllCrafts": 100.0}}],
      "2233": [{"name": "Special Units", "fields": {"UmWireSizeInputUnits": " "}}]
    }
  })");
}

// Locations: UNITED STATES 66 (base), GERMANY 36 (rate 2, leveler 2,
// productivity 80), FRANCE 37 (rate 0.5), BRAZIL 24 (a gauge location).
inline ordered_json BaseRelocDB() {
  return ordered_json::parse(R"({
    "objects": {
      "###___Location Symbols": {"UNITED STATES": 66, "GERMANY": 36, "FRANCE": 37, "BRAZIL": 24},
      "$$$___Country Data - 66": {
        "TCard_Currency Symbol_US": "USD", "TCard_Currency Name_US": "US Dollar",
        "TCard_Currency Description_US": "US DOLLARS", "TCard_GpCurrencyConversionRate_US": 1.0,
        "CurrencyLeveler_US": 1.0, "WCard(Productivity)_US": 100.0,
        "GELECCard_GpPowerSupplyFrequency": "60"},
      "$$$___Country Data - 36": {
        "TCard_Currency Symbol_US": "EUR", "TCard_Currency Name_US": "Euro",
        "TCard_Currency Description_US": "EURO", "TCard_Project Location": "FRANKFURT",
        "TCard_Prepared by": "ZEL", "TCard_Job Number-Version": 12.7,
        "TCard_GpCurrencyConversionRate_US": 2.0, "CurrencyLeveler_US": 2.0,
        "WCard(Productivity)_US": 80.0, "GELECCard_GpPowerSupplyFrequency": "50 Hz",
        "GCIVILCard_GpSoilType": "soft clay", "GCIVILCard_GpPileType": "None",
        "GCIVILCard_GpFootingDepth_IP": {"value": 4.5, "units": "FT"}},
      "$$$___Country Data - 37": {
        "TCard_GpCurrencyConversionRate_US": 0.5, "CurrencyLeveler_US": 1.0},
      "$$$___Country Data - 24": {
        "TCard_GpCurrencyConversionRate_US": 5.0, "WCard(Productivity)_US": 50.0}
    }
  })");
}

// Everything a relocation test needs: the folder, the recording host, the
// imported stores and the project opened as the host's current project.
class RelocationFixture : public ::testing::Test {
 protected:
  void TearDown() override { zu::SetCacheDirOverride(""); }

  // Imports both stores and opens the project.
  void Build(const ordered_json& project, const ordered_json& relocdb) {
    zu::SetCacheDirOverride(tmp_.path().c_str());
    if (!relocdb.is_null()) {
      auto db = zu::ImportObjectDatabase(tmp_ / "ZEL", relocdb.dump(), "relocdb.json");
      ASSERT_TRUE(db.ok) << db.error;
    }
    auto imported = zu::ImportProject(ProjectDir(), project.dump(), "project.json");
    ASSERT_TRUE(imported.ok) << imported.error;
    ASSERT_TRUE(zu::SetCurrentProject(ProjectDir()));
    project_ = std::make_unique<CzuProject>(CzuProject::FromDirectory(ProjectDir()));
    ASSERT_TRUE(project_->IsValid());
  }
  void Build() { Build(BaseProject(), BaseRelocDB()); }

  std::string ProjectDir() const { return tmp_ / "project"; }
  std::string ReportPath() const { return tmp_ / "ZelReport.txt"; }
  std::string Report() const { return ReadFile(ReportPath()); }

  ordered_json ExportedProject() const {
    std::string text;
    auto exported = zu::ExportProject(ProjectDir(), text);
    EXPECT_TRUE(exported.ok) << exported.error;
    return ordered_json::parse(text);
  }
  ordered_json Record(int typeCode) const {
    return ExportedProject()["records"][std::to_string(typeCode)];
  }

  // The host log lines of one kind of call, as JSON.
  std::vector<ordered_json> Calls(const std::string& call) const {
    std::vector<ordered_json> calls;
    for (const std::string& line : host_.lines()) {
      auto parsed = ordered_json::parse(line);
      if (parsed["call"] == call) calls.push_back(parsed);
    }
    return calls;
  }
  // Every status call in order, as its log line.
  std::vector<std::string> StatusLines() const {
    std::vector<std::string> lines;
    for (const std::string& line : host_.lines()) {
      if (line.find("\"call\":\"status_") != std::string::npos) lines.push_back(line);
    }
    return lines;
  }

  TempDir tmp_;
  RecordingHost host_;
  ScopedCurrentDir cwd_{tmp_.path()};
  std::unique_ptr<CzuProject> project_;
};

// A request for the two locations (nullptr: retain).
inline QUANDEX Request(const char* plant, const char* engr) {
  QUANDEX request{};
  std::snprintf(request.szPlantLocation, sizeof request.szPlantLocation, "%s",
                plant ? plant : kRetainSentinel);
  std::snprintf(request.szEngrLocation, sizeof request.szEngrLocation, "%s",
                engr ? engr : kRetainSentinel);
  return request;
}

// The report with its date line replaced by " Date          | <date>", after
// checking that the date has the asctime form.
inline std::string WithoutDate(const std::string& report) {
  static const std::regex kDate(
      R"(\n Date          \| [A-Z][a-z]{2} [A-Z][a-z]{2} [ 1-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9] [0-9]{4}\n )");
  std::string replaced = std::regex_replace(report, kDate, "\n Date          | <date>\n ");
  EXPECT_NE(replaced, report) << "no date line in the asctime form";
  return replaced;
}

}  // namespace zel_test
