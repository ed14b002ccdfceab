// Equipment rental (ER) relocator: the old card is replaced by the new plant
// location's rental items for its construction technology level.
#include <gtest/gtest.h>

#include "cost_cards_sandbox.h"

namespace cost_cards {
namespace {

constexpr int kER = 2315;
constexpr const char* kLevelObject = "###___ERCard_ConstructionTechnologyLevel";

const json kOldCard = json::parse(R"([
  { "name": "Item 1", "fields": { "ErRentalEquipmentNumber": "900", "ErRentalActionCode": "ADD" } }
])");

// The section lines up to the first rental row.
std::string SectionStart(bool deleted) {
  std::string text =
      "\n\n--------ER Card information--------"
      "\nRE#|                                         |           ACTION CODE |     RENTAL EQUIP "
      "DESC";
  if (deleted) text += "\nDeleted any previously existing ER card information.\n";
  return text;
}
const std::string kEntriesHeading =
    "\n    |                                         |                Before |      After "
    "Relocation"
    "\nCheck with Pem; Use ** instead of 1 for Contractor number  after it is fixed. \n";

TEST(ERCard, PlantNotRelocatedWritesNothing) {
  Sandbox box;
  box.ItemSet(kER) = kOldCard;
  EXPECT_EQ(RelocateErCard(box.Relocate(nullptr, "UNITED KINGDOM").context), 1);
  EXPECT_EQ(box.Report(), "");
  EXPECT_EQ(box.ExportedItemSet(kER), kOldCard);
}

TEST(ERCard, ReplacesTheCardWithTheLevelsItemsMarkedForDeletion) {
  Sandbox box;
  box.ItemSet(kER) = kOldCard;
  box.CountryData(kPlantCode)["ERCard_ConstructionTechnologyLevel"] = "3";
  box.relocdb["objects"][kLevelObject] = {
      {"ERCard_ErRentalEquipmentNumber_3", {"101", "205"}},
      {"ERCard_ErRentalItemDescription_3", {"CRANE", "HOIST"}},
      {"ERCard_ErRentalEquipmentNumber_2", {"777"}},
  };
  EXPECT_EQ(RelocateErCard(box.Relocate().context), 1);

  EXPECT_EQ(box.ExportedItemSet(kER), json::parse(R"([
    { "name": "Item 1", "fields": { "ErRentalEquipmentNumber": "101",
        "ErRentalItemDescription": "CRANE", "ErRentalActionCode": "DELETE",
        "CsContractorNumber": "**" } },
    { "name": "Item 2", "fields": { "ErRentalEquipmentNumber": "205",
        "ErRentalItemDescription": "HOIST", "ErRentalActionCode": "DELETE",
        "CsContractorNumber": "**" } }
  ])"));
  EXPECT_EQ(box.Report(), SectionStart(true) + kEntriesHeading +
                              "\n 101|                                         |               "
                              "deleted |                 CRANE"
                              "\n 205|                                         |               "
                              "deleted |                 HOIST");
  EXPECT_TRUE(box.HostLines().empty());
}

TEST(ERCard, BlankLevelAndMissingDescriptions) {
  // No level for the plant location: the slots end in a blank. A number without
  // a description still gets an entry, with description " ".
  Sandbox box;
  box.CountryData(kPlantCode)["ERCard_ConstructionTechnologyLevel"] = "  ";
  box.relocdb["objects"][kLevelObject] = {
      {"ERCard_ErRentalEquipmentNumber_ ", {"101", "205"}},
      {"ERCard_ErRentalItemDescription_ ", {"CRANE"}},
  };
  EXPECT_EQ(RelocateErCard(box.Relocate().context), 1);
  const json set = box.ExportedItemSet(kER);
  ASSERT_EQ(EntryNames(set), (std::vector<std::string>{"Item 1", "Item 2"}));
  EXPECT_EQ(EntryFields(set, "Item 2")["ErRentalItemDescription"], " ");
  EXPECT_NE(box.Report().find("\n 205|                                         |               "
                              "deleted |                      "),
            std::string::npos);
}

TEST(ERCard, LineFeedsInRentalItemsBecomeBlanks) {
  Sandbox box;
  box.CountryData(kPlantCode)["ERCard_ConstructionTechnologyLevel"] = "3";
  box.relocdb["objects"][kLevelObject] = {
      {"ERCard_ErRentalEquipmentNumber_3", {"1\n01"}},
      {"ERCard_ErRentalItemDescription_3", {"HEAVY\nCRANE"}},
  };
  EXPECT_EQ(RelocateErCard(box.Relocate().context), 1);
  const json fields = EntryFields(box.ExportedItemSet(kER), "Item 1");
  EXPECT_EQ(fields["ErRentalEquipmentNumber"], "1 01");
  EXPECT_EQ(fields["ErRentalItemDescription"], "HEAVY CRANE");
  EXPECT_EQ(box.Report(), SectionStart(false) + kEntriesHeading +
                              "\n1 01|                                         |               "
                              "deleted |           HEAVY CRANE");
}

TEST(ERCard, NeverMoreThanOneHundredItems) {
  Sandbox box;
  box.CountryData(kPlantCode)["ERCard_ConstructionTechnologyLevel"] = "1";
  box.relocdb["objects"][kLevelObject] = {
      {"ERCard_ErRentalEquipmentNumber_1", NumberedList(101, "N")},
      {"ERCard_ErRentalItemDescription_1", NumberedList(101, "D")},
  };
  EXPECT_EQ(RelocateErCard(box.Relocate().context), 1);
  const json set = box.ExportedItemSet(kER);
  ASSERT_EQ(set.size(), 100u);
  EXPECT_EQ(EntryFields(set, "Item 100")["ErRentalEquipmentNumber"], "N100");
  EXPECT_EQ(EntryFields(set, "Item 100")["ErRentalItemDescription"], "D100");
}

TEST(ERCard, MissingLevelObjectLeavesTheProjectWithoutACard) {
  Sandbox box;
  box.ItemSet(kER) = kOldCard;
  EXPECT_EQ(RelocateErCard(box.Relocate().context), 0);
  EXPECT_EQ(
      box.HostLines(),
      (std::vector<std::string>{
          R"({"call":"MessageBoxA","text":"Invalid Object: ###___ERCard_ConstructionTechnologyLevel","title":"ZEL: RELOCATION","style":"ok"})"}));
  EXPECT_TRUE(box.ExportedItemSet(kER).is_null());
  EXPECT_EQ(box.Report(), SectionStart(true));
}

TEST(ERCard, LevelWithoutListsGivesAnEmptyCard) {
  Sandbox box;
  box.ItemSet(kER) = kOldCard;
  box.CountryData(kPlantCode)["ERCard_ConstructionTechnologyLevel"] = "3";
  box.relocdb["objects"][kLevelObject] = {{"ERCard_ErRentalEquipmentNumber_2", {"777"}}};
  EXPECT_EQ(RelocateErCard(box.Relocate().context), 0);
  EXPECT_EQ(box.ExportedItemSet(kER), json::array());
  EXPECT_EQ(box.Report(), SectionStart(true) + kEntriesHeading);
  EXPECT_TRUE(box.HostLines().empty());
}

}  // namespace
}  // namespace cost_cards
