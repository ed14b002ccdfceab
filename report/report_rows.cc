#include "report/report_rows.h"

#include "report/report.h"
#include "report/row_text.h"

namespace {

// The columns after a row's tag, "|%-40.40s | %21.21s | %21.21s", written
// with the row.
void WriteTextColumns(RowText& row, const char* field, const char* before, const char* after,
                      FILE* stream) {
  row.Whole("|")
      .Cut(field, 40, true)
      .Whole(" | ")
      .Cut(before, 21, false)
      .Whole(" | ")
      .Cut(after, 21, false)
      .WriteTo(stream);
}

}  // namespace

void ReportCardHeading(FILE* stream, const char* card) {
  ReportFormat(stream, "\n\n--------%s Card information--------", card);
}

void ReportColumnHeading(FILE* stream) {
  ReportFormat(stream, "\nZEQ#|%-40.40s | %21.21s | %21.21s", " ", "Before", "After Relocation");
}

void ReportTextRow(FILE* stream, const char* tag, const char* field, const char* before,
                   const char* after) {
  // "\n%s|%-40.40s | %21.21s | %21.21s"
  if (!stream) return;
  RowText row;
  row.Whole("\n").Whole(tag);
  WriteTextColumns(row, field, before, after, stream);
}

void ReportWideHeading(FILE* stream, const char* title) {
  ReportFormat(stream, "\n\n----------%s----------", title);
}

void ReportSectionHeading(FILE* stream, const char* title) {
  ReportFormat(stream, "\n\n--------%s--------", title);
}

void ReportScalingColumnHeading(FILE* stream, const char* before, const char* after) {
  ReportFormat(stream, "\n%4.4s | %-40.40s | %21.21s | %21.21s", " ", " ", before, after);
}

void ReportValueColumnHeading(FILE* stream, const char* before) {
  ReportFormat(stream, "\n%4.4s |%-40.40s | %21.21s | %21.21s", " ", " ", before,
               "After Relocation");
}

void ReportNarrowColumnHeading(FILE* stream, const char* before) {
  ReportFormat(stream, "\n%-4.4s|%-40.40s | %21.21s | %21.21s", " ", " ", before,
               "After Relocation");
}

void ReportInputRow(FILE* stream, const char* tag, const char* label, double value) {
  ReportFormat(stream, "\n%4.4s | %-40.40s | %21.21s | %21.3f", tag, label, " ", value);
}

void ReportEntryLine(FILE* stream, const char* label, const char* entry) {
  // Written for every entry of a list: without printf (report/row_text.h).
  if (!stream) return;
  RowText()
      .Whole("\n\n ******* For ")
      .Whole(label)
      .Whole(": ")
      .Whole(entry)
      .Whole(" *******")
      .WriteTo(stream);
}

void ReportNumberedEntryLine(FILE* stream, const char* label, const char* entry) {
  ReportFormat(stream, "\n\n ******* For %s # %s *******", label, entry);
}

void ReportShownFieldLine(FILE* stream, const char* field, const char* text) {
  ReportFormat(stream, "\n  .......... %s = %s .......... ", field, text);
}

void ReportEntryColumnHeading(FILE* stream) { ReportNarrowColumnHeading(stream, "Before"); }

void ReportItemRow(FILE* stream, const char* item, const char* field, const char* before,
                   const char* after) {
  // "\n%4.4s|%-40.40s | %21.21s | %21.21s"
  if (!stream) return;
  RowText row;
  row.Whole("\n").Cut(item, 4, false);
  WriteTextColumns(row, field, before, after, stream);
}

void ReportNumberRow(FILE* stream, const char* tag, const char* field, double before,
                     double after) {
  if (!stream) return;
  RowText row;
  row.Whole("\n").Whole(tag).Whole("|").Cut(field, 40, true).Whole(" | ");
  if (!row.Fixed3(before, 21) || !row.Whole(" | ").Fixed3(after, 21)) {
    ReportFormat(stream, "\n%s|%-40.40s | %21.3f | %21.3f", tag, field, before, after);
    return;
  }
  row.WriteTo(stream);
}

void ReportRateRow(FILE* stream, const char* tag, const char* field, const char* before,
                   double after) {
  ReportFormat(stream, "\n%s|%-40.40s | %21.21s | %21.3f", tag, field, before, after);
}

void ReportBeforeOnlyRow(FILE* stream, const char* field, double before) {
  if (!stream) return;
  RowText row;
  row.Whole("\n     |").Cut(field, 40, true).Whole(" | ");
  if (!row.Fixed3(before, 21)) {
    ReportFormat(stream, "\n%4.4s |%-40.40s | %21.3f | %21.3s", "", field, before, "");
    return;
  }
  row.Whole(" | ").Cut("", 21, false).WriteTo(stream);
}

void ReportRebuiltRow(FILE* stream, const char* tag, const char* field, const char* before,
                      const char* after) {
  ReportFormat(stream, "\n%s|%-40.40s | %21.21s | %21.21s ", tag, field, before, after);
}

void ReportRebuiltFieldLine(FILE* stream, const char* field, const char* text) {
  ReportFormat(stream, "\n  ..........%s= %s .......... ", field, text);
}
