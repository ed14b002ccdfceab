// Relocating a relocated project. The project's standard basis follows the
// plant location, so a second relocation converts from where the project is:
// every value that a relocation sets from the relocation database or converts
// by a currency, unit or productivity factor comes out of A -> B -> C as it
// comes out of A -> C. The few values that the system builds on what the
// project held (contingencies, wire sizes, the Japan location index) are
// checked against their rule instead; nothing else may differ.
//
// Runs in-process on the sample project and the sample relocation database,
// each relocation in one committed run as the tool does it.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "host/interchange.h"
#include "host/quandex.h"
#include "host/services.h"
#include "host/store_file.h"
#include "host/system_constants.h"
#include "host/units.h"
#include "support/host_relocation.h"
#include "support/test_support.h"

namespace zel_test {
namespace {

using ordered_json = nlohmann::ordered_json;
namespace fs = std::filesystem;

const std::string kRelocDbFile = std::string(ZEL_TEST_DATA_DIR) + "/relocdb.json";
const std::string kProjectFile = std::string(ZEL_TEST_DATA_DIR) + "/sample-project.json";

constexpr double kRelativeTolerance = 1e-9;

// Field paths of the values built on what the project held.
constexpr const char* kWireSizeUnitsPath = "itemsets/2233/Special Units/UmWireSizeInputUnits";
constexpr const char* kJapanIndexPath = "records/2214/GpJapanLocationIndex";
constexpr const char* kWireSizeFields[] = {"GpHVMinimumwiresize",       "GpHVMaximumwiresize",
                                           "GpMVMinimumwiresize",       "GpMVMaximumwiresize",
                                           "GpLVMinimumwiresize",       "GpLVMaximumwiresize",
                                           "GpLightingMinimumwiresize", "GpControlminimumwireSize"};
struct ContingencyField {
  const char* field;
  bool engineering;  // combined with the engineering location's level, else the plant's
};
constexpr ContingencyField kContingencyFields[] = {
    {"CsEngineeringContingencyPercent", true},
    {"CsMaterialContingencyPercent", false},
    {"CsConstructionContingencyPercent", false},
};

// A relocation: plant and engineering location names.
struct Move {
  std::string plant;
  std::string engr;
};
Move To(const std::string& location) { return {location, location}; }

// Every value of an exported project by its path ("records/2216/GpCopperCost",
// "itemsets/2302/Item 1/CsTaxes"); an item set, the areas and the index
// entries also give the list of their entry names.
using Leaves = std::map<std::string, ordered_json>;

bool IsNamedEntryList(const ordered_json& node) {
  if (!node.is_array() || node.empty()) return false;
  for (const auto& element : node)
    if (!element.is_object() || !element.contains("name")) return false;
  return true;
}

void Flatten(const ordered_json& node, const std::string& path, Leaves& leaves) {
  if (node.is_object() && !(node.size() == 2 && node.contains("value") && node.contains("units"))) {
    for (const auto& [key, value] : node.items())
      Flatten(value, path.empty() ? key : path + "/" + key, leaves);
  } else if (IsNamedEntryList(node)) {
    ordered_json names = ordered_json::array();
    for (const auto& entry : node) {
      names.push_back(entry["name"]);
      Flatten(entry.value("fields", ordered_json::object()),
              path + "/" + entry["name"].get<std::string>(), leaves);
    }
    leaves[path] = names;
  } else {
    leaves[path] = node;
  }
}

bool Close(double a, double b) {
  return a == b || std::fabs(a - b) <= kRelativeTolerance * std::max(std::fabs(a), std::fabs(b));
}

// The same value: texts and lists alike, numbers within the tolerance, numbers
// with units as one quantity (4160 V is 4.16 KV).
bool SameValue(const ordered_json& a, const ordered_json& b) {
  if (a.is_number() && b.is_number()) return Close(a.get<double>(), b.get<double>());
  if (a.is_object() && b.is_object()) {
    const std::string units = a["units"];
    double value = b["value"];
    if (b["units"] != units && !units_adjust(b["units"].get<std::string>().c_str(), units.c_str(),
                                             value, value, nullptr, "", "b"))
      return false;
    return Close(a["value"].get<double>(), value);
  }
  return a == b;
}

std::string Shown(const Leaves& leaves, const std::string& path) {
  auto found = leaves.find(path);
  return found == leaves.end() ? "(absent)" : found->second.dump();
}

class RepeatedRelocationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zu::SetCacheDirOverride(tmp_.path().c_str());
    relocdb_ = ordered_json::parse(ReadFile(kRelocDbFile));
    auto db = zu::ImportObjectDatabase(tmp_ / "ZEL", relocdb_.dump(), "relocdb.json");
    ASSERT_TRUE(db.ok) << db.error;
    sample_ = ordered_json::parse(ReadFile(kProjectFile));
  }
  void TearDown() override { zu::SetCacheDirOverride(""); }

  // The shipped location names, in database order (the retain sentinel left out).
  std::vector<std::string> Locations() const {
    std::vector<std::string> names;
    for (const auto& [name, code] : relocdb_["objects"]["###___Location Symbols"].items())
      if (name != "_ORIGINAL_  RETAIN UNRELOCATED") names.push_back(name);
    return names;
  }
  const ordered_json& CountryData(const std::string& location) const {
    const int code = relocdb_["objects"]["###___Location Symbols"][location];
    return relocdb_["objects"]["$$$___Country Data - " + std::to_string(code)];
  }

  // The sample project moved to another country base, lying at home (its
  // currency and rate for that base).
  ordered_json SampleBasedIn(const std::string& base, const std::string& home) const {
    ordered_json project = sample_;
    const ordered_json& data = CountryData(home);
    const int code = relocdb_["objects"]["###___Location Symbols"][home];
    for (const char* type : {"2326", "2230"}) {
      ordered_json& record = project["records"][type];
      record["Country Base"] = base;
      record["Country Symbol"] = std::to_string(code);
      record["Currency Symbol"] = data["TCard_Currency Symbol_" + base];
      record["Currency Description"] = data["TCard_Currency Description_" + base];
      record["Currency Conversion Rate"] = data["TCard_GpCurrencyConversionRate_" + base];
    }
    project["records"]["2230"]["Currency Name"] = data["TCard_Currency Name_" + base];
    return project;
  }

  // A fresh directory holding the project file's stores.
  std::string Imported(const ordered_json& project) {
    const std::string dir = NewDir();
    auto imported = zu::ImportProject(dir, project.dump(), "project.json");
    EXPECT_TRUE(imported.ok) << imported.error;
    return dir;
  }
  // A fresh directory holding a copy of the project in dir.
  std::string Copied(const std::string& dir) {
    const std::string copy = NewDir();
    fs::create_directories(copy);
    for (const char* file : {kStandardBasisStore, kFlatFileName})
      fs::copy_file(fs::path(dir) / file, fs::path(copy) / file);
    return copy;
  }
  // Relocates the project in dir in one committed run.
  void Relocate(const std::string& dir, const Move& move) {
    RelocateInRun(dir, move.plant, move.engr);
    host_.Clear();
  }
  Leaves Exported(const std::string& dir) {
    std::string text;
    auto exported = zu::ExportProject(dir, text);
    EXPECT_TRUE(exported.ok) << exported.error;
    Leaves leaves;
    Flatten(ordered_json::parse(text), "", leaves);
    return leaves;
  }
  // Lets go of the project in dir and removes it.
  void Drop(const std::string& dir) {
    for (const char* file : {kStandardBasisStore, kFlatFileName})
      zu::StoreFile::Forget((fs::path(dir) / file).string());
    fs::remove_all(dir);
  }
  // The project after the moves, its stores dropped.
  Leaves After(const std::string& start, const std::vector<Move>& moves) {
    const std::string dir = Copied(start);
    for (const Move& move : moves) Relocate(dir, move);
    Leaves leaves = Exported(dir);
    Drop(dir);
    return leaves;
  }

  // The value that the move `second` builds on afterFirst, the project after
  // the first move, for a field built on what the project held; nothing for
  // every other field. afterBoth gives the wire-size units the second move chose.
  std::optional<ordered_json> BuiltOnHeld(const std::string& path, const Leaves& afterFirst,
                                          const Leaves& afterBoth, const Move& second) const {
    auto held = afterFirst.find(path);
    for (const ContingencyField& c : kContingencyFields) {
      const std::string suffix = std::string("/") + c.field;
      if (path.rfind("itemsets/2302/", 0) != 0 || path.size() < suffix.size() ||
          path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0)
        continue;
      // Root of the sum of squares of the held percent and the location's
      // confidence-level contingency; a held exact 0 stays 0.
      const ordered_json& data = CountryData(c.engineering ? second.engr : second.plant);
      const double level = data.value(c.engineering ? "CDCard_ENGR_CONTBASEDONCONFLEVEL"
                                                    : "CDCard_MTRLCONSTR_CONTBASEDONCONFLEVEL",
                                      0.0);
      if (held != afterFirst.end() && held->second == 0) return held->second;
      const double present = held == afterFirst.end() ? 0 : held->second.get<double>();
      return std::sqrt(present * present + level * level);
    }
    for (const char* field : kWireSizeFields) {
      if (path != std::string("records/2216/") + field) continue;
      // Sizes change system when the wire-size units do: each size becomes
      // the smallest standard size of the other system at least as large.
      const ordered_json& from = afterFirst.at(kWireSizeUnitsPath);
      const ordered_json& to = afterBoth.at(kWireSizeUnitsPath);
      if (held == afterFirst.end()) return std::nullopt;
      if (from == to) return held->second;
      char converted[kTextSize] = "";
      units_factor_ver2_lookup_WireSizes(from == "A" ? "AWG" : "MM2WG",
                                         from == "A" ? "MM2WG" : "AWG",
                                         held->second.get<std::string>().c_str(), converted);
      return ordered_json(converted);
    }
    if (path == kJapanIndexPath && held != afterFirst.end()) {
      // Kept for a plant in Japan, blanked for any other.
      const bool japan = CountryData(second.plant).value("CountryName", "") == "Japan";
      return japan ? held->second : ordered_json(" ");
    }
    return std::nullopt;
  }

  // Compares A -> first -> second with A -> second; the differences, one line
  // each, into differences.
  void Compare(const std::string& label, const Leaves& afterFirst, const Leaves& afterBoth,
               const Leaves& direct, const Move& second, std::vector<std::string>& differences) {
    std::map<std::string, bool> paths;
    for (const auto& [path, value] : afterBoth) paths[path] = true;
    for (const auto& [path, value] : direct) paths[path] = true;
    for (const auto& [path, unused] : paths) {
      auto both = afterBoth.find(path);
      const std::optional<ordered_json> rule = BuiltOnHeld(path, afterFirst, afterBoth, second);
      if (rule) ++built_on_held_;
      const Leaves& expected_from = rule ? afterFirst : direct;
      const bool same = both != afterBoth.end() &&
                        (rule ? SameValue(both->second, *rule)
                              : direct.count(path) && SameValue(both->second, direct.at(path)));
      if (!same) {
        differences.push_back(
            label + ": " + path + " = " + Shown(afterBoth, path) +
            (rule ? ", by its rule " + rule->dump() + " (held " + Shown(expected_from, path) + ")"
                  : ", directly " + Shown(direct, path)));
      }
    }
  }

  static std::string Listed(const std::vector<std::string>& differences) {
    std::string text = std::to_string(differences.size()) + " differences";
    for (std::size_t i = 0; i < differences.size() && i < 20; ++i) text += "\n  " + differences[i];
    return text;
  }

  // append, not "p" + ...: GCC 12 at -O3 warns falsely on the latter (-Wrestrict).
  std::string NewDir() { return tmp_ / std::string("p").append(std::to_string(++dirs_)); }

  TempDir tmp_;
  RecordingHost host_;
  ScopedCurrentDir cwd_{tmp_.path()};
  ordered_json relocdb_;
  ordered_json sample_;
  int dirs_ = 0;
  int built_on_held_ = 0;  // values checked against their rule
};

// From the sample project at Houston, every pair of shipped locations.
TEST_F(RepeatedRelocationTest, EveryPairOfLocationsGivesWhatTheDirectMoveGives) {
  const std::string start = Imported(sample_);
  const std::vector<std::string> locations = Locations();
  std::map<std::string, Leaves> direct;
  for (const std::string& c : locations) direct[c] = After(start, {To(c)});

  std::vector<std::string> differences;
  for (const std::string& b : locations) {
    const std::string atB = Copied(start);
    Relocate(atB, To(b));
    const Leaves afterB = Exported(atB);
    for (const std::string& c : locations) {
      Compare(b + " -> " + c, afterB, After(atB, {To(c)}), direct[c], To(c), differences);
    }
    Drop(atB);
  }
  EXPECT_TRUE(differences.empty()) << Listed(differences);
  EXPECT_GT(built_on_held_, 0);
}

// Projects of each country base, moved through triples of locations from the
// four base countries and elsewhere, with engineering done somewhere else.
TEST_F(RepeatedRelocationTest, TriplesAcrossTheFourCountryBasesGiveWhatTheDirectMoveGives) {
  struct Base {
    const char* base;
    const char* home;
  };
  const Base bases[] = {
      {"US", "UNITED STATES"}, {"UK", "UNITED KINGDOM"}, {"EU", "GERMANY"}, {"JP", "JAPAN - EAST"}};
  const std::vector<Move> firsts = {{"CANADA - ALBERTA", "UNITED KINGDOM"},
                                    {"GERMANY", "GERMANY"},
                                    {"JAPAN - WEST", "INDIA"},
                                    {"BRAZIL", "UNITED STATES"}};
  const std::vector<Move> seconds = {{"UNITED KINGDOM", "GERMANY"},
                                     {"PUERTO RICO", "JAPAN - EAST"},
                                     {"AUSTRALIA", "AUSTRALIA"},
                                     {"UNITED STATES - ALASKA", "FRANCE"}};
  std::vector<std::string> differences;
  for (const Base& base : bases) {
    const std::string start = Imported(SampleBasedIn(base.base, base.home));
    for (const Move& second : seconds) {
      const Leaves direct = After(start, {second});
      for (const Move& first : firsts) {
        const std::string label =
            std::string(base.base) + " " + base.home + " -> " + first.plant + " -> " + second.plant;
        Compare(label, After(start, {first}), After(start, {first, second}), direct, second,
                differences);
      }
    }
  }
  EXPECT_TRUE(differences.empty()) << Listed(differences);
}

// The figures of the first report of this fault: a second relocation to
// GERMANY converted the euro amounts again, and GERMANY -> UNITED KINGDOM
// converted them with the dollar-to-pound factor.
TEST_F(RepeatedRelocationTest, ASecondMoveConvertsFromWhereTheProjectIs) {
  const std::string start = Imported(sample_);
  const Leaves germany = After(start, {To("GERMANY")});
  const Leaves twice = After(start, {To("GERMANY"), To("GERMANY")});
  const Leaves onward = After(start, {To("GERMANY"), To("UNITED KINGDOM")});
  for (const Leaves* leaves : {&germany, &twice}) {
    EXPECT_DOUBLE_EQ(leaves->at("records/2216/GpCopperCost").get<double>(), 3.69);
    EXPECT_DOUBLE_EQ(leaves->at("records/2305/Operator").get<double>(), 40.5);
    EXPECT_EQ(leaves->at("records/2326/Currency Conversion Rate"), 0.9);
  }
  EXPECT_DOUBLE_EQ(onward.at("records/2216/GpCopperCost").get<double>(), 3.198);
  EXPECT_DOUBLE_EQ(onward.at("records/2305/Operator").get<double>(), 35.1);

  // The second report starts from the euro.
  const std::string dir = Copied(start);
  Relocate(dir, To("GERMANY"));
  Relocate(dir, To("GERMANY"));
  EXPECT_NE(ReadFile(tmp_ / "ZelReport.txt")
                .find("\n IPCEX_wrtoCB =   0.90 \n\t ELCEX_wrtoCB =   0.90\n\t PLCEX_wrtoCB =   "
                      "0.90\n\t ConvRatePLCUperELCU =   1.00\n\t ConvRatePLCUperILCU =   1.00\n"),
            std::string::npos);
}

// Contingencies are combined with every location the project moves to, by
// the root of the sum of squares; an exact 0 stays.
TEST_F(RepeatedRelocationTest, ContingenciesCombineWithEveryLocation) {
  const std::string start = Imported(sample_);
  const Leaves leaves = After(start, {To("GERMANY"), To("UNITED KINGDOM")});
  const double de_engr = CountryData("GERMANY")["CDCard_ENGR_CONTBASEDONCONFLEVEL"];
  const double uk_engr = CountryData("UNITED KINGDOM")["CDCard_ENGR_CONTBASEDONCONFLEVEL"];
  const double de = CountryData("GERMANY")["CDCard_MTRLCONSTR_CONTBASEDONCONFLEVEL"];
  const double uk = CountryData("UNITED KINGDOM")["CDCard_MTRLCONSTR_CONTBASEDONCONFLEVEL"];
  const auto rss = [](double a, double b, double c) { return std::sqrt(a * a + b * b + c * c); };
  EXPECT_DOUBLE_EQ(leaves.at("itemsets/2302/Item 1/CsEngineeringContingencyPercent").get<double>(),
                   rss(6, de_engr, uk_engr));
  EXPECT_DOUBLE_EQ(leaves.at("itemsets/2302/Item 1/CsMaterialContingencyPercent").get<double>(),
                   rss(5, de, uk));
  EXPECT_DOUBLE_EQ(leaves.at("itemsets/2302/Item 1/CsConstructionContingencyPercent").get<double>(),
                   rss(8, de, uk));
  EXPECT_EQ(leaves.at("itemsets/2302/Item 2/CsMaterialContingencyPercent"), 0);
}

}  // namespace
}  // namespace zel_test
