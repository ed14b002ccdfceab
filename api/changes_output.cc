/*
 * The staged file's path picks the form: text is appended piece by piece, while a workbook is
 * built from all changes at once and written to the staged path. Putting the file in place is left
 * to the caller.
 */
#include "api/changes_output.h"

#include "api/staged_report.h"
#include "pages/change_list.h"
#include "pages/changes_workbook.h"
#include "pages/workbook.h"

namespace zel_api {

std::string WriteChangesFile(
    StagedFile& file, const ChangeList& changes, bool dry_run, const StagedReport& report,
    const std::vector<std::pair<std::string, std::string>>& project_factor) {
  if (!IsWorkbookPath(file.path())) {
    // Finish runs only once every piece went in; either failure is reported through file.error().
    const bool written =
        StreamChanges(changes, IsJsonLinesPath(file.path()), dry_run,
                      [&file](std::string_view piece) { return file.Append(piece); }) &&
        file.Finish();
    return written ? "" : file.error();
  }
  ChangesWorkbookFacts facts = WorkbookFactsOf(report.Written() ? report.RunText() : "", dry_run);
  facts.project_factor = project_factor;
  const zu::Status written =
      WriteWorkbook(file.staged_path(), file.staging().folder(),
                    ChangesWorkbook(facts, changes.ToVector()), "the changes file");
  return written.ok ? "" : written.error;
}

}  // namespace zel_api
