// A run's changes put into its staged changes file (api/staged_report.h),
// in the form its path names: a workbook (.xlsx, with the facts the run's
// report gives, pages/changes_workbook.h), JSON lines or CSV
// (pages/changes.h).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "pages/changes.h"

namespace zel_api {

class ChangeList;
class StagedFile;
class StagedReport;

// project_factor: the workbook summary's project location factor and its
// parts, when the run knows them. "" when written, else why not.
std::string WriteChangesFile(
    StagedFile& file, const ChangeList& changes, bool dry_run, const StagedReport& report,
    const std::vector<std::pair<std::string, std::string>>& project_factor = {});

}  // namespace zel_api
