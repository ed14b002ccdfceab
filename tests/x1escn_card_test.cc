// Escalation card (X1ESCN): the construction and engineering rule sets, each
// unless retained.
#include "support/relocation_fixture.h"

namespace zel_test {
namespace {

// The design cards' project, and the two GERMANY values the design cards'
// expectations are worked out for: a currency rate of 0.8 and bored piles.
const std::string kEscnHeading = "\n\n--------ESCN Card information--------" + kColumnHeadings;

// Adds nothing of its own: the project, the rule sets and the retain choices used below are
// inherited.
class EscalationCardTest : public DesignCardTest {};

// The two rule sets share the base year, so their order shows. With both applied it goes from 2015
// to 2020 and then from 2020 to 2021; with construction retained, the engineering row starts from
// 2015.
TEST_F(EscalationCardTest, RetainChoicesPickTheRuleSetsConstructionFirst) {
  // The rows of the construction rule set, used by both cases that apply it, in the order in which
  // its fields are written.
  const std::string constrRows = Row(" ST ", "GpConstructionEscalationIndex", "2.0", "3.5") +
                                 Row(" ST ", "GpEscalationBaseYear", "2015", "2020");
  struct Case {
    // Here 1 keeps the project's own indices and 0 lets the rule set overwrite them.
    int retainConstr;
    int retainEngr;
    std::string rows;
    const char* constrIndex;
    const char* engrIndex;
    const char* baseYear;
  } cases[] = {
      // Both applied: the engineering rule set comes second and wins the shared field.
      {0, 0,
       constrRows + Row(" ST ", "GpEngineeringEscalationIndex", "2.5", "4.0") +
           Row(" ST ", "GpEscalationBaseYear", "2020", "2021"),
       "3.5", "4.0", "2021"},
      {1, 0,
       Row(" ST ", "GpEngineeringEscalationIndex", "2.5", "4.0") +
           Row(" ST ", "GpEscalationBaseYear", "2015", "2021"),
       "2.0", "4.0", "2021"},
      {0, 1, constrRows, "3.5", "2.5", "2020"},
      {1, 1,
       "\nRetaining Initial Project's Escalation Indices(both constr and engr.) based on user "
       "selection",
       "2.0", "2.5", "2015"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.retainConstr) + std::to_string(c.retainEngr));
    // The choices have to be set before Relocate builds the relocation from them. The expected
    // Before values are the project's own in each case, not the results of the case before.
    retain_constr_ = c.retainConstr;
    retain_engr_ = c.retainEngr;
    Relocation& zel = Relocate("GERMANY", "GERMANY");

    EXPECT_EQ(RelocateX1escnCard(zel.context), 1);

    EXPECT_EQ(Report(), kEscnHeading + c.rows);
    EXPECT_EQ(RecordField(2278, "GpConstructionEscalationIndex"), zu::Value::Text(c.constrIndex));
    EXPECT_EQ(RecordField(2278, "GpEngineeringEscalationIndex"), zu::Value::Text(c.engrIndex));
    EXPECT_EQ(RecordField(2278, "GpEscalationBaseYear"), zu::Value::Text(c.baseYear));
  }
}

TEST_F(EscalationCardTest, EngineeringOnlyRelocationStillAppliesConstructionIndices) {
  Relocation& zel = Relocate(kRetainSentinel, "GERMANY");
  // Makes sure of the premise. The wage-rate cards write nothing when the plant is not relocated,
  // but this card depends on the retain choices alone, so the construction index still moves to
  // 3.5.
  ASSERT_EQ(zel.context.plant.relocated, 0);

  EXPECT_EQ(RelocateX1escnCard(zel.context), 1);

  EXPECT_EQ(RecordField(2278, "GpConstructionEscalationIndex"), zu::Value::Text("3.5"));
  EXPECT_EQ(RecordField(2278, "GpEngineeringEscalationIndex"), zu::Value::Text("4.0"));
}

// A missing rule set is no error: the heading is written, no row follows, the status is 1 and the
// base year stays 2015.
TEST_F(EscalationCardTest, MissingRuleSetsLeaveTheCardAsItWas) {
  relocdb_["objects"].erase("###___RelocSet_X1ESCNCard_Constr_ToRules");
  relocdb_["objects"].erase("###___RelocSet_X1ESCNCard_Engr_ToRules");
  Relocation& zel = Relocate("GERMANY");

  EXPECT_EQ(RelocateX1escnCard(zel.context), 1);

  EXPECT_EQ(Report(), kEscnHeading);
  EXPECT_EQ(RecordField(2278, "GpEscalationBaseYear"), zu::Value::Text("2015"));
}

// The heading is written before the record is looked up, so it appears although the status is 0.
// The card is not created to hold the new indices.
TEST_F(EscalationCardTest, MissingCardWritesHeadingsOnly) {
  project_["records"].erase("2278");
  Relocation& zel = Relocate("GERMANY");

  EXPECT_EQ(RelocateX1escnCard(zel.context), 0);
  EXPECT_EQ(Report(), kEscnHeading);
  EXPECT_FALSE(RecordExists(2278));
}

}  // namespace
}  // namespace zel_test
