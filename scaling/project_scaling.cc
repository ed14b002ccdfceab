#include "scaling/project_scaling.h"

#include <cmath>

#include "host/czu_odb.h"
#include "host/services.h"
#include "host/system_constants.h"
#include "report/report.h"
#include "report/report_rows.h"
#include "scaling/card_scalers.h"

namespace {

constexpr const char* kStatusTitle = "Relocation/Scaling: ";
constexpr const char* kCompleted = "Relocation/Scaling: Completed";

using CardScaler = int (*)(CzuProject*, const char*, const ScaleInputs&);

struct ScalingStep {
  int nPercent;
  const char* szStatus;  // status line 4 while the card runs
  CardScaler pfnScale;
};

// The cards in the order they are scaled, with their progress.
constexpr ScalingStep kSteps[] = {
    {10, "General/T", ScaleTCardCosts},
    {20, "Civil", ScaleCivilCard},
    {30, "Steel", ScaleSteelCard},
    {30, "Instrumentation", ScaleInstrCard},
    {30, "Contractor", ScaleCDCard},
    {60, "General Wage Rates (W1)", ScaleW1Card},
    {65, "Engineering - Phase (EN P)", ScaleENPCard},
    {70, "Engineering - Discipline (EN D)", ScaleENDCard},
    {80, "Equipment Rental (ER)", ScaleERCard},
    {90, "Process Control", ScalePCCards},
    {95, "Power Distribution", ScalePDCards},
};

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

void FinishStatus() {
  status_write(100, 2, kCompleted);
  status_close();
}

}  // namespace

extern "C" int RelocScaleCostsHrs_ProjCards(CzuProject* pProject, int nCivilOption,
                                            int nEngineeringOption, double dMoneyMultiplier,
                                            double dManhourMultiplier, double dCapacityScaleUp) {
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
    FinishStatus();
    return 1;
  }

  if (!pProject) {
    FinishStatus();
    return 0;
  }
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
  in.dEngrMoneyFactor = nEngineeringOption == 1 ? 1.0 : dMoneyMultiplier;

  status_init(kStatusTitle, 0, 0);
  status_write(10, 2, nullptr);
  status_write(10, 3, "Updating Project Level Info -");
  for (const ScalingStep& step : kSteps) {
    status_write(step.nPercent, 4, step.szStatus);
    step.pfnScale(pProject, kStandardBasisStore, in);
  }

  FinishStatus();
  status_write_simple("Ready");
  std_store.Close(0);
  return 1;
}
