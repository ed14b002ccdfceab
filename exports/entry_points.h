// The host's entry points for relocating its open project.
//
// ZEL_RelocateProject reads the project's country symbol and base from its
// standard-basis store, classifies the request and, unless both locations are
// retained, relocates through ZEL_RelocateProject_TypeAll. Both run to
// completion on the caller's thread and keep nothing between calls; the project
// and the request stay the host's.
#pragma once

#include "host/czu_project.h"
#include "host/quandex.h"
#include "host/zel_export.h"

extern "C" {

// 1 when the project's country base was read from its standard-basis store; 0
// when the store cannot be opened (nothing else happens then), when its record
// or country base cannot be read, or when project or request is nullptr. The
// result says nothing about the relocation itself. The status window is left in
// its closing state "Relocation: Completed" whenever the store opened.
ZEL_EXPORT int ZEL_RelocateProject(CzuProject* project, QUANDEX* request);

// Writes countrySymbol into request->szProjCountrySymbol (cut to fit), runs one
// relocation object over the project and then the economic-evaluation library
// adjustment by its ConvRatePLCUperILCU. Returns the adjustment's result; 0
// when project or request is nullptr. countryBase and countryBaseCopy are
// accepted and not used.
ZEL_EXPORT int ZEL_RelocateProject_TypeAll(CzuProject* project, const char* countryBase,
                                           const char* countrySymbol, const char* countryBaseCopy,
                                           QUANDEX* request);
}
