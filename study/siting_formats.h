// The siting study written out: a text table for people, CSV and JSON for
// programs. Rows are written in the order the study holds them.
//
// Missing values are "n/a" in the table, empty in CSV and null in JSON. The
// multipliers are written with six decimals, the indices with two in the table
// and six in CSV; JSON holds the numbers themselves. A CSV cell that a
// spreadsheet would run as a formula is escaped (host/csv_text.h).
// docs/siting-study.md shows each format.
#pragma once

#include <string>

#include "study/siting_study.h"

namespace zel_study {

enum class StudyFormat { kTable, kCsv, kJson };

// The format named "table", "csv" or "json"; false for any other name.
bool ParseStudyFormat(const std::string& name, StudyFormat& format);

// The study in format; sortName is the column the rows are sorted by.
std::string FormatStudy(const SitingStudy& study, StudyFormat format, const std::string& sortName);

}  // namespace zel_study
