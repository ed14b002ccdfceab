// Location indexing (X4LOC): the location indices of code-of-account ranges,
// kept in the project's flat file "INDEXING.DAT" (record type 24026, index set
// 24033). When the plant location moves, the index entries are replaced by the
// new plant location's ranges.
#include <iterator>
#include <memory>
#include <vector>

#include "cards/card_relocators.h"
#include "cards/card_rows.h"
#include "host/czu_config.h"
#include "host/services.h"
#include "host/system_constants.h"
#include "host/text_buffer.h"
#include "relocdb/country_data_values.h"
#include "report/report.h"
#include "report/report_rows.h"

namespace {

constexpr int kIndexRecordTypeCode = 24026;
constexpr int kIndexSetTypeCode = 24033;
constexpr int kMaxRanges = 40;

constexpr const char* kWarningMessage =
    "Warning: Unable to determine %s values from relocation database";
constexpr const char* kPlainMessage = "Unable to determine %s values from relocation database";

// Plant-data list slots, in reading order: slot name (the construction index
// slot is followed by the country base), the field each fills, its message.
struct IndexList {
  const char* slot;
  const char* field;
  const char* message;
};
constexpr IndexList kIndexLists[] = {
    {"X4 LOCCard_IxLocationDescription", "IxLocationDescription", kWarningMessage},
    {"X4 LOCCard_IxLocationFromCodeOfAccount", "IxLocationFromCodeOfAccount", kWarningMessage},
    {"X4 LOCCard_IxLocationToCodeOfAccount", "IxLocationToCodeOfAccount", kWarningMessage},
    {"X4 LOCCard_IxBaseLocationIndex", "IxBaseLocationIndex", kPlainMessage},
    {"X4 LOCCard_IxConstructionLocationIndex_", "IxConstructionLocationIndex", kPlainMessage},
};
enum IndexListIndex { kDescription, kFromCode, kToCode, kBaseIndex, kConstrIndex, kIndexListCount };
static_assert(std::size(kIndexLists) == kIndexListCount);

// The location-index set of the index record's flat file (flag 1 also opens a
// new one); nullptr when the record, its flat file or the set is not valid.
CzuProjectConfigItemSetInMemory* IndexSetOf(CzuProjectConfig& record, int flag) {
  CzuFlatFile* flat_file = record.IsValid() ? record.GetFFSpecsObj() : nullptr;
  if (!flat_file || !flat_file->IsValid()) return nullptr;
  CzuProjectConfigItemSetInMemory* index_set = flat_file->GetIndexSetPtr(kIndexSetTypeCode, flag);
  return index_set && index_set->IsValid() ? index_set : nullptr;
}

}  // namespace

int RelocateX4locCard(const RelocationContext& context) {
  if (!context.plant.relocated) return 1;
  FILE* report = context.report;

  StartCardSection(report, "X4LOC");

  std::vector<SlotRows> rows;
  rows.reserve(kIndexListCount);
  int result = 0;
  for (int list = 0; list < kIndexListCount; ++list) {
    char slot_name[kTextSize];
    FormatText(slot_name, sizeof slot_name, "%s%s", kIndexLists[list].slot,
               list == kConstrIndex ? context.basis.newCountryBase : "");
    rows.emplace_back(kMaxRanges);
    result = rows[list].Read(
        CountryDataSlot(*context.plantSlotNames, *context.plantSlotValues, slot_name));
    if (!result) m_printf(kIndexLists[list].message, kIndexLists[list].field);
  }

  const char* project_path = context.project->Path();
  // The old entries go before it is known whether the new location has ranges.
  {
    CzuProjectConfig record(context.userInstance, kIndexRecordTypeCode, kFlatFileName, nullptr,
                            context.projectName, context.scenarioName, 0, project_path);
    if (CzuProjectConfigItemSetInMemory* index_set = IndexSetOf(record, 0)) {
      index_set->Delete();
      index_set->Commit();
      record.Commit();
      ReportText(report, "\nDeleted any previously existing X4LOC card information.");
    }
  }

  const SlotRows& from_codes = rows[kFromCode];
  if (IsBlankRow(from_codes[0])) {
    m_printf("No location index values present for the relocated country.");
    ReportText(report,
               "\n No  location index values present for the relocated country.  So no new "
               "cards created.");
    return 1;
  }

  CzuProjectConfig record(context.userInstance, kIndexRecordTypeCode, kFlatFileName, nullptr,
                          context.projectName, context.scenarioName, 1, project_path);
  if (!record.IsValid()) return 0;
  CzuProjectConfigItemSetInMemory* index_set = IndexSetOf(record, 1);
  if (!index_set) {
    record.Commit();
    return 0;
  }

  index_set->DeleteAllEntries();
  ReportFormat(report, "\n%15s | %8.8s | %8.8s | %21.21s", "DESC", "From COA", "To COA", " ");
  for (int i = 0; i < kMaxRanges && !IsBlankRow(from_codes[i]); ++i) {
    const ItemName name(i + 1);
    index_set->AddEntry(name.text);
    std::unique_ptr<CzuProjectConfigItem> entry(index_set->InstantiateEntry(name.text));
    if (!entry || !entry->IsValid()) continue;
    // Codes and indices are cut in the report only; the fields keep whole texts.
    ReportIndexRangeRow(report, rows[kDescription][i], from_codes[i], rows[kToCode][i], "deleted",
                        rows[kBaseIndex][i], rows[kConstrIndex][i]);
    for (int list = 0; list < kIndexListCount; ++list) {
      entry->SetValue(kIndexLists[list].field, rows[list][i], 0);
    }
    entry->Commit();
  }
  index_set->Commit();
  record.Commit();
  return result;
}
