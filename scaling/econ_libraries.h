// Economic-evaluation library adjustment: after a relocation, the unit costs of
// the project's raw-material, product and utility streams, its operating cost
// rates and its investment-analysis charges are multiplied by one money
// multiplier (plant-location currency units per initial currency unit).
//
// Each section opens "ZelReport.txt" (OpenReport: the run's report folder) for appending,
// writes its heading, column heading and one before/after row per changed
// value, commits its records and closes the report. When the report cannot be
// opened the section still adjusts its values and writes no rows. A value is
// read and stored as a plain number; units it carries are kept.
#pragma once

#include "host/czu_project.h"

// Runs the four sections in order with their status lines. Returns the result
// of AdjustInvestmentAnalysis; 0 with a warning (and no section run, no record
// touched) when dMoneyMultiplier is not greater than 0.
int AdjustEconLibraries(CzuProject* pProject, double dMoneyMultiplier);

// Streams 1805 then 1905. 1 when both configurations opened; 0 when the raw
// materials did not (the products are then not handled) or the products did not.
int AdjustRawMaterialProductSpecs(CzuProject* pProject, double dMoneyMultiplier);
// Streams 2005. 1 when the configuration opened, else 0.
int AdjustUtilitySpecs(CzuProject* pProject, double dMoneyMultiplier);
// Record 2305. 1 when the record opened, else 0.
int AdjustOperatingCosts(CzuProject* pProject, double dMoneyMultiplier);
// Record 2405. 1 when the record opened, else 0.
int AdjustInvestmentAnalysis(CzuProject* pProject, double dMoneyMultiplier);
