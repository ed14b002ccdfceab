// Fixture for the design-card relocators: a US metric project on a 60 Hz
// supply imported into a temp folder, the relocation tests' database (a 50 Hz
// metric location GERMANY 36, a gauge location UNITED STATES 66, JAPAN 11), and
// a relocation object built over both.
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

// The design cards' project (tests/data/relocation/design-cards-project.json).
inline json BaseProject() { return zel_test::RelocationTestData("design-cards-project.json"); }

// The relocation tests' database, with the two GERMANY values the design
// cards' expectations are worked out for: a currency rate of 0.8 and bored
// piles.
inline json BaseRelocDb() {
  json relocdb = zel_test::BaseRelocDB();
  json& germany = relocdb["objects"]["$$$___Country Data - 36"];
  germany["TCard_GpCurrencyConversionRate_US"] = 0.8;
  germany["GCIVILCard_GpPileType"] = "BORED";
  return relocdb;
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
