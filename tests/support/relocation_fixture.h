// The one fixture of the relocation and card suites: a project and the
// relocation database as editable interchange JSON, imported into a temporary
// folder that is also the current directory (the report lands there) and the
// system cache directory (the database "ZEL" and the currency list live there),
// the relocation object over them, the recorded host calls and the report.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cards/card_relocators.h"
#include "host/czu_config.h"
#include "host/czu_object.h"
#include "host/czu_project.h"
#include "host/interchange.h"
#include "host/quandex.h"
#include "host/services.h"
#include "host/system_constants.h"
#include "host/text_buffer.h"
#include "relocation/relocation_context.h"
#include "relocation/zel_object.h"
#include "report/report.h"
#include "support/test_support.h"

namespace zu {
// Shows values by their text form and kind in test failures.
inline void PrintTo(const Value& value, std::ostream* os) {
  *os << "\"" << ValueToText(value) << "\" (kind " << static_cast<int>(value.kind) << ")";
}
}  // namespace zu

namespace zel_test {

using ordered_json = nlohmann::ordered_json;
using json = nlohmann::ordered_json;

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

// The relocation tests' data, tests/data/relocation/<name>: interchange
// documents that the fixture imports.
inline ordered_json RelocationTestData(const std::string& name) {
  return ordered_json::parse(ReadFile(std::string(ZEL_RELOCATION_TEST_DATA_DIR) + "/" + name));
}

// The projects. The suites' expectations rest on projects that differ in what
// no suite can share: the units of measure (IP against METRIC), the wire-size
// input units (blank against "A") and which cards exist at all.
//
// A US project ("Demo Plant", country base US, symbol US, IP units, 60 Hz)
// with every card that the relocation object itself reads, the T card among
// them.
inline constexpr const char* kRelocationProject = "project.json";
// A US METRIC project on a 60 Hz supply with the design cards, two areas, the
// power distribution sets and the standard basis object.
inline constexpr const char* kDesignCardsProject = "design-cards-project.json";
// A bare US IP project ("Demo Plant") with only the units and electrical cards,
// that the cost-card suites give the cards they relocate.
inline constexpr const char* kCostCardsProject = "cost-cards-project.json";

// The one relocation database of the relocation tests. Locations: UNITED
// STATES 66 (base), GERMANY 36 (EUR, rate 2, leveler 2, productivity 80, a 50 Hz
// metric location with civil, steel, equipment and instrument data), FRANCE 37
// (rate 0.5), BRAZIL 24 (a gauge location), JAPAN 11 (60 Hz), UNITED KINGDOM 41
// (GBP, rate 0.5) and PORTUGAL 40 (listed without country data), with the
// design cards' rule sets.
inline constexpr const char* kRelocationDatabase = "relocdb.json";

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

// The report lines from the heading row on: what every design card writes
// before its own rows.
inline const std::string kColumnHeadings =
    "\nZEQ#|                                         |                Before |      After "
    "Relocation";

// The fields of entry `name` of an exported item set; null when absent.
inline ordered_json EntryFields(const ordered_json& item_set, const std::string& name) {
  if (!item_set.is_array()) return nullptr;
  for (const ordered_json& entry : item_set) {
    if (entry["name"] == name) return entry["fields"];
  }
  return nullptr;
}

// The entry names of an exported item set, in order.
inline std::vector<std::string> EntryNames(const ordered_json& item_set) {
  std::vector<std::string> names;
  if (!item_set.is_array()) return names;
  for (const ordered_json& entry : item_set) names.push_back(entry["name"].get<std::string>());
  return names;
}

// A list of n texts made by prefix + number (1-based).
inline ordered_json NumberedList(int n, const std::string& prefix = "") {
  ordered_json list = ordered_json::array();
  for (int i = 1; i <= n; ++i) list.push_back(prefix + std::to_string(i));
  return list;
}

class RelocationFixture : public ::testing::Test {
 protected:
  RelocationFixture() { zu::SetCacheDirOverride(tmp_.path().c_str()); }
  ~RelocationFixture() override {
    relocation_.reset();
    project_handle_.reset();
    zu::SetCacheDirOverride("");
  }

  // ---- the data, edited before Import or Relocate ----

  void SetUp() override { Restart(); }

  // The default project and database with the suite's own data on them, again
  // for each case of a table.
  void Restart() {
    relocation_.reset();
    project_handle_.reset();
    project_ = RelocationTestData(kRelocationProject);
    relocdb_ = RelocationTestData(kRelocationDatabase);
    SetUpData();
  }
  // What a suite changes in the default data for all its tests.
  virtual void SetUpData() {}
  // Replaces the project with one of the named projects above.
  void UseProject(const char* name) { project_ = RelocationTestData(name); }

  // The country data of a location, by its ZEL code or its listed name.
  ordered_json& CountryData(const std::string& location) {
    std::string code = location;
    const ordered_json& symbols = relocdb_["objects"]["###___Location Symbols"];
    if (symbols.contains(location)) code = std::to_string(symbols[location].get<int>());
    return relocdb_["objects"]["$$$___Country Data - " + code];
  }
  void SetCountryDataValue(const std::string& location, const std::string& slot,
                           const ordered_json& value) {
    CountryData(location)[slot] = value;
  }
  ordered_json& ItemSet(int typeCode) { return project_["itemsets"][std::to_string(typeCode)]; }
  // Sets the project's country base, and the currency slots that need it.
  void SetCountryBase(const std::string& base) {
    project_["records"][std::to_string(kStandardBasisRecord)]["Country Base"] = base;
    for (auto& [name, object] : relocdb_["objects"].items()) {
      if (name.rfind("$$$___Country Data - ", 0) != 0) continue;
      for (const char* slot : {"TCard_Currency Symbol_", "TCard_GpCurrencyConversionRate_",
                               "CurrencyLeveler_", "WCard(Productivity)_"}) {
        if (object.contains(std::string(slot) + "US")) {
          object[std::string(slot) + base] = object[std::string(slot) + "US"];
        }
      }
    }
  }

  // ---- import, relocate, export ----

  // Imports the database (none when relocdb_ is null) and the project, and
  // opens the project as the host's current project.
  void Import() {
    relocation_.reset();
    project_handle_.reset();
    if (!relocdb_.is_null()) {
      auto db = zu::ImportObjectDatabase(tmp_ / "ZEL", relocdb_.dump(), "relocdb.json");
      ASSERT_TRUE(db.ok) << db.error;
    }
    auto imported = zu::ImportProject(ProjectDir(), project_.dump(), "project.json");
    ASSERT_TRUE(imported.ok) << imported.error;
    ASSERT_TRUE(zu::SetCurrentProject(ProjectDir()));
    project_handle_.emplace(CzuProject::FromDirectory(ProjectDir()));
    ASSERT_TRUE(project_handle_->IsValid());
  }
  // The project opened by the last Import.
  CzuProject& Project() { return *project_handle_; }

  // Builds the relocation object for request over the imported project; the
  // host calls made by its initialisation are dropped.
  Relocation& Relocate(QUANDEX request) {
    relocation_.reset();
    relocation_ = std::make_unique<Relocation>(Project(), &request);
    host_.Clear();
    return *relocation_;
  }
  // Imports both stores and relocates to the two locations (nullptr: retain)
  // with the retain choices below and the project's country base as its
  // country symbol.
  Relocation& Relocate(const char* plant, const char* engr = nullptr) {
    Import();
    QUANDEX request = Request(plant, engr);
    const ordered_json& basis = project_["records"][std::to_string(kStandardBasisRecord)];
    CopyText(request.szProjCountrySymbol, basis.value("Country Base", "").c_str());
    request.bRetainSchedule = retain_schedule_;
    request.bRetainConstrEscalation = retain_constr_;
    request.bRetainEngrEscalation = retain_engr_;
    return Relocate(request);
  }

  std::string ProjectDir() const { return tmp_ / "project"; }
  std::string StdPath() const { return tmp_ / (std::string("project/") + kStandardBasisStore); }
  std::string ReportPath() const { return tmp_ / kReportFileName; }
  // Everything written to the report so far.
  std::string Report() const {
    if (relocation_) relocation_->FlushReport();
    return ReadFile(ReportPath());
  }

  // The project's stores as an interchange document.
  ordered_json ExportedProject() const {
    std::string text;
    auto exported = zu::ExportProject(ProjectDir(), text);
    EXPECT_TRUE(exported.ok) << exported.error;
    return ordered_json::parse(text);
  }
  ordered_json Record(int typeCode) const {
    return ExportedProject()["records"][std::to_string(typeCode)];
  }
  // The item set typeCode of the export; null when the set does not exist.
  ordered_json ExportedItemSet(int typeCode) const {
    const ordered_json document = ExportedProject();
    const std::string key = std::to_string(typeCode);
    if (!document.contains("itemsets") || !document["itemsets"].contains(key)) return nullptr;
    return document["itemsets"][key];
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
    CzuProjectObject object(area, 155, Project(), 0);
    const zu::Value* value = object.Find(name);
    return value ? *value : zu::Value{};
  }
  bool RecordExists(int typeCode) {
    CzuProjectConfig record(1, typeCode, StdPath().c_str(), nullptr, "", nullptr, 0, nullptr);
    return record.IsValid() != 0;
  }

  // ---- the host log and the report rows ----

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

  // The report with its text value row: "\n" tag "|" name, before, after.
  static std::string Row(const char* tag, const char* name, const char* before, const char* after) {
    char row[kTextSize];
    FormatText(row, sizeof row, "\n%s|%-40.40s | %21.21s | %21.21s", tag, name, before, after);
    return row;
  }

  TempDir tmp_;
  RecordingHost host_;
  ScopedCurrentDir cwd_{tmp_.path()};
  ordered_json project_;
  ordered_json relocdb_;
  // The request's retain choices for Relocate.
  int retain_schedule_ = 0;
  int retain_constr_ = 0;
  int retain_engr_ = 0;

 private:
  std::optional<CzuProject> project_handle_;
  std::unique_ptr<Relocation> relocation_;
};

// The design-card suites: the design-cards project, and GERMANY at the rate
// and pile type their expected values are worked out with.
class DesignCardTest : public RelocationFixture {
 protected:
  void SetUpData() override {
    UseProject(kDesignCardsProject);
    SetCountryDataValue("GERMANY", "TCard_GpCurrencyConversionRate_US", 0.8);
    SetCountryDataValue("GERMANY", "GCIVILCard_GpPileType", "BORED");
  }
};

// The cost-card suites: the cost-cards project, and GERMANY with a neutral
// currency leveler and the productivity their expected values are worked out
// with.
class CostCardTest : public RelocationFixture {
 protected:
  void SetUpData() override {
    UseProject(kCostCardsProject);
    SetCountryDataValue("GERMANY", "CurrencyLeveler_US", 1.0);
    SetCountryDataValue("GERMANY", "WCard(Productivity)_US", 95);
  }
};

}  // namespace zel_test
