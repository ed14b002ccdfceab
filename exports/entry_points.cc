#include "exports/entry_points.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "host/czu_odb.h"
#include "host/services.h"
#include "host/standard_basis.h"
#include "host/system_constants.h"
#include "host/text_buffer.h"
#include "relocation/zel_object.h"
#include "relocdb/relocdb.h"
#include "scaling/econ_libraries.h"

namespace {

// A request location name, read no further than its field.
bool IsRetainSentinel(const char (&field)[kTextSize]) {
  char name[kTextSize] = {};
  CopyText(name, std::string_view(field, strnlen(field, sizeof field)));
  return EqualsNoCase(name, kRetainSentinel);
}

}  // namespace

extern "C" int ZEL_RelocateProject(CzuProject* project, QUANDEX* request) {
  if (!project || !request) return 0;
  CzuODB standardBasis(project->UserInstance(), kStandardBasisStore, 0);
  if (!standardBasis.IsValid()) return 0;

  char countryBase[kTextSize] = " ";
  char countrySymbol[kTextSize] = " ";
  // The relocation goes on whatever this answers.
  const int result =
      ZEL_DetCountryAndBaseCodes_fromSTD(kStandardBasisStore, project, countrySymbol, countryBase);

  const bool retainBoth =
      IsRetainSentinel(request->szPlantLocation) && IsRetainSentinel(request->szEngrLocation);
  if (retainBoth) {
    m_printf(
        "Selection made to retain original Plant and Engineering Location.\n Relocation not "
        "executed.");
  } else {
    ZEL_RelocateProject_TypeAll(project, countryBase, countrySymbol, countryBase, request);
  }

  // The closing state, left open for the host.
  status_init("Relocation: Completed", 0, 0);
  status_write(100, 2, nullptr);
  status_write(100, 3, "");
  status_write(100, 4, "");
  return result;
}

extern "C" int ZEL_RelocateProject_TypeAll(CzuProject* project, const char* /*countryBase*/,
                                           const char* countrySymbol,
                                           const char* /*countryBaseCopy*/, QUANDEX* request) {
  if (!project || !request) return 0;
  CopyText(request->szProjCountrySymbol, countrySymbol);

  int result = 0;
  {
    CZelObject relocation(*project, request);
    relocation.Process();
    // The project now lies at the new plant location: the host's standard
    // basis, from which a later relocation and the cost services read where
    // the project is, takes the location that Process wrote to the T card. A
    // retained plant location leaves it as it is.
    if (!IsRetainSentinel(request->szPlantLocation)) zu::FollowTCardLocation(*project);
    double moneyMultiplier = 0;
    relocation.Get_ConvFactors_PLCUperILCU(moneyMultiplier);
    // The report stream is the object's own: flushing every output stream puts
    // what it wrote ahead of the sections the adjustment appends.
    std::fflush(nullptr);
    result = AdjustEconLibraries(project, moneyMultiplier);
  }  // the relocation object closes the report and releases the database here
  return result;
}
