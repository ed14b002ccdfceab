// The card table's rows against the cards' code: each row lists, by the
// database check's keys, every slot of the relocation database its relocator
// reads. A card run over a view of the database cut down to its row's slots
// writes the same report, project and messages as over the whole database; a
// slot the card reads that the row lacks makes them differ.
#include "cards/card_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "relocdb/relocdb_check.h"
#include "support/relocation_fixture.h"

namespace zel_test {
namespace {

using zel_relocdb::RuleObject;
using zel_relocdb::SlotRule;

// The database check's keys that name a service of the system, not a card.
constexpr const char* kServiceKeys[] = {"location list", "currency lookup", "initialisation",
                                        "multipliers"};

bool IsServiceKey(const std::string& key) {
  return std::any_of(std::begin(kServiceKeys), std::end(kServiceKeys),
                     [&](const char* service) { return key == service; });
}

// The country-data slot names a row stands for, every placeholder expanded.
std::set<std::string> RowSlots(const CardRow& row) {
  std::set<std::string> slots;
  for (const char* key : row.slots) {
    for (const SlotRule& rule : zel_relocdb::SlotRules()) {
      if (rule.object != RuleObject::kCountryData || std::strcmp(rule.card, key) != 0) continue;
      for (std::string& name : zel_relocdb::ExpandName(rule.name)) slots.insert(std::move(name));
    }
  }
  return slots;
}

TEST(CardTableTest, EveryRowKeyNamesCheckedSlotsAndEveryCheckedCardHasARow) {
  std::set<std::string> row_keys;
  for (const CardRow& row : CardTable()) {
    for (const char* key : row.slots) {
      row_keys.insert(key);
      bool listed = false;
      for (const SlotRule& rule : zel_relocdb::SlotRules())
        listed |= std::strcmp(rule.card, key) == 0;
      EXPECT_TRUE(listed) << row.card << " reads slots under \"" << key
                          << "\", which the database check does not list";
    }
    EXPECT_EQ(FindCardRow(row.card), &row) << row.card;
  }
  for (const SlotRule& rule : zel_relocdb::SlotRules()) {
    if (IsServiceKey(rule.card)) continue;
    EXPECT_TRUE(row_keys.count(rule.card)) << "the check lists " << rule.name << " under \""
                                           << rule.card << "\", which no card's row reads";
  }
  EXPECT_EQ(FindCardRow("NO SUCH CARD"), nullptr);
}

// Moves that give every card something to read: plant and engineering
// location (by the test database's names).
struct Move {
  const char* plant;
  const char* engr;
};
constexpr Move kMoves[] = {
    {"GERMANY", "UNITED KINGDOM"},
    {"UNITED KINGDOM", "GERMANY"},
    {"JAPAN", "FRANCE"},
    {"BRAZIL", "JAPAN"},
};

class CardTableReads : public RelocationFixture {
 protected:
  // The design cards' project with the cost cards' entries, and a value of every list the cost
  // cards read, on both locations, so that a slot a card reads shows in what it writes.
  void GiveEveryCardData(const Move& move) {
    UseProject(kDesignCardsProject);
    const json general = RelocationTestData(kRelocationProject);
    project_["records"][std::to_string(kTCardRecord)] =
        general["records"][std::to_string(kTCardRecord)];
    ItemSet(2307) = json::parse(R"([
      { "name": "Item 1", "fields": { "CwWorkforceNumber": "1" } },
      { "name": "Item 2", "fields": { "CwWorkforceNumber": "2" } }])");
    ItemSet(2309) = json::parse(
        R"([{ "name": "Item 1", "fields": { "CwWorkforceNumber": "2", "CwCraftCode": "10" } }])");
    ItemSet(2302) = json::parse(R"([
      { "name": "Contractor 1", "fields": { "CsEngineeringWorkforceNumber": "2",
          "CsEngineeringContingencyPercent": 6, "CsConstructionWorkforceNumber": "3",
          "CsMaterialContingencyPercent": 3, "CsConstructionContingencyPercent": 1 } }])");
    ItemSet(2312) =
        json::parse(R"([{ "name": "Item 1", "fields": { "EnEngineeringPhase": "Q" } }])");
    ItemSet(2311) =
        json::parse(R"([{ "name": "Item 1", "fields": { "EnEngineeringPhase": "Q" } }])");
    ItemSet(2315) =
        json::parse(R"([{ "name": "Item 1", "fields": { "ErRentalEquipmentNumber": "9" } }])");
    project_["indexing"] =
        json::parse(R"([{ "name": "Item 1", "fields": { "IxLocationDescription": "Old" } }])");
    relocdb_["objects"]["###___ERCard_ConstructionTechnologyLevel"] = {
        {"ERCard_ErRentalEquipmentNumber_2", {"101", "205"}},
        {"ERCard_ErRentalItemDescription_2", {"CRANE", "HOIST"}}};
    for (const char* location : {move.plant, move.engr}) {
      json& data = CountryData(location);
      if (data.is_null()) continue;
      data["ERCard_ConstructionTechnologyLevel"] = "2";
      data["CDCard_ENGR_CONTBASEDONCONFLEVEL"] = 8;
      data["CDCard_MTRLCONSTR_CONTBASEDONCONFLEVEL"] = 4;
      data["AREACard_ArPercentOfHandExcavation"] = 35;
      data["W1Card_CwNumberShifts"] = "2";
      data["WCard(Indirects)"] = "est";
      data["W2Card_CwCraftCode"] = {"10", "15"};
      data["W2Card_CwCraftWageRate"] = {"20", "22"};
      data["X4 LOCCard_IxLocationDescription"] = {"Piping", "Civil"};
      data["X4 LOCCard_IxLocationFromCodeOfAccount"] = {"100", "200"};
      data["X4 LOCCard_IxLocationToCodeOfAccount"] = {"199", "299"};
      data["X4 LOCCard_IxBaseLocationIndex"] = {"1.0", "1.0"};
      data["X4 LOCCard_IxConstructionLocationIndex_US"] = {"1.1", "1.2"};
      data["EN PCard_EnEngineeringPhase"] = {"*", "B"};
      data["EN PCard_EnExpensesPercentLabor"] = {"10", "11"};
      data["EN PCard_EnPayrollBurdenPercentLabor"] = {"40", "41"};
      data["EN PCard_EnIndirectsPercentLabor"] = {"20", "21"};
      data["EN DCard_EnEngineeringPhase"] = {"B", "D"};
      data["EN DCard_EnEngineeringDiscipline"] = {"PIPING", "CIVIL"};
      data["EN DCard_EnEngineeringDisciplineWageRate"] = {"10", "20"};
    }
  }

  // The location's country data cut down to the slots of keep; null stays null.
  static json Cut(const json& data, const std::set<std::string>& keep) {
    if (!data.is_object()) return data;
    json cut = json::object();
    for (const auto& [slot, value] : data.items()) {
      if (keep.count(slot)) cut[slot] = value;
    }
    return cut;
  }

  // Relocates the project for move after initialisation on the whole database,
  // runs row's relocator alone, and gives what it wrote: the report (without
  // its date), the project and the host's calls. With cut, the relocator reads
  // both locations' country data from a copy holding only its row's slots.
  std::string RunCard(const Move& move, const CardRow& row, bool cut) {
    Restart();
    GiveEveryCardData(move);
    const std::set<std::string> keep = RowSlots(row);
    json cut_db = relocdb_;
    for (auto& [name, object] : cut_db["objects"].items()) {
      if (name.rfind("$$$___Country Data - ", 0) == 0) object = Cut(object, keep);
    }
    const std::string cut_path = tmp_ / "ZEL-cut";
    auto imported = zu::ImportObjectDatabase(cut_path, cut_db.dump(), "relocdb-cut.json");
    EXPECT_TRUE(imported.ok) << imported.error;

    Relocation& zel = Relocate(move.plant, move.engr);
    RelocationContext context = zel.context;
    CStrList names;
    CStrList values;
    std::unique_ptr<CzuGenericObject> plant;
    std::unique_ptr<CzuGenericObject> engr;
    if (cut) {
      for (int i = 0; i < context.plantSlotNames->GetLength(); ++i) {
        if (!keep.count(context.plantSlotNames->GetTextAt(i))) continue;
        names.Append(context.plantSlotNames->GetTextAt(i));
        values.Append(context.plantSlotValues->GetTextAt(i));
      }
      context.plantSlotNames = &names;
      context.plantSlotValues = &values;
      const auto open_cut = [&](const RelocationLocation& location) {
        return std::make_unique<CzuGenericObject>(
            context.userInstance, cut_path.c_str(),
            (std::string("$$$___Country Data - ") + location.symbol).c_str());
      };
      if (context.plant.countryData) {
        plant = open_cut(context.plant);
        context.plant.countryData = plant.get();
      }
      if (context.engr.countryData) {
        engr = open_cut(context.engr);
        context.engr.countryData = engr.get();
      }
    }
    WireSizeUnits wire_size = zel.wireSize;
    const int result = row.relocator(context, wire_size);

    static const std::regex kDateLine("\n Date +\\|[^\n]*");
    std::string written = "result " + std::to_string(result) + "\n";
    written += std::regex_replace(Report(), kDateLine, "\n Date | <date>");
    written += "\n" + ExportedProject().dump(1) + "\n";
    for (const std::string& line : host_.lines()) written += line + "\n";
    return written;
  }
};

TEST_F(CardTableReads, EveryCardWritesTheSameOverOnlyTheSlotsOfItsRow) {
  for (const Move& move : kMoves) {
    for (const CardRow& row : CardTable()) {
      SCOPED_TRACE(std::string(row.card) + ", plant " + move.plant + ", engineering " + move.engr);
      const std::string whole = RunCard(move, row, false);
      const std::string cut = RunCard(move, row, true);
      EXPECT_EQ(cut, whole) << row.card
                            << " reads a slot of the relocation database that its row lacks";
    }
  }
}

// The cut view is strict enough to see a read: the civil card over the slots
// of its own key alone (without the areas' hand-excavation percentage it also
// reads) writes something else.
TEST_F(CardTableReads, ARowWithoutASlotItsCardReadsIsCaught) {
  const CardRow* civil = FindCardRow("GCIVIL");
  ASSERT_NE(civil, nullptr);
  constexpr const char* kCivilOnly[] = {"GCIVIL"};
  CardRow lacking = *civil;
  lacking.slots = kCivilOnly;
  const Move move = kMoves[0];
  EXPECT_NE(RunCard(move, lacking, true), RunCard(move, *civil, false));
}

}  // namespace
}  // namespace zel_test
