// The changes of a run as a workbook for sign-off (api/workbook.h): a sheet
// "Summary" with the run's facts and factors, a sheet "Cards" with the values
// changed and the money change per card, then one sheet per card, in the
// order the cards first appear in the changes, one row per change with its
// label, units, value before and after, the value before in the
// after-currency and the relative change (api/change_terms.h). Values of the
// kinds that are numbers are number cells; codes, texts, dates and wire sizes
// stay texts, as the changes file has them.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "api/changes.h"
#include "api/review_page.h"
#include "api/workbook.h"

namespace zel_api {

struct ChangesWorkbookFacts {
  ReviewHeader header;  // project, scenario, date, locations, factors; dry_run
  // The project location factor and its parts (name, value as written), shown
  // under the factors; none when the run does not know it.
  std::vector<std::pair<std::string, std::string>> project_factor;
};

// The heading of every card's sheet.
const std::vector<std::string>& CardSheetHeading();

std::vector<WorkbookSheet> ChangesWorkbook(const ChangesWorkbookFacts& facts,
                                           const std::vector<Change>& changes);

class StagedFile;
class StagedReport;
// Writes the changes of a run into its staged changes file, as its path says:
// a workbook (.xlsx, with the facts its report gives), JSON lines or CSV
// (FormatChanges). project_factor: the workbook summary's project location
// factor and its parts, when the run knows them. "" when written, else why not.
class ChangeList;
std::string WriteChangesFile(
    StagedFile& file, const ChangeList& changes, bool dry_run, const StagedReport& report,
    const std::vector<std::pair<std::string, std::string>>& project_factor = {});

// The facts of a run's workbook that its report gives (ReadReportHeader).
ChangesWorkbookFacts WorkbookFactsOf(const std::string& report_text, bool dry_run);

}  // namespace zel_api
