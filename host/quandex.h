// QUANDEX: the host's relocation request record.
//
// The host lays the record out; byte positions are fixed and checked below. The
// system reads the locations and the three retain choices and writes only
// szProjCountrySymbol.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/system_constants.h"

// Location name that means "keep the present location" (two blanks).
inline constexpr const char* kRetainSentinel = "_Original_  Retain Unrelocated";

struct QUANDEX {
  char reserved0[12];               // host's
  char szPlantLocation[kTextSize];  // new plant location, or the retain sentinel
  char szEngrLocation[kTextSize];   // new engineering location, or the retain sentinel
  char reserved1[284];              // host's
  std::int32_t bRetainSchedule;
  std::int32_t bRetainConstrEscalation;
  std::int32_t bRetainEngrEscalation;
  char szProjCountrySymbol[kTextSize];  // written by ZEL_RelocateProject_TypeAll
};

static_assert(offsetof(QUANDEX, szPlantLocation) == 12);
static_assert(sizeof(QUANDEX::szPlantLocation) == 512);
static_assert(offsetof(QUANDEX, szEngrLocation) == 524);
static_assert(sizeof(QUANDEX::szEngrLocation) == 512);
static_assert(offsetof(QUANDEX, bRetainSchedule) == 1320);
static_assert(offsetof(QUANDEX, bRetainConstrEscalation) == 1324);
static_assert(offsetof(QUANDEX, bRetainEngrEscalation) == 1328);
static_assert(offsetof(QUANDEX, szProjCountrySymbol) == 1332);
static_assert(sizeof(QUANDEX::szProjCountrySymbol) == 512);
