#include "cards/card_rows.h"

#include <cstring>

#include "host/lookups.h"
#include "host/missing_value.h"
#include "host/services.h"
#include "host/text_buffer.h"
#include "relocdb/country_data_values.h"
#include "relocdb/value_transfer.h"
#include "report/report.h"
#include "report/report_rows.h"

bool IsBlankRow(const char* row) { return std::strcmp(row, kBlankRow) == 0; }

SlotRows::SlotRows(int count)
    : count_(count), rows_(std::make_unique<char[][kSlotRowWidth]>(count)) {
  for (int i = 0; i < count_; ++i) CopyText(rows_[i], kBlankRow);
}

int SlotRows::Read(const CzuSlot& slot) {
  const int read = slot.GetListValuesIntoArray(rows_.get(), count_);
  // Rows are shown in the report and stored as they are: a line feed in a list
  // element would break its report row.
  for (int i = 0; i < count_; ++i) replace_newline_withblank(rows_[i]);
  return read;
}

ItemName::ItemName(int number) { FormatText(text, sizeof text, "Item %d", number); }

void ReadSlotText(const CzuSlot& slot, char (&text)[kCardTextSize]) {
  slot.GetValue(text);
  replace_newline_withblank(text);
}

void ReplaceCardText(CzuGenericObject& card, const char* field, const char* tag, const char* text,
                     FILE* report) {
  char before[kCardTextSize];
  char after[kCardTextSize];
  ReadFieldText(card, field, before);
  CopyText(after, text ? text : " ");
  replace_newline_withblank(after);
  ReportTextRow(report, tag, field, before, after);
  card.SetValue(field, after, 0);
}

void ReplaceCardValue(CzuGenericObject& card, const char* field, const char* tag,
                      const CzuSlot& value, FILE* report) {
  char before[kCardTextSize];
  char after[kCardTextSize];
  ReadFieldText(card, field, before);
  ReadSlotText(value, after);
  ReportTextRow(report, tag, field, before, after);
  card.SetValue(field, value, 0);
}

void TakeCountryDataText(CzuGenericObject& card, const char* field, const char* tag,
                         const CStrList& names, const CStrList& values, const char* slot,
                         FILE* report, char (&value)[kCardTextSize]) {
  char before[kCardTextSize];
  ReadCountryDataText(names, values, slot, value);
  ReadFieldText(card, field, before);
  ReportTextRow(report, tag, field, before, value);
  ZEL_SetValueFromText(&card, field, value, " ");
}

void DeleteExistingItemSet(unsigned userInstance, int typeCode, const char* stdPath,
                           const char* projectName, const char* scenarioName, FILE* report,
                           const char* deletedLine) {
  CzuProjectConfigItemSet old_set(userInstance, typeCode, stdPath, nullptr, nullptr, projectName,
                                  scenarioName, 0, nullptr);
  if (!old_set.Exists()) return;
  old_set.Delete();
  old_set.Commit();
  ReportText(report, deletedLine);
}

std::unique_ptr<CzuProjectConfigItemSet> OpenEmptiedItemSet(unsigned userInstance, int typeCode,
                                                            const char* stdPath,
                                                            const char* projectName,
                                                            const char* scenarioName) {
  auto set = std::make_unique<CzuProjectConfigItemSet>(
      userInstance, typeCode, stdPath, nullptr, nullptr, projectName, scenarioName, 1, nullptr);
  if (!set->IsValid()) return nullptr;
  set->DeleteAllEntries();
  return set;
}
