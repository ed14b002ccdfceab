// Every value a run changes is in the field table, and its change is told in
// the estimator's terms: the sample project moved to every shipped location
// (and scaled), read back from the changes file and the review page, against
// rates worked out here from the project's exports and the report's factors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "cards/field_table.h"
#include "support/test_support.h"

namespace zel_test {
namespace {

using nlohmann::json;

const std::string kRelocDbFile = std::string(ZEL_TEST_DATA_DIR) + "/relocdb.json";
const std::string kProjectFile = std::string(ZEL_TEST_DATA_DIR) + "/sample-project.json";
constexpr const char* kRetainSentinel = "_ORIGINAL_  RETAIN UNRELOCATED";

bool Number(const std::string& text, double& value) {
  static const std::regex kNumber(R"(^\s*[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?\s*$)");
  if (!std::regex_match(text, kNumber)) return false;
  value = std::strtod(text.c_str(), nullptr);
  return true;
}

// A field of the standard basis record in an export, as text.
std::string StandardBasis(const json& project, const char* field) {
  const json& value = project["records"]["2326"][field];
  if (value.is_string()) return value.get<std::string>();
  if (value.is_object())
    return value["value"].is_string() ? value["value"].get<std::string>() : value["value"].dump();
  return value.dump();
}

// The currency a money value is in: its units' currency symbol, or the
// project's currency when it has no units.
std::string CurrencyOf(const std::string& units, const std::string& project_currency) {
  if (units.empty()) return project_currency;
  return units.substr(0, units.find('/'));
}

// The report heading's factor name, as printed (two decimals).
double ReportFactor(const std::string& report, const std::string& name) {
  const std::regex line("\\b" + name + R"(\s*=\s*(\S+))");
  std::smatch match;
  EXPECT_TRUE(std::regex_search(report, match, line)) << name;
  return match.empty() ? 0 : std::strtod(match[1].str().c_str(), nullptr);
}

class FieldTermsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Zel({"relocdb", "import", "-"}, ReadFile(kRelocDbFile)).status, 0);
  }

  RunResult Zel(std::vector<std::string> args, const std::string& input = "") {
    args.insert(args.end(), {"--cache-dir", tmp_.path()});
    return RunZel(args, input, tmp_.path());
  }

  std::vector<std::string> ShippedLocations() {
    const RunResult run = Zel({"locations"});
    EXPECT_EQ(run.status, 0);
    std::vector<std::string> names;
    std::istringstream lines(run.out);
    for (std::string name; std::getline(lines, name);) {
      if (name != kRetainSentinel) names.push_back(name);
    }
    return names;
  }

  // A fresh sample project; its export.
  json FreshProject() {
    std::filesystem::remove_all(project_);
    EXPECT_EQ(Zel({"project", "import", project_, kProjectFile}).status, 0);
    return json::parse(Zel({"project", "export", project_}).out);
  }

  std::vector<json> ChangesFile() {
    std::vector<json> records;
    std::istringstream lines(ReadFile(tmp_ / "changes.jsonl"));
    for (std::string line; std::getline(lines, line);) records.push_back(json::parse(line));
    return records;
  }

  // The rows of the review page's data element.
  json PageRows() {
    const std::string page = ReadFile(tmp_ / "review.html");
    const std::string open = "<script type=\"application/json\" id=\"review-data\">";
    const std::size_t from = page.find(open);
    EXPECT_NE(from, std::string::npos);
    const std::size_t start = from + open.size();
    return json::parse(page.substr(start, page.find("</script>", start) - start))["rows"];
  }

  // The full texts of the chart's bars ("card · entry · label").
  std::vector<std::string> ChartBars() {
    const std::string page = ReadFile(tmp_ / "review.html");
    static const std::regex kBar("<li class=\"bar (?:up|down)\" title=\"(.*?): ");
    std::vector<std::string> bars;
    for (auto it = std::sregex_iterator(page.begin(), page.end(), kBar);
         it != std::sregex_iterator(); ++it)
      bars.push_back((*it)[1]);
    return bars;
  }

  TempDir tmp_;
  std::string project_ = tmp_ / "project";
};

// Fields whose numbers are names, not amounts: codes, identifiers and wire
// sizes (gauge to mm²), told here independently of the field table.
constexpr const char* kNeverCompared[] = {
    "Country Symbol",
    "Job Number",
    "CwCraftCode",
    "CwWorkforceNumber",
    "ErRentalEquipmentNumber",
    "CsEngineeringWorkforceNumber",
    "CsContractorNumber",
    "GpHVMinimumwiresize",
    "GpLVMaximumwiresize",
    "GpControlminimumwireSize",
};
// Money the run converts into the new currency.
constexpr const char* kMoneyFields[] = {"GpTypeBConcreteCost", "GpRebarCost", "CwCraftWageRate",
                                        "EnEngineeringDisciplineWageRate", "Operator"};

bool Named(const std::string& field, std::span<const char* const> names) {
  for (const char* name : names) {
    if (field == name) return true;
  }
  return false;
}

bool Comparable(const std::string& kind) {
  return kind == "money" || kind == "money rate" || kind == "quantity" || kind == "percent";
}

std::string BarText(const json& change, const std::string& label) {
  const std::string entry = change["entry"];
  return change["card"].get<std::string>() + (entry.empty() ? "" : " \u00b7 " + entry) +
         " \u00b7 " + label;
}

// What the exports and the report say of a run.
struct RunFacts {
  double rate = 1;  // new currency per old
  std::string before_currency, after_currency;
};

RunFacts FactsOf(const json& before, const json& after) {
  RunFacts facts;
  double rate_before = 1, rate_after = 1;
  EXPECT_TRUE(Number(StandardBasis(before, "Currency Conversion Rate"), rate_before));
  EXPECT_TRUE(Number(StandardBasis(after, "Currency Conversion Rate"), rate_after));
  facts.rate = rate_after / rate_before;
  facts.before_currency = StandardBasis(before, "Currency Symbol");
  facts.after_currency = StandardBasis(after, "Currency Symbol");
  return facts;
}

// Checks one run's changes file and page against what the exports say.
void CheckRun(const std::vector<json>& changes, const json& rows,
              const std::vector<std::string>& bars, const RunFacts& facts,
              const std::string& where) {
  const double rate = facts.rate;
  const std::string& before_currency = facts.before_currency;
  const std::string& after_currency = facts.after_currency;
  ASSERT_EQ(rows.size(), changes.size()) << where;
  std::set<std::string> rankable;
  for (std::size_t i = 0; i < changes.size(); ++i) {
    const json& c = changes[i];
    const std::string card = c["card"], field = c["field"], kind = c["kind"];
    const std::string said = where + ": " + card + " / " + c["entry"].get<std::string>() + " / " +
                             field + " " + c["before"].get<std::string>() + " -> " +
                             c["after"].get<std::string>();
    const FieldInfo* info = FindField(card, field);
    ASSERT_NE(info, nullptr) << "not in the field table: " << said;
    EXPECT_EQ(c["label"], info->label) << said;
    EXPECT_EQ(kind, FieldKindName(info->kind)) << said;
    // The page shows the same label and kind and compares the same values.
    EXPECT_EQ(rows[i][11], info->label) << said;
    EXPECT_EQ(rows[i][12], kind) << said;
    const bool page_compares = rows[i][9] == 1;
    if (Named(field, kNeverCompared)) {
      EXPECT_EQ(c["relative_change"], "") << said;
      EXPECT_FALSE(page_compares) << said;
    }
    if (Named(field, kMoneyFields)) {
      EXPECT_TRUE(IsMoneyKind(info->kind)) << said;
    }
    if (!Comparable(kind)) {
      EXPECT_EQ(c["relative_change"], "") << said;
      EXPECT_FALSE(page_compares) << said;
      EXPECT_TRUE(rows[i][10].is_null()) << said;
      continue;
    }
    double before = 0, after = 0;
    if (!Number(c["before"], before) || !Number(c["after"], after)) continue;
    if (IsMoneyKind(info->kind)) {
      const std::string from = CurrencyOf(c["units_before"], before_currency);
      const std::string to = CurrencyOf(c["units_after"], after_currency);
      const double factor = from == to ? 1 : rate;
      if (from != to) {
        ASSERT_EQ(to, after_currency) << said;
      }
      const double converted = before * factor;
      ASSERT_NE(c["before_in_after_currency"], "") << said;
      EXPECT_NEAR(std::strtod(c["before_in_after_currency"].get<std::string>().c_str(), nullptr),
                  converted, 1e-9 * std::fabs(converted) + 1e-12)
          << said;
      before = converted;
    } else if (c["units_before"] != c["units_after"]) {
      EXPECT_EQ(c["relative_change"], "") << said;
      continue;
    }
    EXPECT_TRUE(page_compares) << said;
    if (before == 0) continue;
    const double relative = (after - before) / std::fabs(before);
    ASSERT_NE(c["relative_change"], "") << said;
    EXPECT_NEAR(std::strtod(c["relative_change"].get<std::string>().c_str(), nullptr), relative,
                1e-8 * std::fabs(relative) + 1e-12)
        << said;
    EXPECT_NEAR(rows[i][10].get<double>(), relative, 1e-12 + 1e-12 * std::fabs(relative)) << said;
    rankable.insert(BarText(c, info->label));
  }
  // The chart ranks money and quantities only: every bar is one of them.
  for (const std::string& bar : bars) EXPECT_TRUE(rankable.count(bar)) << where << ": " << bar;
}

// The summary counts the changed values by kind, as the changes file has
// them, and names the rate money was compared at.
void CheckSummary(const std::string& summary, const std::vector<json>& changes,
                  const RunFacts& facts) {
  std::map<std::string, int> kinds;
  for (const json& c : changes) ++kinds[c["kind"].get<std::string>()];
  const std::regex line(R"(\n  of kinds: ([^\n]*)\n)");
  std::smatch match;
  ASSERT_TRUE(std::regex_search(summary, match, line)) << summary;
  std::map<std::string, int> said;
  const std::regex item(R"(([a-z ]+) (\d+)(, |$))");
  const std::string listed = match[1];
  for (auto it = std::sregex_iterator(listed.begin(), listed.end(), item);
       it != std::sregex_iterator(); ++it)
    said[(*it)[1]] = std::stoi((*it)[2]);
  EXPECT_EQ(said, kinds) << summary;
  const std::regex rate(R"(\n  money compared at the run's rate: 1 (\w+) = (\S+) (\w+)\n)");
  if (facts.before_currency == facts.after_currency) {
    EXPECT_FALSE(std::regex_search(summary, match, rate)) << summary;
    return;
  }
  ASSERT_TRUE(std::regex_search(summary, match, rate)) << summary;
  EXPECT_EQ(match[1], facts.before_currency);
  EXPECT_EQ(match[3], facts.after_currency);
  EXPECT_NEAR(std::strtod(match[2].str().c_str(), nullptr), facts.rate, 1e-9 * facts.rate);
}

TEST_F(FieldTermsTest, EveryLocationsChangesAreLabelledAndComparedInOneCurrency) {
  const std::vector<std::string> locations = ShippedLocations();
  ASSERT_GT(locations.size(), 30u);
  int converted_money = 0;
  std::set<std::string> seen;
  for (const std::string& location : locations) {
    SCOPED_TRACE(location);
    const json before = FreshProject();
    const RunResult run = Zel({"relocate", project_, "--plant", location, "--engr", location,
                               "--changes", tmp_ / "changes.jsonl", "--review",
                               tmp_ / "review.html", "--report", tmp_ / "report.txt"});
    ASSERT_EQ(run.status, 0) << run.err;
    const json after = json::parse(Zel({"project", "export", project_}).out);
    const std::string report = ReadFile(tmp_ / "report.txt");

    // The run's rate: the new currency per old, as the exports' standard
    // basis rates give it; the report prints the same factor to 2 decimals.
    const RunFacts facts = FactsOf(before, after);
    EXPECT_NEAR(facts.rate, ReportFactor(report, "ConvRatePLCUperILCU"),
                0.005 + 0.005 * facts.rate);
    const std::vector<json> changes = ChangesFile();
    ASSERT_FALSE(changes.empty());
    CheckRun(changes, PageRows(), ChartBars(), facts, location);
    CheckSummary(run.out, changes, facts);
    for (const json& c : changes) seen.insert(c["field"].get<std::string>());
    if (facts.before_currency != facts.after_currency) {
      for (const json& c : changes)
        converted_money += c["kind"] == "money rate" && c["units_before"] != c["units_after"] &&
                           c["relative_change"] != "";
    }
  }
  // The checks above saw converted money and every field named above.
  EXPECT_GT(converted_money, 100);
  for (const char* field : kNeverCompared) EXPECT_TRUE(seen.count(field)) << field;
  for (const char* field : kMoneyFields) EXPECT_TRUE(seen.count(field)) << field;
}

TEST_F(FieldTermsTest, ScalingChangesAreInTheTableAndComparedInTheirOwnCurrency) {
  const json before = FreshProject();
  const RunResult run = Zel({"scale", project_, "--money", "1.3", "--manhours", "0.9", "--capacity",
                             "2", "--changes", tmp_ / "changes.jsonl", "--review",
                             tmp_ / "review.html", "--report", tmp_ / "report.txt", "--quiet"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<json> changes = ChangesFile();
  ASSERT_FALSE(changes.empty());
  const RunFacts facts = FactsOf(before, json::parse(Zel({"project", "export", project_}).out));
  EXPECT_EQ(facts.before_currency, facts.after_currency);
  CheckRun(changes, PageRows(), ChartBars(), facts, "scale");
  // The page sums each card's money amounts (not rates) before and after.
  std::map<std::string, std::pair<double, double>> sums;
  for (const json& c : changes) {
    if (c["kind"] != "money" || c["before_in_after_currency"] == "") continue;
    auto& [old_sum, new_sum] = sums[c["card"].get<std::string>()];
    old_sum += std::strtod(c["before_in_after_currency"].get<std::string>().c_str(), nullptr);
    new_sum += std::strtod(c["after"].get<std::string>().c_str(), nullptr);
  }
  const std::string page = ReadFile(tmp_ / "review.html");
  const std::regex row(
      R"(<tr><th scope="row">([^<]*)</th><td class="num[^"]*">[^<]*</td><td class="share[^"]*">)"
      R"(.*?</td><td class="num">([-0-9.]+)</td><td class="num">([-0-9.]+)</td>)");
  std::map<std::string, std::pair<double, double>> shown;
  for (auto it = std::sregex_iterator(page.begin(), page.end(), row); it != std::sregex_iterator();
       ++it)
    shown[(*it)[1]] = {std::stod((*it)[2]), std::stod((*it)[3])};
  ASSERT_EQ(shown.size(), sums.size());
  ASSERT_FALSE(sums.empty());
  for (const auto& [card, sum] : sums) {
    EXPECT_NEAR(shown[card].first, sum.first, 0.006) << card;
    EXPECT_NEAR(shown[card].second, sum.second, 0.006) << card;
  }
  // Scaled money keeps its currency and is compared as it stands.
  int compared = 0;
  for (const json& c : changes) compared += c["kind"] == "money" && c["relative_change"] != "";
  EXPECT_GT(compared, 5);
}

}  // namespace
}  // namespace zel_test
