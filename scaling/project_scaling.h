// Project-level scaling of the cost, rate, hour, distance and capacity inputs
// of a project's cards by a money multiplier, a man-hour multiplier and a
// capacity scale-up factor (scaling/scaling_tables.h gives every card's fields).
#pragma once

#include "host/czu_project.h"
#include "host/zel_export.h"

extern "C" {
// Appends the inputs as passed to "ZelReport.txt" (OpenReport: the run's report folder),
// then validates them: a money or man-hour multiplier that is not greater than
// 0 becomes 1.0 after a warning message, a capacity factor that is not greater
// than 0 becomes 1.0 silently. When the money multiplier and the capacity
// factor both lie in [1.0, 1.001) nothing more is done. Otherwise every card of
// project's standard-basis store "STD" is scaled and committed in turn, each
// appending its section to the report. Progress goes to the status window.
// nCivilOption 0 adds two civil costs; nEngineeringOption 0 adds the phase
// cost and hours, 1 makes the engineering money factor 1.0.
// Returns 1 when the scaling ran or was not needed, 0 when the standard-basis
// store cannot be opened (or pProject is nullptr); no card is touched then.
ZEL_EXPORT int RelocScaleCostsHrs_ProjCards(CzuProject* pProject, int nCivilOption,
                                            int nEngineeringOption, double dMoneyMultiplier,
                                            double dManhourMultiplier, double dCapacityScaleUp);
}
