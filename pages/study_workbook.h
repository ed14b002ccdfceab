// The siting study as a workbook for sign-off (pages/workbook.h): a sheet
// "Summary" with what the study was made of, and a sheet "Siting study" with
// the study's rows exactly as its CSV gives them (heading included), numbers
// as number cells; a location's ZEL code stays a text.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "pages/workbook.h"

namespace zel_api {

// study_csv: the study as FormatStudy writes CSV; facts: (item, value) pairs
// for the summary, in order. false, with *error naming the line, when
// study_csv cannot be read as CSV.
bool StudyWorkbook(const std::string& study_csv,
                   const std::vector<std::pair<std::string, std::string>>& facts,
                   std::vector<WorkbookSheet>& sheets, std::string& error);

}  // namespace zel_api
