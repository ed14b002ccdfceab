// Engineering phase (EN P, record type 2312): when the engineering location
// moves, the project's phases are replaced by the new engineering location's
// phases with their expenses, payroll-burden and indirects percents of labour,
// all for engineering workforce 1. Percents need no currency conversion.
#include <iterator>

#include "cards/card_relocators.h"
#include "cards/engineering_card.h"
#include "host/system_constants.h"
#include "host/text_buffer.h"
#include "relocdb/value_transfer.h"

namespace {

// Engineering-location list slots, in reading order, and the field each fills.
constexpr CardList kPhaseLists[] = {
    {"EN PCard_EnEngineeringPhase", "EnEngineeringPhase"},
    {"EN PCard_EnExpensesPercentLabor", "EnExpensesPercentLabor"},
    {"EN PCard_EnPayrollBurdenPercentLabor", "EnPayrollBurdenPercentLabor"},
    {"EN PCard_EnIndirectsPercentLabor", "EnIndirectsPercentLabor"},
};
enum PhaseListIndex { kPhase, kExpenses, kPayrollBurden, kIndirects, kPhaseListCount };
static_assert(std::size(kPhaseLists) == kPhaseListCount);

constexpr EngineeringCard kENPCard = {
    kEnpCardType, "EN P", "ENP", 10, kPhaseLists, -1,
};

// Report number of the phase in row: "*" 0, "B" 1, "D" 2, "F" 3; any other
// code keeps the number of the phase before it (0 before the first).
int PhaseReportNumber(const SlotRows& phases, int row) {
  static constexpr const char* kCodes[] = {"*", "B", "D", "F"};
  int number = 0;
  for (int i = 0; i <= row; ++i) {
    for (int k = 0; k < static_cast<int>(std::size(kCodes)); ++k) {
      if (EqualsNoCase(phases[i], kCodes[k])) number = k;
    }
  }
  return number;
}

// Expenses rows are numbered 87 to 90, payroll burden and indirects 83 to 86.
struct PercentRow {
  int list;
  int first_number;
};
constexpr PercentRow kPercentRows[] = {{kExpenses, 87}, {kPayrollBurden, 83}, {kIndirects, 83}};

void WritePercentRows(CzuProjectConfigItem& entry, const std::vector<SlotRows>& rows, int i,
                      FILE* report) {
  const int k = PhaseReportNumber(rows[kPhase], i);
  for (const PercentRow& row : kPercentRows) {
    const char* field = kPhaseLists[row.list].field;
    const char* value = rows[row.list][i];
    ReportEngineeringRow(report, row.first_number + k, field, value);
    ZEL_SetValueFromText(&entry, field, value, "PERCENT");
  }
}

}  // namespace

int RelocateEnpCard(const RelocationContext& context) {
  if (!context.engr.relocated) return 1;

  return RebuildEngineeringCard(
      kENPCard, context, 1.0,
      [&context](CzuProjectConfigItem& entry, const std::vector<SlotRows>& rows, int i) {
        WritePercentRows(entry, rows, i, context.report);
      });
}
