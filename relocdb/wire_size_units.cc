#include "relocdb/wire_size_units.h"

#include <cctype>
#include <cstddef>

#include "host/czu_string.h"
#include "host/missing_value.h"
#include "host/text_buffer.h"

namespace {

// The ZEL codes of the locations that size wires by gauge.
struct CodeRange {
  long first;
  long last;
};
constexpr CodeRange kWireGaugeCodes[] = {{24, 29}, {44, 44}, {53, 89}};

// How the card states its sizes today.
enum class PresentUnits { kBlank, kGauge, kMetric, kUnknown };

PresentUnits ClassifyPresentUnits(const char* presentUnits) {
  if (IsMissingValue(presentUnits)) return PresentUnits::kBlank;
  if (CzuString(presentUnits).IsBlank()) return PresentUnits::kBlank;
  if (EqualsNoCase(presentUnits, "A")) return PresentUnits::kGauge;
  if (EqualsNoCase(presentUnits, "M")) return PresentUnits::kMetric;
  return PresentUnits::kUnknown;
}

// A blank units field means the country base's own system: gauge for a US
// base, metric for every other base.
enum class Base { kAny, kUS, kOther };

struct DecisionRow {
  PresentUnits present;
  Base base;
  bool gaugeLocation;
  const char* units;
  int convert;
};

// The outcome for every understood present units text; a row of kAny matches
// either base.
constexpr DecisionRow kDecisions[] = {
    {PresentUnits::kBlank, Base::kUS, true, "A", 0},
    {PresentUnits::kBlank, Base::kUS, false, "M", 1},
    {PresentUnits::kBlank, Base::kOther, true, "A", 1},
    {PresentUnits::kBlank, Base::kOther, false, "M", 0},
    {PresentUnits::kGauge, Base::kAny, true, "A", 0},
    {PresentUnits::kGauge, Base::kAny, false, "M", 1},
    {PresentUnits::kMetric, Base::kAny, true, "A", 1},
    // Metric sizes at a metric location are already right: converting them as
    // if they were gauge sizes would corrupt the card.
    {PresentUnits::kMetric, Base::kAny, false, "M", 0},
};

}  // namespace

bool IsWireGaugeLocation(const char* zelCode) {
  long code = 0;
  if (zelCode) {
    // Leading blanks skipped, then leading digits only; a long run of digits
    // stays out of every range.
    while (*zelCode == ' ') ++zelCode;
    for (const char* p = zelCode; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
      if (code < 1000000) code = code * 10 + (*p - '0');
    }
  }
  for (const CodeRange& range : kWireGaugeCodes) {
    if (code >= range.first && code <= range.last) return true;
  }
  return false;
}

WireSizeUnitsDecision DecideWireSizeUnits(const char* presentUnits, const char* countryBase,
                                          const char* plantLocSymbol) {
  const PresentUnits present = ClassifyPresentUnits(presentUnits);
  if (present == PresentUnits::kUnknown) {
    // Units the card should not hold: keep them and leave the sizes alone.
    return {presentUnits, 0};
  }
  const Base base = EqualsNoCase(countryBase, "US") ? Base::kUS : Base::kOther;
  const bool gauge = IsWireGaugeLocation(plantLocSymbol);
  for (const DecisionRow& row : kDecisions) {
    if (row.present == present && (row.base == Base::kAny || row.base == base) &&
        row.gaugeLocation == gauge) {
      return {row.units, row.convert};
    }
  }
  return {presentUnits, 0};  // not reached: the table covers every understood case
}
