// What the card relocators read: one view of an initialised relocation.
//
// The relocation object works out its locations, factors and plant values once,
// at initialisation; a RelocationContext is a read-only view of them, taken
// after initialisation and handed to every card relocator. A card sees nothing
// of the object but this view, and what a card decides for the cards after it
// comes back through an explicit out-parameter (WireSizeUnits), never by
// writing the object.
//
// The texts point into the relocation object: a context is valid while the
// object lives. Tests copy a context and change single fields to reach the
// cases a relocation database rarely gives.
#pragma once

#include <cstdio>
#include <span>

#include "host/czu_object.h"
#include "host/czu_odb.h"
#include "host/czu_project.h"
#include "host/czu_slot.h"
#include "host/czu_string.h"
#include "host/system_constants.h"

class CZelObject;
class RuleSetCache;

// One of the relocation's two locations.
struct RelocationLocation {
  const char* name;    // as requested, or the retain sentinel
  const char* symbol;  // its ZEL code; empty when the database does not list it
  int relocated;       // nonzero when the location moves
  // The location's country data; nullptr when the database was not read, not
  // valid when it has no country data object.
  const CzuGenericObject* countryData;
};

// The project's standard basis as initialisation read it, and the country base
// and currency after relocation.
struct RelocationBasis {
  const char* unitsOfMeasure;  // "METRIC", or the gauge units
  const char* countryBase;
  const char* newCountryBase;
  const char* currencySymbol;
  const char* newCurrencySymbol;
  const char* currencyDescription;
  double contingencyPercent;
};

// Currency and productivity factors, named as the report shows them.
struct RelocationFactors {
  double IPCEX_wrtoCB;  // project currency per country-base currency
  double ELCEX_wrtoCB;  // engineering-location currency per country-base currency
  double PLCEX_wrtoCB;  // plant-location currency per country-base currency
  double ConvRatePLCUperELCU;
  double ConvRatePLCUperILCU;
  double plantCurrencyLeveler;
  double engrCurrencyLeveler;
  double constrManHourMultiplier;
  double plantProductivity;  // percent, the W1 card's productivity of all crafts
};

// The plant location's values that several cards take, and the project's own
// electrical data they are compared with.
struct PlantValues {
  const CzuSlot* footingDepth;   // in the relocation data's units
  const char* soilType;          // one blank when missing
  const char* pileType;          // one blank when missing or "NONE"
  const char* plantFrequency;    // "50", "60", other digits, or one blank
  const char* projectFrequency;  // the project's own supply frequency; may be empty
  // The project's transmission, high, medium, primary low, control and
  // lighting voltages.
  std::span<const char[kTextSize]> userVoltages;
};

struct RelocationContext {
  // The project being relocated and its standard-basis store.
  CzuProject* project;  // not owned; never nullptr
  unsigned userInstance;
  const char* projectName;
  const char* scenarioName;
  const char* stdPath;
  FILE* report;  // nullptr: the relocation runs without a report

  RelocationLocation plant;
  RelocationLocation engr;
  // The plant location's country data as parallel slot name and value lists.
  const CStrList* plantSlotNames;
  const CStrList* plantSlotValues;

  RelocationBasis basis;
  RelocationFactors factors;
  PlantValues plantValues;

  // The user's choices; nonzero keeps the project's own.
  int retainEngrEscalation;
  int retainConstrEscalation;
  int retainSchedule;

  // The relocation database and its rule sets. The rule-set cache reads each
  // set once, on first use, which is why it is not const.
  const CzuODB* relocDb;  // not owned; may be nullptr
  RuleSetCache* ruleSets;
};

// The wire-size input units in force and whether the electrical card converts
// the card's wire sizes: decided at initialisation and decided again by the
// units (M1) card, whose decision the electrical card follows.
struct WireSizeUnits {
  char units[kTextSize];
  int convert;
};

// The view of an initialised relocation object.
RelocationContext MakeRelocationContext(const CZelObject& relocation);

// The wire-size decision the relocation object holds.
WireSizeUnits CurrentWireSizeUnits(const CZelObject& relocation);

// Makes decided the relocation object's wire-size decision: what its getters
// give after the units card has run.
void KeepWireSizeUnits(CZelObject& relocation, const WireSizeUnits& decided);

// Applies rule set "###___RelocSet_" + prefix + "ToRules" of the relocation
// database to target, one "ST" report row a field. 1 when the set exists, 0
// when it does not or target is nullptr.
int ApplyRuleSet(const RelocationContext& context, const char* prefix, CzuGenericObject* target);
