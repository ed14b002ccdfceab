// The shapes of the report's rows: the card heading, the column heading and
// the before/after rows every relocator and scaler writes. Columns are padded
// or cut to 40 (field), 21 (before) and 21 (after) characters. All helpers do
// nothing when stream is nullptr. The headings and value rows are told to the
// calling thread's observer (report/report_observer.h) as they are written.
#pragma once

#include <cstdio>

#include "report/report_observer.h"

// The report's opening lines of a relocation: project, scenario, date, the new
// locations with their codes and the factors (kReportFactorNames), each with
// two decimals; the observer hears it all.
void ReportRunOpening(FILE* stream, const ReportOpening& opening);

// "\n\n--------<card> Card information--------", the line a card's section
// starts with.
void ReportCardHeading(FILE* stream, const char* card);

// The column heading row "ZEQ#|<blank> | Before | After Relocation".
void ReportColumnHeading(FILE* stream);

// The row "<tag>|<field> | <before> | <after>"; tag is the row's item number,
// four characters wide.
void ReportTextRow(FILE* stream, const char* tag, const char* field, const char* before,
                   const char* after);

// "\n\n----------<title>----------", the wider heading of the T card and of the
// power-distribution subsections ("T Card information", "PD LINE information").
void ReportWideHeading(FILE* stream, const char* title);

// A heading held whole, line feeds and dashes included (the scaling tables'):
// written exactly, and told to the observer when its last line is dashes, a
// title and dashes, nothing after them.
void ReportHeadingText(FILE* stream, const char* text);

// "\n\n--------<title>--------", the line a section of the library adjustments or
// of the project-level scaling starts with.
void ReportSectionHeading(FILE* stream, const char* title);

// The column headings above numeric rows: a blank tag column and a blank field
// column, then the titles of the before and after columns. They differ in
// where the bars stand, as the sections always had them:
// "\n     | <blank> | <before> | <after>", the project-level scaling's;
void ReportScalingColumnHeading(FILE* stream, const char* before, const char* after);
// "\n     |<blank> | <before> | After Relocation", above ReportValueRow rows;
void ReportValueColumnHeading(FILE* stream, const char* before);
// "\n    |<blank> | <before> | After Relocation", its tag column one narrower.
void ReportNarrowColumnHeading(FILE* stream, const char* before);

// The row "<tag> | <label> | <blank> | <value>" of one input of a run, the value
// with three decimals; tag is four characters wide.
void ReportInputRow(FILE* stream, const char* tag, const char* label, double value);

// "\n\n ******* For <label>: <entry> *******", the line before an item's rows in
// the project-level scaling.
void ReportEntryLine(FILE* stream, const char* label, const char* entry);

// "\n\n ******* For <label> # <entry> *******", the line before a numbered
// entry's rows of a card rebuilt from the relocation database.
void ReportNumberedEntryLine(FILE* stream, const char* label, const char* entry);

// "\n  .......... <field> = <text> .......... ", a text field shown before an
// item's rows.
void ReportShownFieldLine(FILE* stream, const char* field, const char* text);

// The entries' column heading "    |<blank> | Before | After Relocation", for a
// section whose rows follow entry by entry: the narrow heading with "Before".
void ReportEntryColumnHeading(FILE* stream);

// The row "<item>|<field> | <before> | <after>" of a list entry; the item (its
// number or code) is cut to four characters.
void ReportItemRow(FILE* stream, const char* item, const char* field, const char* before,
                   const char* after);

// The numeric row "<tag>|<field> | <before> | <after>", numbers with three
// decimals in the 21-character columns.
void ReportNumberRow(FILE* stream, const char* tag, const char* field, double before, double after);

// The row "<tag>|<field> | <before> | <after>" whose after column is a number
// with three decimals (the currency rate).
void ReportRateRow(FILE* stream, const char* tag, const char* field, const char* before,
                   double after);

// The row "     |<field> | <before> | <blank>" of a value as the project holds
// it, before with three decimals, the after column left blank.
void ReportBeforeOnlyRow(FILE* stream, const char* field, double before);

// The row "<tag>|<field> | <before> | <after> " of a card rebuilt from the
// relocation database: text columns as ReportTextRow's, and a closing blank.
void ReportRebuiltRow(FILE* stream, const char* tag, const char* field, const char* before,
                      const char* after);

// "\n  ..........<field>= <text> .......... ", the shown field of a rebuilt
// entry: ReportShownFieldLine without the blanks around the field.
void ReportRebuiltFieldLine(FILE* stream, const char* field, const char* text);

// "<tag>|<field>| <before> | <after>": ReportTextRow without the blank before
// the second bar (the rebar cost's row).
void ReportTightTextRow(FILE* stream, const char* tag, const char* field, const char* before,
                        const char* after);

// "    |<field> | <before> |   ", a value blanked by the run: its after column
// is three blanks.
void ReportBlankedRow(FILE* stream, const char* field, const char* before);

// The row of a code range of the location indices, "<description> |<from> |
// <to> |  <action> | <base index> | <construction index>", description 15
// wide, codes cut to 8. Its last two columns stand where a value row's before
// and after stand, and are told as such.
void ReportIndexRangeRow(FILE* stream, const char* description, const char* from_code,
                         const char* to_code, const char* action, const char* base_index,
                         const char* construction_index);
