// A relocation set up for the cost-card relocators: a project and a relocation
// database built from editable JSON in a temporary folder, the relocation object
// over them, the recorded host calls and the report.
//
// The defaults: a US project ("Demo Plant", country base US, USD) and the
// relocation tests' database (UNITED STATES 66, GERMANY 36 with EUR at rate 2,
// UNITED KINGDOM 41 with GBP at rate 0.5, PORTUGAL 40 listed without country
// data). Tests change `project` and `relocdb` before Relocate.
#pragma once

#include <cstdio>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "cards/card_relocators.h"
#include "host/czu_project.h"
#include "host/interchange.h"
#include "host/quandex.h"
#include "host/services.h"
#include "relocation/zel_object.h"
#include "support/relocation_fixture.h"
#include "support/test_support.h"

namespace cost_cards {

using json = nlohmann::ordered_json;
using zel_test::Relocation;

inline constexpr const char* kPlantCode = "36";  // GERMANY
inline constexpr const char* kEngrCode = "41";   // UNITED KINGDOM

class Sandbox {
 public:
  Sandbox();
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  // Project and relocation database as they will be imported.
  json project;
  json relocdb;
  json& CountryData(const std::string& zel_code);
  json& ItemSet(int type_code);
  // Sets the project's country base (and the currency slots that need it).
  void SetCountryBase(const std::string& base);

  // Imports both stores and constructs the relocation object; the host calls
  // made by its initialisation are dropped. A name of nullptr is the retain
  // sentinel.
  zel_test::Relocation& Relocate(const char* plant = "GERMANY",
                                 const char* engr = "UNITED KINGDOM");
  zel_test::Relocation& zel() { return *zel_; }

  // The project's stores as an interchange document.
  json Exported() const;
  // The item set type_code of the export; null when the set does not exist.
  json ExportedItemSet(int type_code) const;
  // The report as written so far.
  std::string Report();
  std::vector<std::string> Messages() const { return host_.Messages(); }
  const std::vector<std::string>& HostLines() const { return host_.lines(); }

  const std::string& dir() const { return tmp_.path(); }

 private:
  zel_test::TempDir tmp_;
  zel_test::RecordingHost host_;
  std::unique_ptr<zel_test::ScopedCurrentDir> cwd_;
  std::unique_ptr<CzuProject> project_;
  std::unique_ptr<zel_test::Relocation> zel_;
};

// The fields of entry `name` of an exported item set; null when absent.
json EntryFields(const json& item_set, const std::string& name);
// The entry names of an exported item set, in order.
std::vector<std::string> EntryNames(const json& item_set);
// A list of n texts made by prefix + number (1-based).
json NumberedList(int n, const std::string& prefix = "");

// ---- implementation ----

inline Sandbox::Sandbox() {
  project = zel_test::RelocationTestData("cost-cards-project.json");
  relocdb = zel_test::BaseRelocDB();
  // The cost cards' expectations are worked out for a GERMANY whose currency
  // levels nothing and whose productivity is 95.
  json& germany = CountryData(kPlantCode);
  germany["CurrencyLeveler_US"] = 1.0;
  germany["WCard(Productivity)_US"] = 95;
}

inline Sandbox::~Sandbox() {
  zel_.reset();
  project_.reset();
  cwd_.reset();
}

inline json& Sandbox::CountryData(const std::string& zel_code) {
  return relocdb["objects"]["$$$___Country Data - " + zel_code];
}

inline json& Sandbox::ItemSet(int type_code) {
  return project["itemsets"][std::to_string(type_code)];
}

inline void Sandbox::SetCountryBase(const std::string& base) {
  project["records"]["2326"]["Country Base"] = base;
  for (auto& [name, object] : relocdb["objects"].items()) {
    if (name.rfind("$$$___Country Data - ", 0) != 0) continue;
    for (const char* slot : {"TCard_Currency Symbol_", "TCard_GpCurrencyConversionRate_",
                             "CurrencyLeveler_", "WCard(Productivity)_"}) {
      if (object.contains(std::string(slot) + "US")) {
        object[std::string(slot) + base] = object[std::string(slot) + "US"];
      }
    }
  }
}

inline zel_test::Relocation& Sandbox::Relocate(const char* plant, const char* engr) {
  const std::string project_dir = tmp_ / "project";
  auto imported = zu::ImportProject(project_dir, project.dump(), "project.json");
  if (!imported.ok) throw std::runtime_error(imported.error);
  imported = zu::ImportObjectDatabase(tmp_ / "ZEL", relocdb.dump(), "relocdb.json");
  if (!imported.ok) throw std::runtime_error(imported.error);
  zu::SetCacheDirOverride(tmp_.path().c_str());
  zu::SetCurrentProject(project_dir);
  cwd_ = std::make_unique<zel_test::ScopedCurrentDir>(tmp_.path());
  project_ = std::make_unique<CzuProject>(CzuProject::FromDirectory(project_dir));

  QUANDEX request;
  std::memset(&request, 0, sizeof request);
  std::snprintf(request.szPlantLocation, sizeof request.szPlantLocation, "%s",
                plant ? plant : kRetainSentinel);
  std::snprintf(request.szEngrLocation, sizeof request.szEngrLocation, "%s",
                engr ? engr : kRetainSentinel);
  std::snprintf(request.szProjCountrySymbol, sizeof request.szProjCountrySymbol, "%s",
                project["records"]["2326"]["Country Base"].get<std::string>().c_str());
  zel_ = std::make_unique<zel_test::Relocation>(*project_, &request);
  host_.Clear();
  return *zel_;
}

inline json Sandbox::Exported() const {
  std::string text;
  auto exported = zu::ExportProject(tmp_ / "project", text);
  if (!exported.ok) throw std::runtime_error(exported.error);
  return json::parse(text);
}

inline json Sandbox::ExportedItemSet(int type_code) const {
  const json document = Exported();
  const std::string key = std::to_string(type_code);
  if (!document.contains("itemsets") || !document["itemsets"].contains(key)) return nullptr;
  return document["itemsets"][key];
}

inline std::string Sandbox::Report() {
  if (zel_) zel_->FlushReport();
  return zel_test::ReadFile(tmp_ / "ZelReport.txt");
}

inline json EntryFields(const json& item_set, const std::string& name) {
  if (!item_set.is_array()) return nullptr;
  for (const json& entry : item_set) {
    if (entry["name"] == name) return entry["fields"];
  }
  return nullptr;
}

inline std::vector<std::string> EntryNames(const json& item_set) {
  std::vector<std::string> names;
  if (!item_set.is_array()) return names;
  for (const json& entry : item_set) names.push_back(entry["name"].get<std::string>());
  return names;
}

inline json NumberedList(int n, const std::string& prefix) {
  json list = json::array();
  for (int i = 1; i <= n; ++i) list.push_back(prefix + std::to_string(i));
  return list;
}

}  // namespace cost_cards
