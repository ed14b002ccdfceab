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
