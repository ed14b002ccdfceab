#include "api/guarded_run.h"

#include <cstdio>

#include "api/report_summary.h"
#include "api/staged_report.h"
#include "host/project_run.h"
#include "report/report.h"
#include "scaling/host_message_capture.h"

namespace zel_api {
namespace {

std::string Format(const char* format, auto... values) {
  char line[512];
  std::snprintf(line, sizeof line, format, values...);
  return line;
}

}  // namespace

Outcome GuardedRun(const std::string& dir, const RunSettings& settings, bool append,
                   const std::function<bool()>& call, RunRecord& record) {
  StagedReport report;
  if (!report.Prepare(settings.report, append)) {
    return Outcome::Fail(ZEL_REPORT_ERROR, report.error() + "; nothing was changed");
  }
  record.report_path = report.path();

  zu::ProjectRun run(dir);
  if (!run.Started()) return Outcome::Fail(run.Busy() ? ZEL_BUSY : ZEL_WRITE_ERROR, run.error());
  bool succeeded = false;
  {
    zel_study::HostMessageCapture capture(/*quiet=*/false);
    CurrentDirectory in_staging(report.folder());
    if (!in_staging.Changed()) {
      return Outcome::Fail(ZEL_REPORT_ERROR,
                           "cannot work in " + report.folder() + "; nothing was changed");
    }
    ResetReportWriteFailures();
    succeeded = call();
    record.messages = capture.Take();
  }
  record.report_text = report.Written() ? report.RunText() : "";
  const std::string left_alone = "the report " + report.path() + " was left as it was";

  if (ReportWritesFailed()) {
    run.Rollback();
    return Outcome::Fail(ZEL_REPORT_ERROR,
                         dir + ": the report could not be written in full in " + report.folder() +
                             " (is the disk full?); nothing was changed and " + left_alone);
  }
  if (!succeeded) {
    run.Rollback();
    return Outcome::Fail(ZEL_RUN_FAILED,
                         dir +
                             ": the system reported that the run failed; nothing was changed "
                             "and " +
                             left_alone);
  }
  if (settings.strict && !record.messages.empty()) {
    run.Rollback();
    return Outcome::Fail(ZEL_STRICT_STOP, dir + ": --strict: the system said \"" +
                                              record.messages.front() +
                                              "\"; the run was rolled back, nothing was changed "
                                              "and " +
                                              left_alone);
  }
  if (settings.dry_run) {
    run.Rollback();
  } else if (!run.Commit()) {
    return Outcome::Fail(run.Busy() ? ZEL_BUSY : ZEL_WRITE_ERROR, run.error() + "; " + left_alone);
  } else {
    record.committed = true;
  }
  // A run that wrote no report (both locations kept) leaves the previous one.
  if (report.Written() && !report.Place()) {
    return Outcome::Fail(
        record.committed ? ZEL_AFTER_COMMIT : ZEL_REPORT_ERROR,
        dir + ": " + report.error() + "; " +
            (record.committed ? "the project WAS changed" : "nothing was changed"));
  }
  return Outcome::Ok();
}

int ValuesChanged(const RunRecord& record) {
  int total = 0;
  for (const SectionCount& section : CountReportSections(record.report_text)) {
    total += section.changed;
  }
  return total;
}

std::string RunSummaryTail(const RunRecord& record, bool dry_run) {
  std::string text = Format("  values changed: %d, by report section:\n", ValuesChanged(record));
  for (const SectionCount& section : CountReportSections(record.report_text)) {
    text += Format("    %-40s %5d of %d\n", section.section.c_str(), section.changed, section.rows);
  }
  text += Format("  warnings: %zu%s\n", record.messages.size(),
                 record.messages.empty() ? "" : " (shown on standard error)");
  text += "  report: " + record.report_path + "\n";
  if (dry_run) text += "  dry run: nothing was changed\n";
  return text;
}

}  // namespace zel_api
