// Steel card (GSTEEL), record 2254: no field is scaled; the valid record is
// committed so that the card's section appears in the report.
#include "scaling/card_scalers.h"

int ScaleSteelCard(CzuProject* pProject, const char* szStore, const ScaleInputs& in) {
  static constexpr RecordCard kCard{2254, "\n\n----------STEEL Card information----------", {}};
  return ScaleRecordCard(pProject, szStore, kCard, in);
}
