// The shipped sample data: the sample project, as a project of each country
// base, relocates to every sample location with no message at all (a missing
// slot or rule set shows up as a message, or as a report value the relocation
// leaves blank), and the tool's default relocation database is the shipped one.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "support/environment.h"
#include "support/test_support.h"

namespace {

using nlohmann::ordered_json;
using zel_test::ReadFile;
using zel_test::RunZel;
using zel_test::TempDir;

const std::string kRelocDbFile = std::string(ZEL_TEST_DATA_DIR) + "/relocdb.json";
const std::string kProjectFile = std::string(ZEL_TEST_DATA_DIR) + "/sample-project.json";
constexpr const char* kSentinel = "_ORIGINAL_  RETAIN UNRELOCATED";

// The location-symbols object of the shipped database, in file order.
ordered_json ShippedLocationSymbols() {
  return ordered_json::parse(ReadFile(kRelocDbFile))["objects"]["###___Location Symbols"];
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Every location of the sample database but the retain sentinel, in store order.
std::vector<std::string> SampleLocations() {
  std::vector<std::string> names;
  const ordered_json symbols = ShippedLocationSymbols();
  for (const auto& [name, code] : symbols.items()) {
    if (name != kSentinel) names.push_back(name);
  }
  return names;
}

// The project's country base, its base location's currency and the project's
// unit system. The sample project is of base US in inch-pound units; the
// others show that every slot suffixed with a country base or a unit system
// is there.
struct CountryBase {
  const char* base;
  const char* code;
  const char* currency;
  const char* description;
  const char* units;
};
constexpr CountryBase kCountryBases[] = {{"US", "66", "USD", "US Dollar (USD)", "IP"},
                                         {"UK", "41", "GBP", "Pound Sterling (GBP)", "METRIC"},
                                         {"EU", "36", "EUR", "Euro (EUR)", "METRIC"},
                                         {"JP", "11", "JPY", "Yen (JPY)", "METRIC"}};

// The sample project, moved to the base location of base and its units.
std::string SampleProjectOfBase(const CountryBase& base) {
  ordered_json project = ordered_json::parse(ReadFile(kProjectFile));
  for (const char* record : {"2326", "2230"}) {
    auto& fields = project["records"][record];
    fields["Country Base"] = base.base;
    fields["Country Symbol"] = base.code;
    fields["Currency Symbol"] = base.currency;
    fields["Currency Description"] = base.description;
    fields["Units of Measure"] = base.units;
  }
  return project.dump();
}

void PrintTo(const CountryBase& base, std::ostream* out) { *out << base.base; }

using BaseAndLocation = std::tuple<CountryBase, std::string>;

std::string TestName(const testing::TestParamInfo<BaseAndLocation>& info) {
  std::string name = std::string(std::get<0>(info.param).base) + "_";
  for (char c : std::get<1>(info.param))
    name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

// One relocation database imported from the shipped file, shared by the tests
// of a suite.
class ShippedDatabase : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir();
    const auto run = RunZel({"--cache-dir", CacheDir(), "relocdb", "import", kRelocDbFile});
    ASSERT_EQ(run.status, 0) << run.err;
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static std::string CacheDir() { return *dir_ / "cache"; }
  static TempDir* dir_;
};
TempDir* ShippedDatabase::dir_ = nullptr;

class SampleDataTest : public ShippedDatabase,
                       public testing::WithParamInterface<BaseAndLocation> {};
class SampleDataRetainTest : public ShippedDatabase {};

// Imports the project (the sample project unless given) into work/project and
// relocates it with the location arguments, logging host calls to
// work/host-log.jsonl.
void ImportAndRelocate(const TempDir& work, const std::string& cache,
                       const std::vector<std::string>& locationArgs,
                       const std::string& projectText = "") {
  const auto imported = projectText.empty()
                            ? RunZel({"project", "import", work / "project", kProjectFile})
                            : RunZel({"project", "import", work / "project", "-"}, projectText);
  ASSERT_EQ(imported.status, 0) << imported.err;
  std::vector<std::string> args = {"--cache-dir",           cache,      "--host-log",
                                   work / "host-log.jsonl", "relocate", work / "project"};
  args.insert(args.end(), locationArgs.begin(), locationArgs.end());
  const auto relocated = RunZel(args, "", work.path());
  ASSERT_EQ(relocated.status, 0) << relocated.err;
}

// Every message of a relocation on complete data is a defect of the data.
void ExpectNoMessages(const TempDir& work) {
  for (const std::string& line : Lines(ReadFile(work / "host-log.jsonl"))) {
    const auto call = ordered_json::parse(line);
    EXPECT_TRUE(call["call"] != "m_printf" && call["call"] != "MessageBoxA") << line;
  }
}

double NumberOf(const ordered_json& value) {
  if (value.is_object()) return value["value"].get<double>();
  return value.is_number() ? value.get<double>() : 0;
}

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Report rows whose After column the relocation leaves blank on purpose: the
// field is cleared, or its value comes from a table rather than the data (and
// the location-index column heading, whose last column is blank).
bool BlankOnPurpose(const std::string& name) {
  static const char* const kNames[] = {"Contingencies - %",
                                       "GpJapanLocationIndex",
                                       "CwIndirects",
                                       "GpPileType",
                                       "ArPileType",
                                       "PsConstructionStartDay",
                                       "PsConstructionStartMonth",
                                       "PsConstructionStartYear",
                                       "PsTotalConstructionWeeks",
                                       "From COA"};
  for (const char* blank : kNames) {
    if (name == blank) return true;
  }
  return name.rfind("Pd", 0) == 0;  // voltages from the standard-voltage table
}

// The names of the value rows ("tag|name | before | after") whose After column
// is blank: a relocator shows a missing slot of the location's data as a
// blank. Rule-set rows (" ST ") may blank fields by design.
std::vector<std::string> RowsWithBlankAfter(const std::string& report) {
  std::vector<std::string> blank;
  for (const std::string& line : Lines(report)) {
    const auto first = line.find('|');
    const auto second = line.find('|', first + 1);
    const auto last = line.rfind('|');
    if (first == std::string::npos || second == std::string::npos || last == second) continue;
    if (line.compare(0, 4, " ST ") == 0) continue;
    const std::string name = Trimmed(line.substr(first + 1, second - first - 1));
    if (name.empty() || BlankOnPurpose(name)) continue;
    if (Trimmed(line.substr(last + 1)).empty()) blank.push_back(name);
  }
  return blank;
}

// Cards the relocation rebuilds from the location's lists; empty lists leave
// them without entries.
constexpr const char* kRebuiltItemSets[] = {"2307", "2309", "2311", "2312", "2315"};

// Card sections of the relocation sequence, in report order.
constexpr const char* kSectionHeadings[] = {
    "----------T Card information----------",      "--------M1 Card information--------",
    "--------GCIVIL Card information--------",     "--------GSTEEL Card information--------",
    "--------GELEC Card information--------",      "--------ESCN Card information--------",
    "--------ER Card information--------",         "--------CD Card information--------",
    "--------ENP Card information--------",        "--------END Card information--------",
    "--------DRWG COUNT Card information--------", "--------W1 Card information--------",
    "--------W2 Card information--------",         "--------X4LOC Card information--------",
    "--------Area Card information--------",       "--------PD Card information--------",
    "--------PS Card information--------"};

TEST_P(SampleDataTest, RelocatesWithoutMessagesAndFillsEveryCard) {
  const auto& [base, location] = GetParam();
  TempDir work;
  ASSERT_NO_FATAL_FAILURE(ImportAndRelocate(
      work, CacheDir(), {"--plant", location, "--engr", location}, SampleProjectOfBase(base)));
  ExpectNoMessages(work);

  const std::string report = ReadFile(work / "ZelReport.txt");
  std::size_t at = 0;
  for (const char* heading : kSectionHeadings) {
    const std::size_t found = report.find(heading, at);
    ASSERT_NE(found, std::string::npos) << heading;
    at = found;
  }

  EXPECT_EQ(RowsWithBlankAfter(report), std::vector<std::string>{});

  const auto exported = RunZel({"project", "export", work / "project"});
  ASSERT_EQ(exported.status, 0) << exported.err;
  auto stores = ordered_json::parse(exported.out);
  for (const char* cost : {"GpTypeBConcreteCost", "GpRebarCost"}) {
    EXPECT_GT(NumberOf(stores["records"]["2214"][cost]), 0) << cost;
  }
  for (const char* itemset : kRebuiltItemSets) {
    EXPECT_FALSE(stores["itemsets"][itemset].empty()) << itemset;
  }
  EXPECT_FALSE(stores["indexing"].empty());
}

INSTANTIATE_TEST_SUITE_P(EveryBaseAndLocation, SampleDataTest,
                         testing::Combine(testing::ValuesIn(kCountryBases),
                                          testing::ValuesIn(SampleLocations())),
                         TestName);

// The location list holds the retain sentinel, so keeping one location is no
// lookup of an unknown name.
TEST_F(SampleDataRetainTest, KeepingOneLocationGivesNoMessage) {
  const std::vector<std::string> cases[] = {{"--plant", "GERMANY"}, {"--engr", "INDIA"}};
  for (const auto& locationArgs : cases) {
    SCOPED_TRACE(locationArgs[1]);
    TempDir work;
    ASSERT_NO_FATAL_FAILURE(ImportAndRelocate(work, CacheDir(), locationArgs));
    ExpectNoMessages(work);
  }
}

// Without options the tool reads the relocation database that the build
// imported from the shipped file.
TEST(SampleDataDefaultTest, LocationsWithoutOptionsListTheShippedLocations) {
  std::string expected;
  const ordered_json symbols = ShippedLocationSymbols();
  for (const auto& [name, code] : symbols.items()) {
    expected += name + "\n";
  }
  zel_test::UnsetEnvironment("ZEL_SYSTEM_CACHE_DIR");
  const auto run = RunZel({"locations"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, expected);
}

}  // namespace
