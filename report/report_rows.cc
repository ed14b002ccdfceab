/*
 * Composes the report's lines and passes the texts of the opening, the section headings and the
 * value rows on to the calling thread's observer. The text, item and number rows are built piece
 * by piece in a RowText, while most other lines go through ReportFormat; a pieced row has to match
 * the printf format it stands for, or its columns no longer line up with the headings. Helpers
 * that tell the observer return first on a null stream, so it hears only of lines sent to one.
 * Column headings and entry lines are written without being told.
 */
#include "report/report_rows.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "report/report.h"
#include "report/report_observer.h"
#include "report/row_text.h"

namespace {

// What "%W.Ws" shows of text: at most width characters; a null text reads
// "(null)" when width leaves room for all of it, else "", as printf writes it.
std::string_view Shown(const char* text, std::size_t width) {
  if (!text) return width >= 6 ? "(null)" : "";
  // strnlen stops at width, so the text is read no further than the column shows: 50 characters at
  // width 40 give the first 40.
  return std::string_view(text, strnlen(text, width));
}

// What "%W.3f" shows of value, blanks aside.
std::string Shown3(double value) {
  // The longest finite double, sign and decimals included, takes 314 characters, which the
  // 512-byte text buffer holds uncut.
  char text[kTextSize];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

// The views may point into a caller's RowText or into a temporary string that ends with the call,
// so an observer that keeps a text must copy it. The stream is not tested here: callers have done
// so.
void TellRow(std::string_view field, std::string_view before, std::string_view after) {
  if (ReportObserver* observer = CurrentReportObserver()) observer->Row(field, before, after);
}

void TellSection(std::string_view title) {
  if (ReportObserver* observer = CurrentReportObserver()) observer->Section(title);
}

// The columns after a row's tag, "|%-40.40s | %21.21s | %21.21s", written
// with the row and told to the observer.
void WriteTextColumns(RowText& row, const char* field, const char* before, const char* after,
                      FILE* stream) {
  // Columns are remembered as offsets while the row grows and cut out once it is whole. After a
  // line feed and a four-character tag, the field starts at 6, the before column at 6 + 40 + 3 =
  // 49 and the after column at 49 + 21 + 3 = 73.
  const std::size_t field_at = row.Whole("|").size();
  const std::size_t before_at = row.Cut(field, 40, true).Whole(" | ").size();
  const std::size_t after_at = row.Cut(before, 21, false).Whole(" | ").size();
  row.Cut(after, 21, false).WriteTo(stream);
  TellRow(row.Piece(field_at, field_at + 40), row.Piece(before_at, before_at + 21),
          row.Piece(after_at, row.size()));
}

}  // namespace

void ReportRunOpening(FILE* stream, const ReportOpening& opening) {
  if (!stream) return;
  ReportFormat(stream, "\n Project Name  | %s ", opening.project);
  ReportFormat(stream, "\n Scenario Name | %s ", opening.scenario);
  ReportFormat(stream, "\n Date          | %s ", opening.date);
  ReportFormat(stream, "\n\n Base Project Being Relocated to: \n Plant Location %s - ZEL Code | %s",
               opening.plant_name, opening.plant_code);
  ReportFormat(stream, "\n Engineering Location %s - ZEL Code | %s", opening.engineering_name,
               opening.engineering_code);
  // The factor names are spelt out here and again in kReportFactorNames, and the values are picked
  // by index, so a factor added or moved has to change in all of these places alike.
  ReportFormat(stream,
               "\n IPCEX_wrtoCB = %6.2f \n\t ELCEX_wrtoCB = %6.2f\n\t PLCEX_wrtoCB = %6.2f\n\t "
               "ConvRatePLCUperELCU = %6.2f\n\t ConvRatePLCUperILCU = %6.2f\n",
               opening.factors[0], opening.factors[1], opening.factors[2], opening.factors[3],
               opening.factors[4]);
  // The observer gets the factors without the padding of the file's six-wide columns: 1.5 is
  // written "  1.50" and told as "1.50". The told entries point into this array, which lasts only
  // until the function returns.
  char shown[kReportFactorCount][kTextSize];
  ReportFactor told[kReportFactorCount];
  for (std::size_t i = 0; i < kReportFactorCount; ++i) {
    std::snprintf(shown[i], sizeof shown[i], "%.2f", opening.factors[i]);
    told[i] = {kReportFactorNames[i], shown[i]};
  }
  if (ReportObserver* observer = CurrentReportObserver()) observer->Opening(opening, told);
}

void ReportCardHeading(FILE* stream, const char* card) {
  if (!stream) return;
  ReportFormat(stream, "\n\n--------%s Card information--------", card);
  // The joined title is a temporary that lives until TellSection returns, long enough for the view
  // made from it.
  TellSection(std::string(card ? card : "(null)") + " Card information");
}

void ReportColumnHeading(FILE* stream) {
  ReportFormat(stream, "\nZEQ#|%-40.40s | %21.21s | %21.21s", " ", "Before", "After Relocation");
}

void ReportTextRow(FILE* stream, const char* tag, const char* field, const char* before,
                   const char* after) {
  // "\n%s|%-40.40s | %21.21s | %21.21s"
  if (!stream) return;
  RowText row;
  // The tag goes in uncut. One longer than four characters shifts the row's bars, but the
  // observer's texts stay right because the offsets are measured after it.
  row.Whole("\n").Whole(tag);
  WriteTextColumns(row, field, before, after, stream);
}

void ReportWideHeading(FILE* stream, const char* title) {
  if (!stream) return;
  ReportFormat(stream, "\n\n----------%s----------", title);
  TellSection(Shown(title, kTextSize));
}

void ReportSectionHeading(FILE* stream, const char* title) {
  if (!stream) return;
  ReportFormat(stream, "\n\n--------%s--------", title);
  TellSection(Shown(title, kTextSize));
}

void ReportHeadingText(FILE* stream, const char* text) {
  if (!stream || !text) return;
  ReportText(stream, text);
  // Its last line, when that is dashes, a title and dashes.
  std::string_view line(text);
  // Without a line feed rfind gives npos, and npos + 1 wraps to 0, so the whole text is the line.
  line.remove_prefix(std::min(line.size(), line.rfind('\n') + 1));
  // Some headings end in a blank: they head a section all the same.
  while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
  const std::size_t first = line.find_first_not_of('-');
  const std::size_t last = line.find_last_not_of('-');
  // The size test comes first because front and back may not be called on an empty view. A line of
  // dashes alone has no title and leaves first at npos. For "----Steel----" first is 4 and last is
  // 8, so the five characters "Steel" are told.
  if (line.size() < 4 || line.front() != '-' || line.back() != '-' ||
      first == std::string_view::npos || last <= first)
    return;
  TellSection(line.substr(first, last - first + 1));
}

void ReportScalingColumnHeading(FILE* stream, const char* before, const char* after) {
  ReportFormat(stream, "\n%4.4s | %-40.40s | %21.21s | %21.21s", " ", " ", before, after);
}

// The bar stands after five blanks, as in the rows of ReportValueRow and ReportBeforeOnlyRow, so
// the titles sit over their columns.
void ReportValueColumnHeading(FILE* stream, const char* before) {
  ReportFormat(stream, "\n%4.4s |%-40.40s | %21.21s | %21.21s", " ", " ", before,
               "After Relocation");
}

void ReportNarrowColumnHeading(FILE* stream, const char* before) {
  ReportFormat(stream, "\n%-4.4s|%-40.40s | %21.21s | %21.21s", " ", " ", before,
               "After Relocation");
}

void ReportInputRow(FILE* stream, const char* tag, const char* label, double value) {
  if (!stream) return;
  ReportFormat(stream, "\n%4.4s | %-40.40s | %21.21s | %21.3f", tag, label, " ", value);
  TellRow(Shown(label, 40), " ", Shown3(value));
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
  // The item is right-aligned and keeps its first characters: "7" becomes "   7" and "123456"
  // becomes "1234".
  row.Whole("\n").Cut(item, 4, false);
  WriteTextColumns(row, field, before, after, stream);
}

void ReportNumberRow(FILE* stream, const char* tag, const char* field, double before,
                     double after) {
  if (!stream) return;
  RowText row;
  const std::size_t field_at = row.Whole("\n").Whole(tag).Whole("|").size();
  const std::size_t before_at = row.Cut(field, 40, true).Whole(" | ").size();
  // When Fixed3 declines a number, the half-built row is dropped unwritten and printf writes the
  // whole line afresh, so no row appears twice or in part.
  if (!row.Fixed3(before, 21)) {
    ReportFormat(stream, "\n%s|%-40.40s | %21.3f | %21.3f", tag, field, before, after);
    TellRow(Shown(field, 40), Shown3(before), Shown3(after));
    return;
  }
  // The end is measured, not taken as 21 further on, so that the told piece covers just what
  // Fixed3 added.
  const std::size_t before_end = row.size();
  const std::size_t after_at = row.Whole(" | ").size();
  if (!row.Fixed3(after, 21)) {
    // Here 21 is a minimum width: printf never cuts a number, so 1e20 takes 25 characters and
    // pushes the rest of the row to the right.
    ReportFormat(stream, "\n%s|%-40.40s | %21.3f | %21.3f", tag, field, before, after);
    TellRow(Shown(field, 40), Shown3(before), Shown3(after));
    return;
  }
  row.WriteTo(stream);
  TellRow(row.Piece(field_at, field_at + 40), row.Piece(before_at, before_end),
          row.Piece(after_at, row.size()));
}

void ReportRateRow(FILE* stream, const char* tag, const char* field, const char* before,
                   double after) {
  if (!stream) return;
  ReportFormat(stream, "\n%s|%-40.40s | %21.21s | %21.3f", tag, field, before, after);
  TellRow(Shown(field, 40), Shown(before, 21), Shown3(after));
}

void ReportBeforeOnlyRow(FILE* stream, const char* field, double before) {
  if (!stream) return;
  RowText row;
  row.Whole("\n     |").Cut(field, 40, true).Whole(" | ");
  const std::size_t before_at = row.size();
  if (!row.Fixed3(before, 21)) {
    // The empty string padded to 21 gives the same blank after column as the Cut of "" below, so
    // both paths keep one layout.
    ReportFormat(stream, "\n%4.4s |%-40.40s | %21.3f | %21.3s", "", field, before, "");
    TellRow(Shown(field, 40), Shown3(before), "");
    return;
  }
  const std::string_view shown = row.Piece(before_at, row.size());
  row.Whole(" | ").Cut("", 21, false).WriteTo(stream);
  TellRow(Shown(field, 40), shown, "");
}

void ReportRebuiltRow(FILE* stream, const char* tag, const char* field, const char* before,
                      const char* after) {
  if (!stream) return;
  ReportFormat(stream, "\n%s|%-40.40s | %21.21s | %21.21s ", tag, field, before, after);
  TellRow(Shown(field, 40), Shown(before, 21), Shown(after, 21));
}

void ReportRebuiltFieldLine(FILE* stream, const char* field, const char* text) {
  ReportFormat(stream, "\n  ..........%s= %s .......... ", field, text);
}

void ReportTightTextRow(FILE* stream, const char* tag, const char* field, const char* before,
                        const char* after) {
  if (!stream) return;
  ReportFormat(stream, "\n%s|%-40.40s| %21.21s | %21.21s", tag, field, before, after);
  TellRow(Shown(field, 40), Shown(before, 21), Shown(after, 21));
}

void ReportBlankedRow(FILE* stream, const char* field, const char* before) {
  if (!stream) return;
  ReportFormat(stream, "\n    |%-40.40s | %21.21s |   ", field, before);
  // The three blanks in the file are told as an empty after text, which is how the observer sees a
  // value that was blanked.
  TellRow(Shown(field, 40), Shown(before, 21), "");
}

void ReportIndexRangeRow(FILE* stream, const char* description, const char* from_code,
                         const char* to_code, const char* action, const char* base_index,
                         const char* construction_index) {
  if (!stream) return;
  ReportFormat(stream, "\n%15s |%8.8s | %8.8s |  %21.21s | %21.21s | %21.21s", description,
               from_code, to_code, action, base_index, construction_index);
  // The description has a minimum width but no cut in the format, hence the wide limit here. The
  // codes and the action reach only the file.
  TellRow(Shown(description, kTextSize), Shown(base_index, 21), Shown(construction_index, 21));
}
