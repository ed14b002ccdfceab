// The card scaler of the project-level scaling: it walks a card of the
// scaling tables (scaling/scaling_tables.h) over the project's store.
//
// A field that is absent or not numeric is skipped without a report row; every
// other field gets a numeric report row and is stored back as a number in the
// units it was read with. Each card opens the report "ZelReport.txt" for
// appending and closes it before returning; when the report cannot be opened
// the values are still scaled and stored, without rows.
#pragma once

#include <cstdio>
#include <span>

#include "scaling/scaling_tables.h"

class CzuProject;
class CzuGenericObject;

// The inputs of one scaling run, after validation.
struct ScaleInputs {
  int nCivilOption = 0;
  int nEngineeringOption = 0;
  double dMoneyMultiplier = 1.0;
  double dManhourMultiplier = 1.0;
  double dCapacityScaleUp = 1.0;
  // Used by the engineering cards in place of the money multiplier.
  double dEngrMoneyFactor = 1.0;
};

// Appends to "ZelReport.txt" for the object's life; stream() is nullptr when the
// file could not be opened (the report helpers then write nothing).
class ReportAppender {
 public:
  ReportAppender();
  ~ReportAppender();
  ReportAppender(const ReportAppender&) = delete;
  ReportAppender& operator=(const ReportAppender&) = delete;
  FILE* stream() const { return pFile_; }

 private:
  FILE* pFile_ = nullptr;
};

// old * factor * PowerLaw(capacity, exponent) for one rule.
double ScaledFieldValue(double dOld, const FieldRule& rule, const ScaleInputs& in);

// Scales every field of rules that object holds (row, store); no Commit.
void ScaleFields(CzuGenericObject& object, std::span<const FieldRule> rules, const ScaleInputs& in,
                 FILE* report);

// REQUIRES: pProject is not nullptr.
// Scales the card's sets in the project's store szStore ("STD") and commits
// what it changed before it returns, so that an earlier card's changes stay
// when a later card fails. A record: the card heading and the column heading;
// when the record is valid, its fields and its Commit. Item sets, on one
// report handle: for each set the headings and, when the set is valid, every
// entry (entry line, item check with the set's message, shown field, fields,
// item Commit) and the set's Commit. Returns 1 when a record or at least one
// set was valid, else 0.
int ScaleCard(CzuProject* pProject, const char* szStore, const ScaledCard& card,
              const ScaleInputs& in);
