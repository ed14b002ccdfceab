// Pieces shared by the card relocators: opening a card's section and record,
// reading record fields, slots and country data into the fixed text buffers
// that the report and the store take, the fixed row arrays that
// relocation-database lists are read into, and rebuilding an item set.
//
// Texts land in kTextSize-byte buffers, cut to fit, with their line feeds
// replaced by blanks, so they can be shown in the report and stored as they
// are. A report stream of nullptr makes the report helpers write nothing.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "host/czu_config.h"
#include "host/czu_object.h"
#include "host/czu_slot.h"
#include "host/czu_string.h"
#include "host/system_constants.h"
#include "relocation/relocation_context.h"

// The text a missing value reads as; a row holding exactly this ends a list.
inline constexpr const char* kBlankRow = " ";

bool IsBlankRow(const char* row);

// A fixed number of rows of up to 49 characters, all " " until a list fills
// them, line feeds made blanks. Reading never writes past the last row,
// however long the list is.
class SlotRows {
 public:
  explicit SlotRows(int count);
  // Copies up to size() list elements into the rows. 1 when slot holds a list,
  // 0 otherwise (rows unchanged).
  int Read(const CzuSlot& slot);
  // REQUIRES: 0 <= index < size().
  const char* operator[](int index) const { return rows_[index]; }
  int size() const { return count_; }

 private:
  int count_;
  std::unique_ptr<char[][kSlotRowWidth]> rows_;
};

// Entry name "Item <number>" of a rebuilt item set.
struct ItemName {
  explicit ItemName(int number);
  char text[32];
};

// The slot's text form into text; the empty text when the slot holds nothing.
void ReadSlotText(const CzuSlot& slot, char (&text)[kTextSize]);

// Stores text, its line feeds made blanks, in the card's field and reports the
// field's text before and that text.
void ReplaceCardText(CzuGenericObject& card, const char* field, const char* tag, const char* text,
                     FILE* report);

// Stores the slot's value in the card's field as it is (no unit conversion) and
// reports the field's text before and the slot's text form.
void ReplaceCardValue(CzuGenericObject& card, const char* field, const char* tag,
                      const CzuSlot& value, FILE* report);

// Stores the plant location's country data value of slot (ReadCountryDataText)
// in the card's field as text (ZEL_SetValueFromText without units), and reports
// the field's text before and that value. The value is left in value.
void TakePlantDataText(const RelocationContext& context, CzuGenericObject& card, const char* field,
                       const char* tag, const char* slot, char (&value)[kTextSize]);

// Starts a card's report section: the card heading (ReportCardHeading; none
// when card is nullptr) and the column heading.
void StartCardSection(FILE* report, const char* card);

// The project's record typeCode; nullptr when it is not valid.
std::unique_ptr<CzuProjectConfig> OpenProjectRecord(const RelocationContext& context, int typeCode);

// Starts the card's report section (StartCardSection) and opens its record
// (OpenProjectRecord).
std::unique_ptr<CzuProjectConfig> OpenCardRecord(const RelocationContext& context, const char* card,
                                                 int typeCode);

// The project's item set typeCode as it is (not created); nullptr when it is
// not valid. hostArgument goes in the host's last argument.
std::unique_ptr<CzuProjectConfigItemSet> OpenItemSet(const RelocationContext& context, int typeCode,
                                                     const char* scenarioName,
                                                     void* hostArgument = nullptr);

// Lets visit change every entry of set that the host gives as valid, and
// commits it; entries it does not give, or gives as not valid, are skipped.
template <typename Visit>
void ForEachValidEntry(CzuProjectConfigItemSet& set, Visit&& visit) {
  CStrList names;
  set.GetEntries(names);
  for (const std::string& name : names.items()) {
    std::unique_ptr<CzuProjectConfigItem> entry(set.InstantiateEntry(name.c_str()));
    if (!entry || !entry->IsValid()) continue;
    visit(name, *entry);
    entry->Commit();
  }
}

// Currency levelers divide wage rates. A leveler of 0 (missing data written as
// 0, or a relocation object whose initialisation stopped early) would turn
// every rate into an infinity; such a leveler levels nothing (divisor 1).
inline double LevelerDivisor(double leveler) { return leveler != 0 ? leveler : 1.0; }

// Removes the project's item set typeCode, when it exists, and writes
// deletedLine to the report. scenarioName may be nullptr (none).
void DeleteExistingItemSet(const RelocationContext& context, int typeCode, const char* scenarioName,
                           const char* deletedLine);

// The project's item set typeCode, opened for writing (created on Commit) and
// emptied of its entries; nullptr when the store cannot give it.
std::unique_ptr<CzuProjectConfigItemSet> OpenEmptiedItemSet(const RelocationContext& context,
                                                            int typeCode);

// Adds the entry "Item <number>" to set and, when the host gives a valid item
// for it, lets fill write the item's fields. Any item the host gives is
// committed, valid or not.
template <typename Fill>
void AddNumberedItem(CzuProjectConfigItemSet& set, int number, Fill&& fill) {
  const ItemName name(number);
  set.AddEntry(name.text);
  std::unique_ptr<CzuProjectConfigItem> entry(set.InstantiateEntry(name.text));
  if (!entry) return;
  if (entry->IsValid()) fill(*entry);
  entry->Commit();
}
