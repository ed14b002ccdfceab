// Location-index (X4LOC) relocator: the index entries of the project's flat
// file replaced by the new plant location's code-of-account ranges.
#include <gtest/gtest.h>

#include "support/relocation_fixture.h"

namespace zel_test {
namespace {

// The cost cards' project, and the two GERMANY values the cost cards'
// expectations are worked out for: a currency that levels nothing and a
// productivity of 95.
using X4LOCCard = CostCardTest;

// Both report tests start with this heading, since it is written before it is known whether the
// plant has any ranges.
const std::string kHeader =
    "\n\n--------X4LOC Card information--------"
    "\nZEQ#|                                         |                Before |      After "
    "Relocation";
// Ends without a line feed; the text that follows it, rows or the notice about missing values,
// brings its own.
const std::string kDeleted = "\nDeleted any previously existing X4LOC card information.";

// A single old entry, described as "Old", that must survive when the plant is retained and vanish
// when it is relocated.
const json kOldIndexing = json::parse(R"([
  { "name": "Item 1", "fields": { "IxLocationDescription": "Old", "IxLocationFromCodeOfAccount": "1" } }
])");

// The indexing entries of an exported project; null when it has none.
json ExportedIndexing(const json& document) {
  // The key is tested first because reading a missing key through a const json reference is
  // undefined.
  return document.contains("indexing") ? document["indexing"] : json();
}

// Without a plant relocation the old entry is exported unchanged and the report stays empty, as
// for the wage-rate cards.
TEST_F(X4LOCCard, PlantNotRelocatedWritesNothing) {
  project_["indexing"] = kOldIndexing;
  EXPECT_EQ(RelocateX4locCard(Relocate(nullptr, "UNITED KINGDOM").context), 1);
  EXPECT_EQ(Report(), "");
  EXPECT_EQ(ExportedIndexing(ExportedProject()), kOldIndexing);
}

TEST_F(X4LOCCard, RebuildsTheRangesForTheCountryBase) {
  // The base selects which construction index slot is read. The _US slot is filled with nines, so
  // reading the wrong one would show at once.
  SetCountryBase("EU");
  project_["indexing"] = kOldIndexing;
  json& data = CountryData("GERMANY");
  data["X4 LOCCard_IxLocationDescription"] = {"Piping and valves, all areas", "Civil", "Unused"};
  // The third range has a blank start code and therefore gives no entry, although its other values
  // are filled in.
  data["X4 LOCCard_IxLocationFromCodeOfAccount"] = {"100", "200000000", " "};
  data["X4 LOCCard_IxLocationToCodeOfAccount"] = {"199", "299", "399"};
  data["X4 LOCCard_IxBaseLocationIndex"] = {"1.05", "1.10", "1.2"};
  data["X4 LOCCard_IxConstructionLocationIndex_US"] = {"9", "9", "9"};
  // Longer than the report column on purpose: the field keeps all its digits, while the report
  // stops after 21 characters.
  data["X4 LOCCard_IxConstructionLocationIndex_EU"] = {"1.12345678901234567890123", "1.2", "1.3"};
  EXPECT_EQ(RelocateX4locCard(Relocate("GERMANY", "UNITED KINGDOM").context), 1);

  // The report cuts codes and indices; the fields keep the whole texts.
  EXPECT_EQ(ExportedIndexing(ExportedProject()), json::parse(R"([
    { "name": "Item 1", "fields": { "IxLocationDescription": "Piping and valves, all areas",
        "IxLocationFromCodeOfAccount": "100", "IxLocationToCodeOfAccount": "199",
        "IxBaseLocationIndex": "1.05", "IxConstructionLocationIndex": "1.12345678901234567890123" } },
    { "name": "Item 2", "fields": { "IxLocationDescription": "Civil",
        "IxLocationFromCodeOfAccount": "200000000", "IxLocationToCodeOfAccount": "299",
        "IxBaseLocationIndex": "1.10", "IxConstructionLocationIndex": "1.2" } }
  ])"));
  // Codes are cut to 8 characters, so 200000000 is printed as 20000000. The description is padded
  // to 15 characters but not cut, so the long one pushes its row to the right.
  EXPECT_EQ(Report(), kHeader + kDeleted +
                          "\n           DESC | From COA |   To COA |                      "
                          "\nPiping and valves, all areas |     100 |      199 |               "
                          " deleted |                  1.05 | 1.1234567890123456789"
                          "\n          Civil |20000000 |      299 |                deleted |   "
                          "               1.10 |                   1.2");
  EXPECT_TRUE(host_.lines().empty());
}

// With 41 values in each list the last range is dropped quietly and the status stays 1. No base is
// set here, and the _US slot is the one that supplies the construction index.
TEST_F(X4LOCCard, FortyRangesAtMost) {
  json& data = CountryData("GERMANY");
  for (const char* slot :
       {"X4 LOCCard_IxLocationDescription", "X4 LOCCard_IxLocationFromCodeOfAccount",
        "X4 LOCCard_IxLocationToCodeOfAccount", "X4 LOCCard_IxBaseLocationIndex",
        "X4 LOCCard_IxConstructionLocationIndex_US"}) {
    data[slot] = NumberedList(41);
  }
  EXPECT_EQ(RelocateX4locCard(Relocate("GERMANY", "UNITED KINGDOM").context), 1);
  const json indexing = ExportedIndexing(ExportedProject());
  // Stops the test if the count is wrong, before Item 40 is looked up.
  ASSERT_EQ(indexing.size(), 40u);
  EXPECT_EQ(EntryFields(indexing, "Item 40")["IxConstructionLocationIndex"], "40");
}

// Unlike the craft card without its lists, this one returns 1. The old entries are deleted all the
// same, so the project ends up with none.
TEST_F(X4LOCCard, NoRangesLeavesTheProjectWithoutIndexEntries) {
  project_["indexing"] = kOldIndexing;
  EXPECT_EQ(RelocateX4locCard(Relocate("GERMANY", "UNITED KINGDOM").context), 1);
  // Holds for a missing list as well as for an empty array, so the test does not fix which of the
  // two is exported.
  EXPECT_TRUE(ExportedIndexing(ExportedProject()).empty());
  // All five lists are looked up and reported before the closing message; a missing first list
  // does not end the search.
  EXPECT_EQ(
      host_.Messages(),
      (std::vector<std::string>{
          "Warning: Unable to determine IxLocationDescription values from relocation database",
          "Warning: Unable to determine IxLocationFromCodeOfAccount values from relocation "
          "database",
          "Warning: Unable to determine IxLocationToCodeOfAccount values from relocation database",
          "Unable to determine IxBaseLocationIndex values from relocation database",
          "Unable to determine IxConstructionLocationIndex values from relocation database",
          "No location index values present for the relocated country."}));
  EXPECT_EQ(Report(), kHeader + kDeleted +
                          "\n No  location index values present for the relocated country.  So "
                          "no new cards created.");
}

}  // namespace
}  // namespace zel_test
