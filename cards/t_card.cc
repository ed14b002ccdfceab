// General project data (T card): opens the relocation report with the project,
// the date, the new locations and the currency factors, then rewrites the
// card's currency, country and job data and asks the host to list the
// project's currency.
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "cards/card_relocators.h"
#include "cards/card_rows.h"
#include "host/czu_config.h"
#include "host/lookups.h"
#include "host/missing_value.h"
#include "host/services.h"
#include "host/system_constants.h"
#include "host/text_buffer.h"
#include "report/report.h"
#include "report/report_rows.h"

namespace {

// Prefix of the T card's slots in a country data object.
constexpr const char* kKeyPrefix = "TCard_";

// Where a text field's value after relocation comes from.
enum class After {
  kLookUpWithBase,  // country data under "TCard_" field "_" new country base
  kLookUp,          // country data under "TCard_" field
  kGiven,           // a value of the relocation
  kRate,            // PLCEX_wrtoCB, stored as a number
};

struct FieldRow {
  const char* field;  // field name on the card; also the row's label
  const char* tag;    // the row's four-character tag
  After after;
  const char* given;  // for kGiven
};

// Text that is neither empty nor blank, else a single blank (the system's
// missing value).
void CopyOrBlank(char (&buffer)[kTextSize], const char* text) {
  CopyText(buffer, CzuString(text).IsBlank() ? " " : text);
}

// The current time in UTC in the standard asctime form ("Sun Sep 16 01:03:52
// 1973\n").
void FormatUtcNow(char (&text)[64]) {
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  using namespace std::chrono;
  const sys_seconds now = floor<seconds>(system_clock::now());
  const sys_days day = floor<days>(now);
  const year_month_day date{day};
  const hh_mm_ss<seconds> time{now - day};
  FormatText(
      text, sizeof text, "%.3s %.3s%3u %.2d:%.2d:%.2d %d\n", kDays[weekday{day}.c_encoding() % 7],
      kMonths[(static_cast<unsigned>(date.month()) - 1) % 12], static_cast<unsigned>(date.day()),
      static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
      static_cast<int>(time.seconds().count()), static_cast<int>(date.year()));
}

// The job number taken from the country data: the number truncated toward
// zero, or "0101" when it is missing or not a usable number.
void NewJobNumber(const CStrList& names, const CStrList& values, char (&text)[kTextSize]) {
  double number = 0;
  char units[256] = {};
  const std::string key = std::string(kKeyPrefix) + "Job Number-Version";
  if (list2_get_slot_value_n(names, values, key.c_str(), number, units, sizeof units) &&
      std::isfinite(number) && number > INT_MIN - 1.0 && number < INT_MAX + 1.0) {
    FormatText(text, sizeof text, "%d", static_cast<int>(number));
  } else {
    CopyText(text, "0101");
  }
}

// Defaults of the card's option fields, stored only when the field holds no
// number.
struct NumericDefault {
  const char* field;
  double value;
};
constexpr NumericDefault kNumericDefaults[] = {
    {"Contract Option", 1}, {"Spec Format", 2}, {"Version Number", 6}};

}  // namespace

int RelocateTCard(const RelocationContext& context) {
  FILE* report = context.report;
  const RelocationFactors& factors = context.factors;
  const CStrList& plantNames = *context.plantSlotNames;
  const CStrList& plantValues = *context.plantSlotValues;

  char projectName[kNameSize] = {};
  char scenarioName[kNameSize] = {};
  CzuUVELib::GetCurrentProjectScenario(projectName, scenarioName);
  char date[64] = {};
  FormatUtcNow(date);
  const ReportOpening opening = {projectName,
                                 scenarioName,
                                 date,
                                 context.plant.name,
                                 context.plant.symbol,
                                 context.engr.name,
                                 context.engr.symbol,
                                 {factors.IPCEX_wrtoCB, factors.ELCEX_wrtoCB, factors.PLCEX_wrtoCB,
                                  factors.ConvRatePLCUperELCU, factors.ConvRatePLCUperILCU}};
  ReportRunOpening(report, opening);
  ReportWideHeading(report, "T Card information");
  ReportColumnHeading(report);

  CzuProjectConfig card(context.userInstance, kTCardRecord, context.stdPath, nullptr,
                        context.projectName, nullptr, 0, nullptr);
  if (card.IsValid()) {
    // Field names of the T card, in the order they are handled.
    const FieldRow rows[] = {
        {"Currency Description", " 20 ", After::kLookUpWithBase, nullptr},
        {"Currency Conversion Rate", "  2 ", After::kRate, nullptr},
        {"Currency Name", " 19 ", After::kLookUpWithBase, nullptr},
        {"Currency Symbol", " 18 ", After::kGiven, context.basis.newCurrencySymbol},
        {"Country Symbol", "  9 ", After::kGiven, context.plant.symbol},
        {"Country Base", " 11 ", After::kGiven, context.basis.newCountryBase},
        {"Project Location", " 17 ", After::kLookUp, nullptr},
        {"Prepared by", " 13 ", After::kLookUp, nullptr},
    };
    // One buffer for the value before and one for the value after; each holds
    // a single blank whenever it carries no value.
    char before[kTextSize] = " ";
    char after[kTextSize] = " ";
    for (const FieldRow& row : rows) {
      // A card value that is missing shows as one blank.
      ReadFieldText(card, row.field, before);
      if (row.after == After::kRate) {
        ReportRateRow(report, row.tag, row.field, before, factors.PLCEX_wrtoCB);
        card.SetValue(row.field, factors.PLCEX_wrtoCB, "", 0);
      } else {
        if (row.after == After::kGiven) {
          CopyText(after, row.given);
        } else {
          std::string key = std::string(kKeyPrefix) + row.field;
          if (row.after == After::kLookUpWithBase) {
            key += std::string("_") + context.basis.newCountryBase;
          }
          int position = 0;
          CopyOrBlank(after, list2_get_slot_value(plantNames, plantValues, key.c_str(), position));
        }
        // A line feed would break the report row and the stored value alike.
        replace_newline_withblank(after);
        ReportTextRow(report, row.tag, row.field, before, after);
        card.SetValue(row.field, after, 0);
      }
      CopyText(before, " ");
      CopyText(after, " ");
    }

    NewJobNumber(plantNames, plantValues, after);
    ReportText(report, "\n NO RULE TO HANDLE JOB_NUM");
    card.SetValue("Job Number", after, 0);
    CopyText(after, " ");

    // Shown only: relocation keeps the project's units of measure.
    CopyText(before, context.basis.unitsOfMeasure);
    replace_newline_withblank(before);
    ReportTextRow(report, " 12 ", "Units of Measure", before, before);
    CopyText(before, " ");

    for (const NumericDefault& option : kNumericDefaults) {
      double present = 0;
      if (!card.GetValue(option.field, present)) card.SetValue(option.field, option.value, "", 0);
    }

    // The contingency now comes from the contractors' confidence levels: the
    // field is emptied.
    card.GetValue("Contingencies - %", before);
    replace_newline_withblank(before);
    ReportTextRow(report, "    ", "Contingencies - %", before, "");
    card.SetValue("Contingencies - %", "", 0);
    card.Commit();
  }

  return context.project->AppendProjCurrencyToCurrencyDat();
}
