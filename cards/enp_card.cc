// Engineering phase (EN P, record type 2312): when the engineering location
// moves, the project's phases are replaced by the new engineering location's
// phases with their expenses, payroll-burden and indirects percents of labour,
// all for engineering workforce 1. Percents need no currency conversion.
#include <iterator>
#include <memory>

#include "cards/cost_card_rows.h"
#include "host/czu_config.h"
#include "host/services.h"
#include "relocation/zel_object.h"
#include "relocdb/value_transfer.h"

namespace {

constexpr int kENPTypeCode = 2312;
constexpr int kMaxPhases = 10;

// Engineering-location list slots, in reading order, and the field each fills.
struct PhaseList {
  const char* slot;
  const char* field;
};
constexpr PhaseList kPhaseLists[] = {
    {"EN PCard_EnEngineeringPhase", "EnEngineeringPhase"},
    {"EN PCard_EnExpensesPercentLabor", "EnExpensesPercentLabor"},
    {"EN PCard_EnPayrollBurdenPercentLabor", "EnPayrollBurdenPercentLabor"},
    {"EN PCard_EnIndirectsPercentLabor", "EnIndirectsPercentLabor"},
};
enum PhaseListIndex { kPhase, kExpenses, kPayrollBurden, kIndirects, kPhaseListCount };
static_assert(std::size(kPhaseLists) == kPhaseListCount);

// Report number of a phase code: "*" 0, "B" 1, "D" 2, "F" 3; any other code
// keeps the number of the phase before it.
int PhaseReportNumber(const char* code, int previous) {
  static constexpr const char* kCodes[] = {"*", "B", "D", "F"};
  for (int k = 0; k < static_cast<int>(std::size(kCodes)); ++k) {
    if (EqualsNoCase(code, kCodes[k])) return k;
  }
  return previous;
}

}  // namespace

int CZelObject::Process_ENPCardInfo() {
  if (!bEngrLocRelocated) return 1;

  ReportText(pReportFile, "\n\n--------ENP Card information--------");
  ReportColumnHeading(pReportFile);

  if (!pELCountryData || !pELCountryData->IsValid()) {
    m_printf("FATAL Error: Unable to find EN P values from reloc DB for %s", szEngrLocation);
    return 0;
  }

  SlotRows<kMaxPhases> rows[kPhaseListCount];
  int result = 0;
  CzuSlot slot;
  for (int list = 0; list < kPhaseListCount; ++list) {
    slot.Clear();
    pELCountryData->GetValue(kPhaseLists[list].slot, slot);
    result = rows[list].Read(slot);
    if (!result) m_printf("Unable to determine %s values from reloc DB", kPhaseLists[list].field);
  }

  // The old card goes before it is known whether the new location has phases.
  DeleteExistingItemSet(nUserInstance, kENPTypeCode, szSTDPath, szProjectName, nullptr, pReportFile,
                        "\nDeleted any previously existing EN P card information.\n");
  ReportText(pReportFile,
             "\nThe below values are obtained based on the Engr Loc.\n"
             "Currency values are converted from EL to PL currency\n");

  const SlotRows<kMaxPhases>& phases = rows[kPhase];
  if (IsBlankRow(phases[0])) {
    m_printf(" No EN P values present for the relocated country.");
    ReportText(pReportFile,
               "\n No EN P values present for the relocated country.  So no new cards created.");
    return 1;
  }

  ReportColumnHeading(pReportFile);
  CzuProjectConfigItemSet new_set(nUserInstance, kENPTypeCode, szSTDPath, nullptr, nullptr,
                                  szProjectName, szScenarioName, 1, nullptr);
  if (!new_set.IsValid()) return 0;
  new_set.DeleteAllEntries();
  ReportFormat(pReportFile, "\n\n ******* For Engineering Workforce # %s *******", "1");

  int k = 0;
  for (int i = 0; i < kMaxPhases && !IsBlankRow(phases[i]); ++i) {
    k = PhaseReportNumber(phases[i], k);
    const ItemName name(i + 1);
    new_set.AddEntry(name.text);
    std::unique_ptr<CzuProjectConfigItem> entry(new_set.InstantiateEntry(name.text));
    if (!entry) continue;
    if (entry->IsValid()) {
      ReportFormat(pReportFile, "\n  ..........%s= %s .......... ", "EnEngineeringPhase",
                   phases[i]);
      ZEL_SetValueFromText(entry.get(), "EnEngineeringPhase", phases[i], " ");

      // Expenses rows are numbered 87 to 90, payroll burden and indirects 83 to 86.
      struct PercentRow {
        int list;
        int row_number;
      };
      const PercentRow percent_rows[] = {
          {kExpenses, k + 87}, {kPayrollBurden, k + 83}, {kIndirects, k + 83}};
      for (const PercentRow& row : percent_rows) {
        const char* field = kPhaseLists[row.list].field;
        const char* value = rows[row.list][i];
        ReportFormat(pReportFile, "\n %2d |%-40.40s | %21.21s | %21.21s ", row.row_number, field,
                     "Deleted", value);
        ZEL_SetValueFromText(entry.get(), field, value, "PERCENT");
      }

      ReportFormat(pReportFile, "\n    |%-40.40s | %21.21s | %21.21s ",
                   "CsEngineeringWorkforceNumber", "Deleted", "1");
      entry->SetValue("CsEngineeringWorkforceNumber", "1", 0);
    }
    entry->Commit();
  }
  new_set.Commit();
  return result;
}
