/*
 * Rebuilds one engineering card from a descriptor. The lists the card names are read into parallel
 * SlotRows, the old item set is deleted, and a new one is filled by walking the phase list, which
 * decides how many items come out. The phase and workforce rows are written here, and the caller's
 * fill callback writes the rows between them. The country data is checked before the deletion, so
 * missing data leaves the project's card as it was.
 */
#include "cards/engineering_card.h"

#include "host/services.h"
#include "host/text_buffer.h"
#include "relocdb/value_transfer.h"
#include "report/report.h"
#include "report/report_rows.h"

namespace {

constexpr const char* kWorkforceField = "CsEngineeringWorkforceNumber";

// Reads every list of the card from the country data into its rows, with a
// message for each slot that holds no list; result is the last list's reading.
std::vector<SlotRows> ReadLists(const EngineeringCard& card, const CzuGenericObject& data,
                                double rateFactor, int& result) {
  std::vector<SlotRows> rows;
  rows.reserve(card.lists.size());
  CzuSlot slot;
  for (int list = 0; list < static_cast<int>(card.lists.size()); ++list) {
    rows.emplace_back(card.maxRows);
    // The one slot serves all lists, so it is emptied to keep the preceding list's values out of
    // this one.
    slot.Clear();
    data.GetValue(card.lists[list].slot, slot);
    // Scaling has to come before Read, so that the rows already hold converted rates. EN D scales
    // list 2 only; the -1 of EN P equals no index, so nothing is scaled.
    if (list == card.scaledList) ZEL_ScaleSlotValues(slot, rateFactor);
    // Overwritten on each pass: a failed earlier list leaves a message but does not show in the
    // final result.
    result = rows.back().Read(slot);
    if (!result) m_printf("Unable to determine %s values from reloc DB", card.lists[list].field);
  }
  return rows;
}

}  // namespace

void ReportEngineeringRow(FILE* report, int number, const char* field, const char* value) {
  char tag[kTextSize];
  // Number 71 gives " 71 ", four characters wide like the blank tag of the workforce row, which
  // keeps the columns aligned.
  FormatText(tag, sizeof tag, " %2d ", number);
  ReportRebuiltRow(report, tag, field, "Deleted", value);
}

int RebuildEngineeringCard(const EngineeringCard& card, const RelocationContext& context,
                           double rateFactor, const EngineeringRowsFill& fill) {
  FILE* report = context.report;
  const CzuGenericObject* countryData = context.engr.countryData;
  StartCardSection(report, card.section);

  if (!countryData || !countryData->IsValid()) {
    m_printf("FATAL Error: Unable to find %s values from reloc DB for %s", card.name,
             context.engr.name);
    return 0;
  }

  int result = 0;
  const std::vector<SlotRows> rows = ReadLists(card, *countryData, rateFactor, result);

  // The old card goes before it is known whether the new location has rows.
  char line[kTextSize];
  FormatText(line, sizeof line, "\nDeleted any previously existing %s card information.\n",
             card.name);
  DeleteExistingItemSet(context, card.typeCode, nullptr, line);
  ReportText(report,
             "\nThe below values are obtained based on the Engr Loc.\n"
             "Currency values are converted from EL to PL currency\n");

  const SlotRows& phases = rows.front();
  if (IsBlankRow(phases[0])) {
    m_printf(" No %s values present for the relocated country.", card.name);
    ReportFormat(report,
                 "\n No %s values present for the relocated country.  So no new cards created.",
                 card.name);
    return 1;
  }

  ReportColumnHeading(report);
  std::unique_ptr<CzuProjectConfigItemSet> new_set = OpenEmptiedItemSet(context, card.typeCode);
  if (!new_set) return 0;
  ReportNumberedEntryLine(report, "Engineering Workforce", "1");

  const char* phase_field = card.lists.front().field;
  // The size test ends the walk when no blank row follows the last phase. Row 0 becomes item 1.
  for (int i = 0; i < phases.size() && !IsBlankRow(phases[i]); ++i) {
    AddNumberedItem(*new_set, i + 1, [&](CzuProjectConfigItem& entry) {
      ReportRebuiltFieldLine(report, phase_field, phases[i]);
      ZEL_SetValueFromText(&entry, phase_field, phases[i], " ");
      fill(entry, rows, i);
      // The workforce row has no item number.
      ReportRebuiltRow(report, "    ", kWorkforceField, "Deleted", "1");
      entry.SetValue(kWorkforceField, "1", 0);
    });
  }
  new_set->Commit();
  return result;
}
