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

// The relocation tests' data, tests/data/relocation/<name>: interchange
// documents that the fixtures import.
inline ordered_json RelocationTestData(const std::string& name) {
  return ordered_json::parse(ReadFile(std::string(ZEL_RELOCATION_TEST_DATA_DIR) + "/" + name));
}

// A US project (country base US, symbol US, gauge units) with every card that
// the relocation object itself reads.
inline ordered_json BaseProject() { return RelocationTestData("project.json"); }

// The one relocation database of the relocation tests. Locations: UNITED
// STATES 66 (base), GERMANY 36 (EUR, rate 2, leveler 2, productivity 80, a 50 Hz
// metric location with civil, steel, equipment and instrument data), FRANCE 37
// (rate 0.5), BRAZIL 24 (a gauge location), JAPAN 11 (60 Hz), UNITED KINGDOM 41
// (GBP, rate 0.5) and PORTUGAL 40 (listed without country data), with the
// design cards' rule sets.
inline ordered_json BaseRelocDB() { return RelocationTestData("relocdb.json"); }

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
