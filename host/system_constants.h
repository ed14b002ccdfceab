// The system's fixed sizes, store names and record type codes. Stored
// projects, the relocation database and the system's own texts depend on
// these values, so they are written once, here, and never changed.
#pragma once

#include <cstddef>

// Working texts: at most 511 characters and the terminator.
inline constexpr std::size_t kTextSize = 512;
// Project and scenario names.
inline constexpr std::size_t kNameSize = 260;

// The project's standard-basis store, as the system names it; the host
// resolves it for the current project.
inline constexpr const char* kStandardBasisStore = "STD";
// The project's flat file, which holds the location index.
inline constexpr const char* kFlatFileName = "INDEXING.DAT";

// Record type codes of the standard-basis store.
inline constexpr int kStandardBasisRecord = 2326;
inline constexpr int kTCardRecord = 2230;

// Record and item-set type codes of the cards.
inline constexpr int kGequipCardType = 2210;           // equipment (GEQUIP) card
inline constexpr int kGcivilCardType = 2214;           // civil (GCIVIL) card
inline constexpr int kGinstrCardType = 2215;           // instrumentation (GINSTR) card
inline constexpr int kGelecCardType = 2216;            // electrical (GELEC) card
inline constexpr int kM1CardType = 2233;               // units (M1) card
inline constexpr int kGsteelCardType = 2254;           // steel (GSTEEL) card
inline constexpr int kPsCardType = 2265;               // schedule (PS) card
inline constexpr int kX1escnCardType = 2278;           // general escalation (ESCN) card
inline constexpr int kCdCardType = 2302;               // contractor (CD) item set
inline constexpr int kOperatingCostRecordType = 2305;  // operating-cost record
inline constexpr int kW1CardType = 2307;               // general wage-rate (W1) item set
inline constexpr int kW2CardType = 2309;               // craft wage-rate (W2, W3) item set
inline constexpr int kEndCardType = 2311;              // engineering discipline (EN D) item set
inline constexpr int kEnpCardType = 2312;              // engineering phase (EN P) item set
inline constexpr int kErCardType = 2315;               // equipment rental (ER) item set
inline constexpr int kPdLineSetType = 2317;            // power distribution line (PD LINE) item set
inline constexpr int kPdMainSetType = 2318;            // power distribution main (PD MAIN) item set
inline constexpr int kPdUnitSetType = 2319;            // power distribution unit (PD UNIT) item set
inline constexpr int kPcOpsSetType = 2320;       // process control operations (PC OPS) item set
inline constexpr int kPcCtrlSetType = 2321;      // process control (PC CTRL) item set
inline constexpr int kPcPlcSetType = 2322;       // programmable controller (PC PLC) item set
inline constexpr int kPcSpecialSetType = 2323;   // special process control (PC SPECIAL) item set
inline constexpr int kDrwgCountCardType = 2324;  // drawing count (DRWG COUNT) item set
