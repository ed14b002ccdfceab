// Money and man-hour multipliers between a project's present location and a
// prospective new plant and engineering location.
#pragma once

#include "host/czu_project.h"
#include "host/zel_export.h"

extern "C" {
// Evaluates, from project's standard basis and the relocation database:
//   *pdPLCEX_wrtoCB            the new plant location's currency conversion rate
//                              with respect to the project's country base;
//   *pdMoneyMultiplier         that rate / the project's "Currency Conversion Rate";
//   *pdConvRatePLCUperELCU     plant per engineering location currency unit;
//   *pdManhourMultiplier       100 / the plant's productivity (percent of base);
//   *pdProductivityMultiplier  plant productivity / present location's.
// A database value missing or not positive takes its fallback after a warning
// box or message; the call goes on.
// szPLSymbol equal to the present country symbol (case ignored): the multiplier
// outputs 2, 3 and 4 become 1.0, 1 and 5 are left alone, result 1.
// Returns 1 when evaluated; 0 with no output written when "STD" cannot be
// opened, the standard-basis record is missing, the plant symbol or country
// base is empty, or pProject or an output pointer is nullptr. Outputs that a
// path does not write keep the caller's values. Nothing in the project changes.
ZEL_EXPORT int ZEL_Evaluate_MoneyManhrsMultipliers(
    double* pdPLCEX_wrtoCB, double* pdMoneyMultiplier, double* pdConvRatePLCUperELCU,
    double* pdManhourMultiplier, double* pdProductivityMultiplier, CzuProject* pProject,
    const char* szPLSymbol, const char* szELSymbol);
}

class CountryDataCache;
// ZEL_Evaluate_MoneyManhrsMultipliers, reading the country data through cache:
// a caller that evaluates many locations reads each country's data once.
int EvaluateMoneyManhrsMultipliers(CountryDataCache& cache, double* pdPLCEX_wrtoCB,
                                   double* pdMoneyMultiplier, double* pdConvRatePLCUperELCU,
                                   double* pdManhourMultiplier, double* pdProductivityMultiplier,
                                   CzuProject* pProject, const char* szPLSymbol,
                                   const char* szELSymbol);
