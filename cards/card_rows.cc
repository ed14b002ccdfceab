/*
 * Implements the steps the card relocators share. The replace helpers follow one path: read the
 * field's old text, prepare the new text, write the report row, then store. The old text must be
 * read before SetValue, or the row would show the new value twice. The openers wrap the host's
 * constructors and turn an invalid object into nullptr, so callers need a single null test.
 */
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

// Exact match only: an empty string or two blanks do not count as a blank row.
bool IsBlankRow(const char* row) { return std::strcmp(row, kBlankRow) == 0; }

SlotRows::SlotRows(int count)
    : count_(count), rows_(std::make_unique<char[][kSlotRowWidth]>(count)) {
  // make_unique leaves the rows as empty strings, which IsBlankRow does not recognise, so each is
  // set to the blank text explicitly.
  for (int i = 0; i < count_; ++i) CopyText(rows_[i], kBlankRow);
}

int SlotRows::Read(const CzuSlot& slot) {
  const int read = slot.GetListValuesIntoArray(rows_.get(), count_);
  // Rows are shown in the report and stored as they are: a line feed in a list
  // element would break its report row.
  for (int i = 0; i < count_; ++i) replace_newline_withblank(rows_[i]);
  return read;
}

// Number 3 gives "Item 3". The longest int takes 11 characters, so the name needs at most 17 bytes
// with its terminator and fits the 32-byte buffer.
ItemName::ItemName(int number) { FormatText(text, sizeof text, "Item %d", number); }

void ReadSlotText(const CzuSlot& slot, char (&text)[kTextSize]) {
  slot.GetValue(text);
  replace_newline_withblank(text);
}

void ReplaceCardText(CzuGenericObject& card, const char* field, const char* tag, const char* text,
                     FILE* report) {
  char before[kTextSize];
  char after[kTextSize];
  ReadFieldText(card, field, before);
  // A null text is stored as a single blank, the same text a missing value reads as.
  CopyText(after, text ? text : " ");
  replace_newline_withblank(after);
  ReportTextRow(report, tag, field, before, after);
  card.SetValue(field, after, 0);
}

void ReplaceCardValue(CzuGenericObject& card, const char* field, const char* tag,
                      const CzuSlot& value, FILE* report) {
  char before[kTextSize];
  char after[kTextSize];
  ReadFieldText(card, field, before);
  ReadSlotText(value, after);
  ReportTextRow(report, tag, field, before, after);
  // Stores the slot itself; the after buffer, which may be cut to fit, serves only the report row.
  card.SetValue(field, value, 0);
}

void TakePlantDataText(const RelocationContext& context, CzuGenericObject& card, const char* field,
                       const char* tag, const char* slot, char (&value)[kTextSize]) {
  char before[kTextSize];
  // Fills the caller's buffer directly, so the caller can go on using the value. The context's
  // slot names and values must both be set, as they are dereferenced here.
  ReadCountryDataText(*context.plantSlotNames, *context.plantSlotValues, slot, value);
  ReadFieldText(card, field, before);
  ReportTextRow(context.report, tag, field, before, value);
  ZEL_SetValueFromText(&card, field, value, " ");
}

void StartCardSection(FILE* report, const char* card) {
  if (card) ReportCardHeading(report, card);
  ReportColumnHeading(report);
}

std::unique_ptr<CzuProjectConfig> OpenCardRecord(const RelocationContext& context, const char* card,
                                                 int typeCode) {
  // The headings come before the open, so the report shows the section even when the record turns
  // out not to be valid.
  StartCardSection(context.report, card);
  return OpenProjectRecord(context, typeCode);
}

std::unique_ptr<CzuProjectConfig> OpenProjectRecord(const RelocationContext& context,
                                                    int typeCode) {
  auto record =
      std::make_unique<CzuProjectConfig>(context.userInstance, typeCode, context.stdPath, nullptr,
                                         context.projectName, nullptr, 0, nullptr);
  // Returning nullptr also destroys the invalid record, which record still owns.
  if (!record->IsValid()) return nullptr;
  return record;
}

std::unique_ptr<CzuProjectConfigItemSet> OpenItemSet(const RelocationContext& context, int typeCode,
                                                     const char* scenarioName, void* hostArgument) {
  auto set = std::make_unique<CzuProjectConfigItemSet>(
      context.userInstance, typeCode, context.stdPath, nullptr, nullptr, context.projectName,
      scenarioName, 0, hostArgument);
  if (!set->IsValid()) return nullptr;
  return set;
}

void DeleteExistingItemSet(const RelocationContext& context, int typeCode, const char* scenarioName,
                           const char* deletedLine) {
  CzuProjectConfigItemSet old_set(context.userInstance, typeCode, context.stdPath, nullptr, nullptr,
                                  context.projectName, scenarioName, 0, nullptr);
  // When there is no such set, nothing is committed and deletedLine is not reported.
  if (!old_set.Exists()) return;
  old_set.Delete();
  old_set.Commit();
  ReportText(context.report, deletedLine);
}

std::unique_ptr<CzuProjectConfigItemSet> OpenEmptiedItemSet(const RelocationContext& context,
                                                            int typeCode) {
  // Passes 1 where OpenItemSet and DeleteExistingItemSet pass 0; this is what opens the set for
  // writing.
  auto set = std::make_unique<CzuProjectConfigItemSet>(
      context.userInstance, typeCode, context.stdPath, nullptr, nullptr, context.projectName,
      context.scenarioName, 1, nullptr);
  if (!set->IsValid()) return nullptr;
  // The set is not committed here. The caller adds its new entries and then commits the set.
  set->DeleteAllEntries();
  return set;
}
