// zel relocdb check, run through the built tool on the shipped database and on
// copies of it with one fault each; and the check's table of slots against the
// slot lists of the documentation.
#include "relocdb/relocdb_check.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "support/reliability_support.h"
#include "support/test_support.h"

namespace {

using json = nlohmann::ordered_json;
using zel_test::RunResult;
using zel_test::RunZel;
using zel_test::TempDir;

// Tests the relocation database check from two sides. The fault tests parse the shipped database
// afresh, alter that copy in memory and let Check import it into a cache of its own, then read the
// findings from standard output. The last test does not run the tool: it compares SlotRules() with
// the names parsed from the documentation's tables, so a slot has to be added or removed in both
// places. Exit status 0 stands for no findings, 1 for findings and 2 for a database that cannot be
// read.
json ShippedDatabase() { return json::parse(zel_test::ReadFile(zel_test::kSampleRelocDb)); }

// Returns a reference, so edits land in the caller's db. On a non-const json, [] inserts null for
// an absent key, so a misspelt key raises no error at this point.
json& Objects(json& db) { return db["objects"]; }
json& Germany(json& db) { return db["objects"]["$$$___Country Data - 36"]; }

// Imports db into a fresh cache under dir and runs the check on it.
RunResult Check(const TempDir& dir, const json& db, const std::string& format = "json") {
  // The altered database goes through a file and the import command, so a fault has to survive the
  // import to be found.
  zel_test::WriteFile(dir / "db.json", db.dump());
  const RunResult imported =
      RunZel({"--cache-dir", dir / "cache", "relocdb", "import", dir / "db.json"});
  // EXPECT is used because ASSERT works only in functions that return void; after a failed import
  // the check still runs and its result is returned.
  EXPECT_EQ(imported.status, 0) << imported.err;
  return RunZel({"--cache-dir", dir / "cache", "relocdb", "check", "--format", format});
}

TEST(RelocdbCheckTest, ShippedDatabaseHasNoFinding) {
  TempDir dir;
  const RunResult json_run = Check(dir, ShippedDatabase());
  EXPECT_EQ(json_run.status, 0) << json_run.out;
  EXPECT_EQ(json::parse(json_run.out)["findings"], json::array());
  // Reuses the cache that Check has just filled, this time without --format. With no findings
  // standard output stays empty and the summary goes to standard error.
  const RunResult table = RunZel({"--cache-dir", dir / "cache", "relocdb", "check"});
  EXPECT_EQ(table.status, 0);
  EXPECT_EQ(table.out, "");
  EXPECT_EQ(table.err, "zel: relocation database " + dir / "cache/ZEL" + ": no findings\n");
}

TEST(RelocdbCheckTest, EveryKindOfFaultIsFoundWithWhatTheSystemDoesInstead) {
  // One fault and the finding it must produce. damage edits the parsed database in place; the text
  // fields are compared with the JSON findings.
  struct Case {
    const char* what;
    std::function<void(json&)> damage;
    // The object the finding names, which need not be the one edited: adding ATLANTIS with code 99
    // to the location list is reported on the absent "$$$___Country Data - 99".
    const char* object;
    const char* card;
    // Empty when the finding concerns a whole object, such as a missing rule set.
    const char* slot;
    const char* finding;
    std::size_t count;  // findings the one fault makes (all of this kind)
  };
  const char* kGermany = "$$$___Country Data - 36";
  // Each edit has to cause its expected findings and no others. Productivity, for example, is
  // tried at 0.5 and 1500, on either side of the range from 1 to 1000 percent, and erase(0) drops
  // a single entry so that a list is one shorter than its companions.
  const Case cases[] = {
      {"slot missing", [](json& db) { Germany(db).erase("GCIVILCard_GpSoilType"); }, kGermany,
       "GCIVIL", "GCIVILCard_GpSoilType", "missing", 1},
      {"blank text", [](json& db) { Germany(db)["TCard_Project Location"] = " "; }, kGermany, "T",
       "TCard_Project Location", "missing", 1},
      {"text where a number is read",
       [](json& db) { Germany(db)["WCard(Productivity)_UK"] = "abc"; }, kGermany, "initialisation",
       "WCard(Productivity)_UK", "wrong kind", 1},
      {"list where a text is read",
       [](json& db) { Germany(db)["GEQUIPCard_GpVesselDesignCode"] = {"AD 2000"}; }, kGermany,
       "GEQUIP", "GEQUIPCard_GpVesselDesignCode", "wrong kind", 1},
      {"number without its units",
       [](json& db) { Germany(db)["GCIVILCard_GpFootingDepth_METRIC"] = 0.6; }, kGermany, "GCIVIL",
       "GCIVILCard_GpFootingDepth_METRIC", "wrong kind", 1},
      {"text where a list is read", [](json& db) { Germany(db)["W2Card_CwCraftCode"] = "10"; },
       kGermany, "W2", "W2Card_CwCraftCode", "wrong kind", 1},
      {"wage rate that is no number",
       [](json& db) { Germany(db)["EN DCard_EnEngineeringDisciplineWageRate"][2] = "n/a"; },
       kGermany, "EN D", "EN DCard_EnEngineeringDisciplineWageRate", "wrong kind", 1},
      {"list shorter than its companions",
       [](json& db) { Germany(db)["W2Card_CwCraftWageRate"].erase(0); }, kGermany, "W2",
       "W2Card_CwCraftWageRate", "list length", 1},
      {"per-base list shorter than its companions",
       [](json& db) { Germany(db)["X4 LOCCard_IxConstructionLocationIndex_JP"].erase(0); },
       kGermany, "X4LOC", "X4 LOCCard_IxConstructionLocationIndex_JP", "list length", 1},
      {"more rows than the card reads",
       [](json& db) {
         // All four lists are filled up to 11 entries together, so their lengths stay equal and no
         // "list length" finding is mixed in. A list of 8 would get three more rows. Each list is
         // reported separately, hence the count of 4.
         for (const char* slot :
              {"EN PCard_EnEngineeringPhase", "EN PCard_EnExpensesPercentLabor",
               "EN PCard_EnPayrollBurdenPercentLabor", "EN PCard_EnIndirectsPercentLabor"}) {
           while (Germany(db)[slot].size() < 11) Germany(db)[slot].push_back("1");
         }
       },
       kGermany, "EN P", "EN PCard_EnEngineeringPhase", "too many rows", 4},
      {"blank row in the middle",
       [](json& db) { Germany(db)["EN DCard_EnEngineeringPhase"][3] = " "; }, kGermany, "EN D",
       "EN DCard_EnEngineeringPhase", "list ends early", 1},
      {"rate of 0", [](json& db) { Germany(db)["TCard_GpCurrencyConversionRate_EU"] = 0; },
       kGermany, "initialisation", "TCard_GpCurrencyConversionRate_EU", "out of range", 1},
      {"negative leveler", [](json& db) { Germany(db)["CurrencyLeveler_US"] = -1; }, kGermany,
       "initialisation", "CurrencyLeveler_US", "out of range", 1},
      {"productivity below 1 percent",
       [](json& db) { Germany(db)["WCard(Productivity)_JP"] = 0.5; }, kGermany, "initialisation",
       "WCard(Productivity)_JP", "out of range", 1},
      {"productivity above 1000 percent",
       [](json& db) { Germany(db)["WCard(Productivity)"] = 1500; }, kGermany, "multipliers",
       "WCard(Productivity)", "out of range", 1},
      {"frequency of 55 Hz",
       [](json& db) { Germany(db)["GELECCard_GpPowerSupplyFrequency"] = "55"; }, kGermany, "GELEC",
       "GELECCard_GpPowerSupplyFrequency", "out of range", 1},
      {"job number past 32 bits", [](json& db) { Germany(db)["TCard_Job Number-Version"] = 1e12; },
       kGermany, "T", "TCard_Job Number-Version", "out of range", 1},
      {"rental level without items",
       [](json& db) { Germany(db)["ERCard_ConstructionTechnologyLevel"] = "4"; }, kGermany, "ER",
       "ERCard_ConstructionTechnologyLevel", "out of range", 1},
      {"ZEL code the wire-size rules do not know",
       [](json& db) { Objects(db)["###___Location Symbols"]["GERMANY"] = 36.5; },
       "###___Location Symbols", "location list", "GERMANY", "out of range", 1},
      {"ZEL code that is no number",
       [](json& db) { Objects(db)["###___Location Symbols"]["GERMANY"] = "thirty-six"; },
       "###___Location Symbols", "location list", "GERMANY", "wrong kind", 1},
      {"name not in upper case",
       [](json& db) {
         // A JSON key cannot be renamed in place, so the entry is removed and added again. The
         // code stays 36, which leaves the spelling of the name as the only fault.
         json& list = Objects(db)["###___Location Symbols"];
         list.erase("GERMANY");
         list["Germany"] = 36;
       },
       "###___Location Symbols", "location list", "Germany", "not found", 1},
      {"location without country data",
       [](json& db) { Objects(db)["###___Location Symbols"]["ATLANTIS"] = 99; },
       "$$$___Country Data - 99", "location list", "", "missing", 1},
      {"no location list", [](json& db) { Objects(db).erase("###___Location Symbols"); },
       "###___Location Symbols", "location list", "", "missing", 1},
      {"rule set missing", [](json& db) { Objects(db).erase("###___RelocSet_W1Card_ToRules"); },
       "###___RelocSet_W1Card_ToRules", "W1", "", "missing", 1},
      {"rule that is a list",
       [](json& db) {
         // The braces make an array holding one string, not a string, and that is what gives the
         // value the wrong kind.
         Objects(db)["###___RelocSet_GSTEELCard_ToRules"]["GpSteelFabricationCost"] = {" "};
       },
       "###___RelocSet_GSTEELCard_ToRules", "GSTEEL", "GpSteelFabricationCost", "wrong kind", 1},
      {"rental-level object missing",
       [](json& db) { Objects(db).erase("###___ERCard_ConstructionTechnologyLevel"); },
       "###___ERCard_ConstructionTechnologyLevel", "ER", "", "missing", 1},
      {"rental descriptions shorter than the numbers",
       [](json& db) {
         // Only the descriptions lose an entry; the item numbers of the same level keep theirs, so
         // the two lists differ by one.
         Objects(db)["###___ERCard_ConstructionTechnologyLevel"]["ERCard_ErRentalItemDescription_3"]
             .erase(0);
       },
       "###___ERCard_ConstructionTechnologyLevel", "ER", "ERCard_ErRentalItemDescription_3",
       "list length", 1},
  };
  for (const Case& c : cases) {
    // Adds the case's name to any failure below, since all cases share the same lines.
    SCOPED_TRACE(c.what);
    TempDir dir;
    // A fresh copy and a fresh directory for each case keep the faults from adding up.
    json db = ShippedDatabase();
    c.damage(db);
    const RunResult run = Check(dir, db);
    // A failed ASSERT leaves the whole test, so the remaining cases are not run.
    ASSERT_EQ(run.status, 1) << run.err;
    const json findings = json::parse(run.out)["findings"];
    // The exact count shows that one fault does not set off further findings. It also guards
    // findings[0] below: findings is const, and indexing an empty const array is undefined.
    ASSERT_EQ(findings.size(), c.count) << findings.dump(1);
    for (const json& finding : findings) {
      EXPECT_EQ(finding["object"], c.object);
      EXPECT_EQ(finding["card"], c.card);
      EXPECT_EQ(finding["finding"], c.finding);
      // Here the text only has to be non-empty; the table test below compares two such texts in
      // full.
      EXPECT_NE(finding["instead"], "");
    }
    // Only the first finding's slot is compared. In the case with four findings that is EN
    // PCard_EnEngineeringPhase, so the order of the findings matters there.
    EXPECT_EQ(findings[0]["slot"], c.slot);
  }
}

TEST(RelocdbCheckTest, TableGroupsByLocationAndCardAndSaysWhatHappensInstead) {
  TempDir dir;
  json db = ShippedDatabase();
  // Two faults in one object but under different cards, one slot removed and one given text for a
  // number, so the output needs one location heading with two card groups.
  Germany(db).erase("TCard_Currency Symbol_EU");
  Germany(db)["GCIVILCard_GpTypeBConcreteCost_IPval"] = "cheap";
  const RunResult run = Check(dir, db, "table");
  EXPECT_EQ(run.status, 1);
  // The whole text is compared, so the order of the cards, the indentation of two, four and six
  // spaces, and the wording are all fixed here.
  EXPECT_EQ(run.out,
            "GERMANY (ZEL code 36), $$$___Country Data - 36\n"
            "  initialisation\n"
            "    TCard_Currency Symbol_EU: missing: not there\n"
            "      instead: the new currency symbol stays empty: the T card and every cost get no "
            "currency\n"
            "  GCIVIL\n"
            "    GCIVILCard_GpTypeBConcreteCost_IPval: wrong kind: a text where a number is read "
            "(\"cheap\")\n"
            "      instead: counts as missing: the concrete cost becomes 0\n");
  // Objects are counted once however many slots are at fault: two findings, one object, with the
  // singular form.
  EXPECT_EQ(run.err,
            "zel: relocation database " + dir / "cache/ZEL" + ": 2 findings in 1 object\n");
}

TEST(RelocdbCheckTest, DatabaseThatCannotBeReadIsExitTwo) {
  TempDir dir;
  // Nothing has been imported into this directory, so the database file ZEL is absent.
  const RunResult missing = RunZel({"--cache-dir", dir.path(), "relocdb", "check"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "zel: relocation database " + dir / "ZEL" + " does not exist\n");
  // Now the path exists but holds plain text. The status stays 2 and only the message tells the
  // two failures apart.
  zel_test::WriteFile(dir / "ZEL", "not a store");
  const RunResult garbage = RunZel({"--cache-dir", dir.path(), "relocdb", "check"});
  EXPECT_EQ(garbage.status, 2);
  EXPECT_EQ(garbage.err,
            "zel: relocation database " + dir / "ZEL" + " cannot be opened as a store\n");
}

// The slot names that the documentation's slot lists give, "<CB upper>" and
// "<CB upper case>" written as "<CB>"; rule sets by prefix.
std::set<std::string> DocumentedSlots(bool rule_sets) {
  // A set, so a slot listed on several pages or rows counts once.
  std::set<std::string> slots;
  // Takes the first two cells of a Markdown table row: the object and its slots. Separator rows
  // without spaces around the dashes do not match.
  const std::regex row(R"(^\| ([^|]+) \| ([^|]+) \|)");
  const std::regex name("`([^`]+)`");
  // Captures what lies between the prefix and "ToRules": `###___RelocSet_W1Card_ToRules` gives
  // "W1Card_", the form in which rule set names must stand in SlotRules().
  const std::regex rule_set("^`###___RelocSet_(.+)ToRules`$");
  for (const char* page : {"relocdb-slots-relocation.md", "relocdb-slots-design-cards.md",
                           "relocdb-slots-cost-cards.md"}) {
    // The pages are found relative to the test data directory, so docs has to remain its sibling.
    std::istringstream text(
        zel_test::ReadFile(std::string(ZEL_TEST_DATA_DIR) + "/../docs/" + page));
    for (std::string line; std::getline(text, line);) {
      std::smatch cells;
      if (!std::regex_search(line, cells, row)) continue;
      // Copied into named strings because the match results and the iterator below keep pointing
      // into the text they search.
      const std::string object = cells[1], slot_cell = cells[2];
      std::smatch set;
      // Rule set rows end here in both modes, so their slot cells are never read as slot names.
      if (std::regex_match(object, set, rule_set)) {
        if (rule_sets) slots.insert(set[1]);
        continue;
      }
      // Slots are taken only from rows whose object cell contains "data", in lower case, or is
      // exactly the rental-level object. Other rows are skipped.
      const bool data = object.find("data") != std::string::npos ||
                        object == "`###___ERCard_ConstructionTechnologyLevel`";
      if (rule_sets || !data) continue;
      // One cell may list several names in backquotes, and each becomes an entry. The
      // default-constructed end marks the end of the matches.
      for (std::sregex_iterator it(slot_cell.begin(), slot_cell.end(), name), end; it != end;
           ++it) {
        std::string slot = (*it)[1];
        // Both spellings become one placeholder: "<CB upper>" and "<CB upper case>" each turn into
        // "<CB>", as the table of slots writes it.
        slot = std::regex_replace(slot, std::regex("<CB upper( case)?>"), "<CB>");
        slots.insert(slot);
      }
    }
  }
  return slots;
}

TEST(RelocdbCheckTest, TableOfSlotsMatchesTheDocumentedSlotLists) {
  std::set<std::string> slots, rule_sets;
  // Country data and rental-level rules go into one set and rule sets into another, matching the
  // two modes of DocumentedSlots. Rules for other objects are not compared.
  for (const zel_relocdb::SlotRule& rule : zel_relocdb::SlotRules()) {
    using zel_relocdb::RuleObject;
    if (rule.object == RuleObject::kCountryData || rule.object == RuleObject::kRentalLevels)
      slots.insert(rule.name);
    if (rule.object == RuleObject::kRuleSet) rule_sets.insert(rule.name);
  }
  // Equality works both ways: a slot that is only in the table fails, and so does one that is only
  // in the documentation.
  EXPECT_EQ(slots, DocumentedSlots(false));
  EXPECT_EQ(rule_sets, DocumentedSlots(true));
}

}  // namespace
