// The shapes of the report's rows: the card heading, the column heading and
// the before/after rows every relocator and scaler writes. Columns are padded
// or cut to 40 (field), 21 (before) and 21 (after) characters. All helpers do
// nothing when stream is nullptr.
#pragma once

#include <cstdio>

// "\n\n--------<card> Card information--------", the line a card's section
// starts with.
void ReportCardHeading(FILE* stream, const char* card);

// The column heading row "ZEQ#|<blank> | Before | After Relocation".
void ReportColumnHeading(FILE* stream);

// The row "<tag>|<field> | <before> | <after>"; tag is the row's item number,
// four characters wide.
void ReportTextRow(FILE* stream, const char* tag, const char* field, const char* before,
                   const char* after);

// The entries' column heading "    |<blank> | Before | After Relocation", for a
// section whose rows follow entry by entry.
void ReportEntryColumnHeading(FILE* stream);

// The row "<item>|<field> | <before> | <after>" of a list entry; the item (its
// number or code) is cut to four characters.
void ReportItemRow(FILE* stream, const char* item, const char* field, const char* before,
                   const char* after);

// The numeric row "<tag>|<field> | <before> | <after>", numbers with three
// decimals in the 21-character columns.
void ReportNumberRow(FILE* stream, const char* tag, const char* field, double before, double after);
