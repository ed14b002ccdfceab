// One scaler per card of the project-level scaling. Each scales its card(s) in
// project's store szStore ("STD") with the inputs its table uses, writes its
// report section to "ZelReport.txt" and commits what it changed before it
// returns, so an earlier card's changes stay when a later card fails.
//
// REQUIRES: pProject is not nullptr.
// Each returns 1 when its record or at least one of its sets was valid, else 0;
// the driver does not examine the result.
#pragma once

#include "scaling/card_scaler.h"

int ScaleTCardCosts(CzuProject* pProject, const char* szStore, const ScaleInputs& in);
// Civil option 0 also scales "GpTypeBConcreteCost" and "GpRebarCost".
int ScaleCivilCard(CzuProject* pProject, const char* szStore, const ScaleInputs& in);
int ScaleSteelCard(CzuProject* pProject, const char* szStore, const ScaleInputs& in);
int ScaleInstrCard(CzuProject* pProject, const char* szStore, const ScaleInputs& in);
int ScaleCDCard(CzuProject* pProject, const char* szStore, const ScaleInputs& in);
int ScaleW1Card(CzuProject* pProject, const char* szStore, const ScaleInputs& in);
// Engineering option 0 also scales "EnEngineeringCost" and "EnEngineeringHours".
int ScaleENPCard(CzuProject* pProject, const char* szStore, const ScaleInputs& in);
int ScaleENDCard(CzuProject* pProject, const char* szStore, const ScaleInputs& in);
int ScaleERCard(CzuProject* pProject, const char* szStore, const ScaleInputs& in);
int ScalePCCards(CzuProject* pProject, const char* szStore, const ScaleInputs& in);
int ScalePDCards(CzuProject* pProject, const char* szStore, const ScaleInputs& in);
