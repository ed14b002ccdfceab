// Equipment rental (ER) relocator: the old card is replaced by the new plant
// location's rental items for its construction technology level.
#include <gtest/gtest.h>

#include "support/relocation_fixture.h"

namespace zel_test {
namespace {

// The cost cards' project, and the two GERMANY values the cost cards'
// expectations are worked out for: a currency that levels nothing and a
// productivity of 95.
using ERCard = CostCardTest;

constexpr int kER = 2315;
// The database object holding the rental lists; its slots end in the level, as in "_3". The
// message for a missing object quotes this name.
constexpr const char* kLevelObject = "###___ERCard_ConstructionTechnologyLevel";

// Neither 900 nor ADD occurs in what the relocator is expected to write, so an entry left over
// from the old card would show up in the exact comparisons.
const json kOldCard = json::parse(R"([
  { "name": "Item 1", "fields": { "ErRentalEquipmentNumber": "900", "ErRentalActionCode": "ADD" } }
])");

// The section lines up to the first rental row.
std::string SectionStart(bool deleted) {
  std::string text =
      "\n\n--------ER Card information--------"
      "\nRE#|                                         |           ACTION CODE |     RENTAL EQUIP "
      "DESC";
  // The line is written only when the project had an ER card before the run, so tests that begin
  // with kOldCard pass true.
  if (deleted) text += "\nDeleted any previously existing ER card information.\n";
  return text;
}
// Follows once the level object is found, even if it has no list for the level; with the object
// missing, the section ends before it.
const std::string kEntriesHeading =
    "\n    |                                         |                Before |      After "
    "Relocation"
    "\nCheck with Pem; Use ** instead of 1 for Contractor number  after it is fixed. \n";

TEST_F(ERCard, PlantNotRelocatedWritesNothing) {
  ItemSet(kER) = kOldCard;
  // Without a plant location the relocator returns 1 and leaves card and report alone, whatever
  // the engineering location.
  EXPECT_EQ(RelocateErCard(Relocate(nullptr, "UNITED KINGDOM").context), 1);
  EXPECT_EQ(Report(), "");
  EXPECT_EQ(ExportedItemSet(kER), kOldCard);
}

TEST_F(ERCard, ReplacesTheCardWithTheLevelsItemsMarkedForDeletion) {
  ItemSet(kER) = kOldCard;
  CountryData("GERMANY")["ERCard_ConstructionTechnologyLevel"] = "3";
  // Level 3 selects the slots ending in _3 and pairs them by position: 101 with CRANE, 205 with
  // HOIST. The 777 under level 2 must not appear.
  relocdb_["objects"][kLevelObject] = {
      {"ERCard_ErRentalEquipmentNumber_3", {"101", "205"}},
      {"ERCard_ErRentalItemDescription_3", {"CRANE", "HOIST"}},
      {"ERCard_ErRentalEquipmentNumber_2", {"777"}},
  };
  EXPECT_EQ(RelocateErCard(Relocate("GERMANY", "UNITED KINGDOM").context), 1);

  EXPECT_EQ(ExportedItemSet(kER), json::parse(R"([
    { "name": "Item 1", "fields": { "ErRentalEquipmentNumber": "101",
        "ErRentalItemDescription": "CRANE", "ErRentalActionCode": "DELETE",
        "CsContractorNumber": "**" } },
    { "name": "Item 2", "fields": { "ErRentalEquipmentNumber": "205",
        "ErRentalItemDescription": "HOIST", "ErRentalActionCode": "DELETE",
        "CsContractorNumber": "**" } }
  ])"));
  // The number is right-aligned in four columns, so 101 gets one leading blank; the description
  // stands in the After column beside the word deleted.
  EXPECT_EQ(Report(), SectionStart(true) + kEntriesHeading +
                          "\n 101|                                         |               "
                          "deleted |                 CRANE"
                          "\n 205|                                         |               "
                          "deleted |                 HOIST");
  EXPECT_TRUE(host_.lines().empty());
}

TEST_F(ERCard, BlankLevelAndMissingDescriptions) {
  // No level for the plant location: the slots end in a blank. A number without
  // a description still gets an entry, with description " ".
  Restart();
  // A level of two blanks comes down to one: the slots looked up end in "_ ".
  CountryData("GERMANY")["ERCard_ConstructionTechnologyLevel"] = "  ";
  relocdb_["objects"][kLevelObject] = {
      {"ERCard_ErRentalEquipmentNumber_ ", {"101", "205"}},
      {"ERCard_ErRentalItemDescription_ ", {"CRANE"}},
  };
  EXPECT_EQ(RelocateErCard(Relocate("GERMANY", "UNITED KINGDOM").context), 1);
  const json set = ExportedItemSet(kER);
  ASSERT_EQ(EntryNames(set), (std::vector<std::string>{"Item 1", "Item 2"}));
  EXPECT_EQ(EntryFields(set, "Item 2")["ErRentalItemDescription"], " ");
  EXPECT_NE(Report().find("\n 205|                                         |               "
                          "deleted |                      "),
            std::string::npos);
}

TEST_F(ERCard, LineFeedsInRentalItemsBecomeBlanks) {
  CountryData("GERMANY")["ERCard_ConstructionTechnologyLevel"] = "3";
  relocdb_["objects"][kLevelObject] = {
      {"ERCard_ErRentalEquipmentNumber_3", {"1\n01"}},
      {"ERCard_ErRentalItemDescription_3", {"HEAVY\nCRANE"}},
  };
  EXPECT_EQ(RelocateErCard(Relocate("GERMANY", "UNITED KINGDOM").context), 1);
  const json fields = EntryFields(ExportedItemSet(kER), "Item 1");
  EXPECT_EQ(fields["ErRentalEquipmentNumber"], "1 01");
  EXPECT_EQ(fields["ErRentalItemDescription"], "HEAVY CRANE");
  EXPECT_EQ(Report(), SectionStart(false) + kEntriesHeading +
                          "\n1 01|                                         |               "
                          "deleted |           HEAVY CRANE");
}

TEST_F(ERCard, NeverMoreThanOneHundredItems) {
  CountryData("GERMANY")["ERCard_ConstructionTechnologyLevel"] = "1";
  relocdb_["objects"][kLevelObject] = {
      {"ERCard_ErRentalEquipmentNumber_1", NumberedList(101, "N")},
      {"ERCard_ErRentalItemDescription_1", NumberedList(101, "D")},
  };
  EXPECT_EQ(RelocateErCard(Relocate("GERMANY", "UNITED KINGDOM").context), 1);
  const json set = ExportedItemSet(kER);
  // The 101st number and description are dropped and the order is kept, so the last entry is N100
  // with D100.
  ASSERT_EQ(set.size(), 100u);
  EXPECT_EQ(EntryFields(set, "Item 100")["ErRentalEquipmentNumber"], "N100");
  EXPECT_EQ(EntryFields(set, "Item 100")["ErRentalItemDescription"], "D100");
}

TEST_F(ERCard, MissingLevelObjectLeavesTheProjectWithoutACard) {
  ItemSet(kER) = kOldCard;
  // The old card is deleted before the level object is looked up, so this failure leaves no item
  // set at all: the result is 0 and the report stops at the deletion line.
  EXPECT_EQ(RelocateErCard(Relocate("GERMANY", "UNITED KINGDOM").context), 0);
  EXPECT_EQ(
      host_.lines(),
      (std::vector<std::string>{
          R"({"call":"MessageBoxA","text":"Invalid Object: ###___ERCard_ConstructionTechnologyLevel","title":"ZEL: RELOCATION","style":"ok"})"}));
  EXPECT_TRUE(ExportedItemSet(kER).is_null());
  EXPECT_EQ(Report(), SectionStart(true));
}

TEST_F(ERCard, LevelWithoutListsGivesAnEmptyCard) {
  ItemSet(kER) = kOldCard;
  CountryData("GERMANY")["ERCard_ConstructionTechnologyLevel"] = "3";
  relocdb_["objects"][kLevelObject] = {{"ERCard_ErRentalEquipmentNumber_2", {"777"}}};
  // The result is 0 here too, but without a message: the object exists and only its level 3 lists
  // are missing. The set is then an empty array, not null as with a missing object.
  EXPECT_EQ(RelocateErCard(Relocate("GERMANY", "UNITED KINGDOM").context), 0);
  EXPECT_EQ(ExportedItemSet(kER), json::array());
  EXPECT_EQ(Report(), SectionStart(true) + kEntriesHeading);
  EXPECT_TRUE(host_.lines().empty());
}

}  // namespace
}  // namespace zel_test
