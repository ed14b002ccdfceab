/*
 * Scales a project's cards by money, man-hour and capacity factors. The factors are reported raw,
 * then validated, and a run whose money and capacity factors both count as 1 ends early with
 * success. Otherwise the corrected factors are packed into one ScaleInputs, and the cards are
 * scaled in table order against the standard-basis store.
 */
#include "scaling/project_scaling.h"

#include <cmath>

#include "host/czu_odb.h"
#include "host/services.h"
#include "host/system_constants.h"
#include "report/report.h"
#include "report/report_rows.h"
#include "scaling/card_scaler.h"
#include "scaling/scaling_tables.h"

namespace {

constexpr const char* kStatusTitle = "Relocation/Scaling: ";
constexpr const char* kCompleted = "Relocation/Scaling: Completed";

void ReportInputsAsPassed(double dMoney, double dManhours, double dCapacity) {
  ReportAppender report;
  FILE* out = report.stream();
  ReportText(out, "\n\n================================================================");
  ReportSectionHeading(out, "Updating Manhours and Costs(Project Level Info)");
  ReportText(out, "\nUsing Money & Manhour Multipliers, and Scaling Factor(if applicable)\n");
  ReportScalingColumnHeading(out, "Before", "After");
  ReportInputRow(out, "6", "Money Multiplier", dMoney);
  ReportInputRow(out, "7", "Manhour Multiplier", dManhours);
  ReportInputRow(out, " ", "Capacity Scale Up, Percent", dCapacity * 100);
}

// True when value * 1000, cut toward zero, is 1000. Done in floating point so
// that no value (huge, infinite, NaN) can overflow an integer.
bool CountsAsOne(double value) { return std::trunc(value * 1000.0) == 1000.0; }

// Each return path runs this once, failures included, so the status window does not stay open.
void FinishStatus() {
  status_write(100, 2, kCompleted);
  status_close();
}

}  // namespace

extern "C" int RelocScaleCostsHrs_ProjCards(CzuProject* pProject, int nCivilOption,
                                            int nEngineeringOption, double dMoneyMultiplier,
                                            double dManhourMultiplier, double dCapacityScaleUp) {
  // Must come before validation so the report shows what the caller passed: a capacity of 1.25
  // prints as 125, and a rejected 0 prints as 0 although 1.0 is used.
  ReportInputsAsPassed(dMoneyMultiplier, dManhourMultiplier, dCapacityScaleUp);

  status_init(kStatusTitle, 0, 0);
  status_write(5, 2, nullptr);
  status_write(5, 3, "Updating Project Level Info");
  status_write(5, 4, "");

  // "Not greater than 0" also catches NaN.
  if (!(dMoneyMultiplier > 0)) {
    m_printf("Warning: Invalid input for Money Multiplier = %f.  Value set to 1.0",
             dMoneyMultiplier);
    dMoneyMultiplier = 1.0;
  }
  if (!(dManhourMultiplier > 0)) {
    m_printf("Warning: Invalid input for Manhour Multiplier = %f.  Value set to 1.0",
             dManhourMultiplier);
    dManhourMultiplier = 1.0;
  }
  if (!(dCapacityScaleUp > 0)) dCapacityScaleUp = 1.0;

  // The man-hour multiplier alone never asks for a scaling run.
  if (CountsAsOne(dMoneyMultiplier) && CountsAsOne(dCapacityScaleUp)) {
    // Money 1.0005 with capacity 1.0 ends here, since 1000.5 is cut to 1000; money 0.9995 gives
    // 999 and goes on to scaling.
    FinishStatus();
    return 1;
  }

  // Tested only now, so a null project still returns 1 when no scaling is needed.
  if (!pProject) {
    FinishStatus();
    return 0;
  }
  // ScaleCard receives the store's name, not this object; opening it here proves the store is
  // available before any card is touched.
  CzuODB std_store(pProject->UserInstance(), kStandardBasisStore, 0);
  if (!std_store.IsValid()) {
    FinishStatus();
    return 0;
  }

  ScaleInputs in;
  in.nCivilOption = nCivilOption;
  in.nEngineeringOption = nEngineeringOption;
  in.dMoneyMultiplier = dMoneyMultiplier;
  in.dManhourMultiplier = dManhourMultiplier;
  in.dCapacityScaleUp = dCapacityScaleUp;
  // With a money multiplier of 1.2, option 1 gives 1.0 here and any other option gives 1.2.
  in.dEngrMoneyFactor = nEngineeringOption == 1 ? 1.0 : dMoneyMultiplier;

  status_init(kStatusTitle, 0, 0);
  status_write(10, 2, nullptr);
  status_write(10, 3, "Updating Project Level Info -");
  // The result of a card is not examined: a card that is not in the project
  // leaves only its headings.
  for (const ScaledCard& card : ScalingTables()) {
    status_write(card.nPercent, 4, card.szStatus);
    ScaleCard(pProject, kStandardBasisStore, card, in);
  }

  FinishStatus();
  status_write_simple("Ready");
  std_store.Close(0);
  return 1;
}
