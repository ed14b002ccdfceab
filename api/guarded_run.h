// GuardedRun: one call of the system that changes a project, run all or
// nothing, with its report staged, and told truly.
//
// The call runs inside one project run (host/project_run.h) with the report in
// a staged folder (staged_report.h). It is committed, and its report put in
// place, only when the system says it succeeded, wrote its report in full,
// gave no message in a strict run and it is not a dry run; otherwise the
// project is exactly as before. A dry run still puts its report in place: it
// is the report the real run would write.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "api/outcome.h"

namespace zel_api {

struct RunSettings {
  std::string report = "ZelReport.txt";
  bool dry_run = false;
  bool strict = false;  // a message of the system fails the run
  std::string changes;  // "": none; else the path of the changes file (changes.h)
};

struct RunRecord {
  std::vector<std::string> messages;  // the system's messages, in call order
  std::string report_text;            // what the run wrote to the report
  std::string report_path;            // absolute
  bool committed = false;
  std::size_t changes = 0;  // values the changes file lists
};

// Runs call (true when the system reports success) on the project in dir
// (absolute) with settings; append: the run adds to the report at the report
// path rather than replacing it. OK when the run committed (or a dry run
// completed); else ZEL_REPORT_ERROR, ZEL_BUSY, ZEL_RUN_FAILED,
// ZEL_STRICT_STOP or ZEL_WRITE_ERROR with the project as before, or
// ZEL_AFTER_COMMIT when the report could not be put in place after the
// project committed.
Outcome GuardedRun(const std::string& dir, const RunSettings& settings, bool append,
                   const std::function<bool()>& call, RunRecord& record);

// The lines every run's summary ends with: values changed per report section,
// the system's messages, the report's path and, for a dry run, that nothing
// was changed.
std::string RunSummaryTail(const RunRecord& record, bool dry_run,
                           const std::string& changes_path = "");
// The number of report rows whose value after the run differs from before.
int ValuesChanged(const RunRecord& record);

}  // namespace zel_api
