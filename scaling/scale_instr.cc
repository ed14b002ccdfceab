// Instrumentation card (GINSTR), record 2215: distances grow with capacity.
#include "scaling/card_scalers.h"

namespace {

using enum ScaleFactor;

// Field names as stored in the record.
constexpr FieldRule kInstrFields[] = {
    {"GpDistanceComponentJunctionBox", kNone, 0.3},
    {"GpDistanceJunctionBoxControlCenter", kNone, 0.3},
    {"GpDistanceThermocoupleTransmitter", kNone, 0.3},
};

}  // namespace

int ScaleInstrCard(CzuProject* pProject, const char* szStore, const ScaleInputs& in) {
  static constexpr RecordCard kCard{2215, "\n\n----------INSTR Card information----------",
                                    kInstrFields};
  return ScaleRecordCard(pProject, szStore, kCard, in);
}
