// Steel card (GSTEEL), record 2254: no field is scaled. The card keeps its
// place in the run so that its section (headings only) appears in the report;
// a valid record is committed like every other card's.
#include "scaling/card_scalers.h"

int ScaleSteelCard(CzuProject* pProject, const char* szStore, const ScaleInputs& in) {
  static constexpr RecordCard kCard{2254, "\n\n----------STEEL Card information----------", {}};
  return ScaleRecordCard(pProject, szStore, kCard, in);
}
