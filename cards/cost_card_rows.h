// Pieces shared by the cost-card relocators (ER, CD, EN P, EN D, DRWG COUNT,
// W1, W2, W3, X4LOC): the fixed row arrays that relocation-database lists are
// read into, entry names, the report's column heading and the leveler divisor.
#pragma once

#include <cstdio>
#include <cstring>

#include "host/czu_config.h"
#include "host/czu_slot.h"
#include "host/text_buffer.h"
#include "report/report.h"

// The text a missing value reads as; a row holding exactly this ends a list.
inline constexpr const char* kBlankRow = " ";

// N rows of up to 49 characters, all " " until a list fills them. Reading never
// writes past row N-1, however long the list is.
template <int N>
class SlotRows {
 public:
  SlotRows() {
    for (auto& row : rows_) CopyText(row, kBlankRow);
  }
  // Copies up to N list elements into the rows. 1 when slot holds a list, 0
  // otherwise (rows unchanged).
  int Read(const CzuSlot& slot) { return slot.GetListValuesIntoArray(rows_, N); }
  const char* operator[](int index) const { return rows_[index]; }
  static constexpr int kRows = N;

 private:
  char rows_[N][kSlotRowWidth];
};

inline bool IsBlankRow(const char* row) { return std::strcmp(row, kBlankRow) == 0; }

// Entry name "Item <number>" of a rebuilt item set.
struct ItemName {
  explicit ItemName(int number) { FormatText(text, sizeof text, "Item %d", number); }
  char text[32];
};

// The column heading row every card section starts with.
inline void ReportColumnHeading(FILE* report) {
  ReportFormat(report, "\nZEQ#|%-40.40s | %21.21s | %21.21s", " ", "Before", "After Relocation");
}

// Currency levelers divide wage rates. A leveler of 0 (missing data written as
// 0, or a relocation object whose initialisation stopped early) would turn
// every rate into an infinity; such a leveler levels nothing (divisor 1).
inline double LevelerDivisor(double leveler) { return leveler != 0 ? leveler : 1.0; }

// Removes the project's item set typeCode, when it exists, and writes
// deletedLine to the report. scenarioName may be nullptr (none).
inline void DeleteExistingItemSet(unsigned userInstance, int typeCode, const char* stdPath,
                                  const char* projectName, const char* scenarioName, FILE* report,
                                  const char* deletedLine) {
  CzuProjectConfigItemSet old_set(userInstance, typeCode, stdPath, nullptr, nullptr, projectName,
                                  scenarioName, 0, nullptr);
  if (!old_set.Exists()) return;
  old_set.Delete();
  old_set.Commit();
  ReportText(report, deletedLine);
}
