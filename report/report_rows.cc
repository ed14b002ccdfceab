#include "report/report_rows.h"

#include "report/report.h"

void ReportCardHeading(FILE* stream, const char* card) {
  ReportFormat(stream, "\n\n--------%s Card information--------", card);
}

void ReportColumnHeading(FILE* stream) {
  ReportFormat(stream, "\nZEQ#|%-40.40s | %21.21s | %21.21s", " ", "Before", "After Relocation");
}

void ReportTextRow(FILE* stream, const char* tag, const char* field, const char* before,
                   const char* after) {
  ReportFormat(stream, "\n%s|%-40.40s | %21.21s | %21.21s", tag, field, before, after);
}

void ReportEntryColumnHeading(FILE* stream) {
  ReportFormat(stream, "\n    |%-40.40s | %21.21s | %21.21s", " ", "Before", "After Relocation");
}

void ReportItemRow(FILE* stream, const char* item, const char* field, const char* before,
                   const char* after) {
  ReportFormat(stream, "\n%4.4s|%-40.40s | %21.21s | %21.21s", item, field, before, after);
}

void ReportNumberRow(FILE* stream, const char* tag, const char* field, double before,
                     double after) {
  ReportFormat(stream, "\n%s|%-40.40s | %21.3f | %21.3f", tag, field, before, after);
}
