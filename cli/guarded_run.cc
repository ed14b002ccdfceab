/*
 * Wraps a project-changing call in a project run and a staged report, then decides whether both
 * are kept. GuardedRun prepares the report, starts the run, makes the call inside the staging
 * folder and tests the outcome in a fixed order: report writes, library result, strict messages,
 * then dry run or commit. The report is put in place last. RunRecord carries the messages, report
 * text and commit state on to PrintRunSummaryTail.
 */
#include "cli/guarded_run.h"

#include <cstdio>

#include "cli/report_summary.h"
#include "cli/staged_report.h"
#include "host/project_run.h"
#include "report/report.h"
#include "scaling/host_message_capture.h"

namespace zel_cli {

void AddRunOptions(CLI::App& command, RunSettings& settings) {
  command
      .add_option("--report", settings.report,
                  "the report's path; written beside itself and put in place when the run "
                  "commits")
      ->default_str("ZelReport.txt");
  command.add_flag("--dry-run", settings.dry_run,
                   "do the whole run with its messages and report, then roll it back: the "
                   "project is unchanged");
  command.add_flag("--strict", settings.strict,
                   "roll the run back (exit 1) when the system gives any warning or error "
                   "message");
  command.add_flag("--quiet", settings.quiet, "print no summary on standard output");
}

// The report is prepared before the run starts, so an unusable report path ends the command with
// the project untouched.
int GuardedRun(const std::string& dir, const RunSettings& settings, bool append,
               const std::function<bool()>& call, RunRecord& record) {
  StagedReport report;
  if (!report.Prepare(settings.report, append)) {
    std::fprintf(stderr, "zel: %s; nothing was changed\n", report.error().c_str());
    return 1;
  }
  record.report_path = report.path();

  zu::ProjectRun run(dir);
  if (!run.Started()) {
    std::fprintf(stderr, "zel: %s\n", run.error().c_str());
    return 1;
  }
  bool succeeded = false;
  {
    // This block ends the capture and the stay in the staging folder before the report is read and
    // the outcome is judged.
    zel_study::HostMessageCapture capture(/*quiet=*/false);
    CurrentDirectory in_staging(report.folder());
    if (!in_staging.Changed()) {
      std::fprintf(stderr, "zel: cannot work in %s; nothing was changed\n",
                   report.folder().c_str());
      return 1;
    }
    // Clears failures left by earlier writes, so the test after the call speaks of this run alone.
    ResetReportWriteFailures();
    succeeded = call();
    record.messages = capture.Take();
  }
  // Read before the checks, so the record holds the text even when the run is then rolled back.
  record.report_text = report.Written() ? report.RunText() : "";

  // Tested before the library's result, so that when both fail the user is told about the report,
  // not just a failed run.
  if (ReportWritesFailed()) {
    run.Rollback();
    std::fprintf(stderr,
                 "zel: %s: the report could not be written in full in %s (is the disk full?); "
                 "nothing was changed and the report %s was left as it was\n",
                 dir.c_str(), report.folder().c_str(), report.path().c_str());
    return 1;
  }
  if (!succeeded) {
    run.Rollback();
    std::fprintf(stderr,
                 "zel: %s: the system reported that the run failed; nothing was changed and "
                 "the report %s was left as it was\n",
                 dir.c_str(), report.path().c_str());
    return 1;
  }
  // Any captured message is enough to fail a strict run; only the first is quoted.
  if (settings.strict && !record.messages.empty()) {
    run.Rollback();
    std::fprintf(stderr,
                 "zel: %s: --strict: the system said \"%s\"; the run was rolled back, nothing "
                 "was changed and the report %s was left as it was\n",
                 dir.c_str(), record.messages.front().c_str(), report.path().c_str());
    return 1;
  }
  if (settings.dry_run) {
    // No return here: a dry run goes on to place its report, with committed still false.
    run.Rollback();
  } else if (!run.Commit()) {
    std::fprintf(stderr, "zel: %s; the report %s was left as it was\n", run.error().c_str(),
                 report.path().c_str());
    return 1;
  } else {
    record.committed = true;
  }
  // A run that wrote no report (both locations kept) leaves the previous one.
  if (report.Written() && !report.Place()) {
    // The commit cannot be undone at this point, so the message depends on whether it took place.
    std::fprintf(stderr, "zel: %s: %s; %s\n", dir.c_str(), report.error().c_str(),
                 record.committed ? "the project WAS changed" : "nothing was changed");
    return 1;
  }
  return 0;
}

// The total is the sum over the sections: 3 of 10 and 4 of 5 changed give 7. Messages are only
// counted here, not repeated.
void PrintRunSummaryTail(const RunRecord& record, bool dry_run) {
  const std::vector<SectionCount> sections = CountReportSections(record.report_text);
  int total = 0;
  for (const SectionCount& section : sections) total += section.changed;
  std::printf("  values changed: %d, by report section:\n", total);
  for (const SectionCount& section : sections) {
    std::printf("    %-40s %5d of %d\n", section.section.c_str(), section.changed, section.rows);
  }
  std::printf("  warnings: %zu%s\n", record.messages.size(),
              record.messages.empty() ? "" : " (shown on standard error)");
  std::printf("  report: %s\n", record.report_path.c_str());
  if (dry_run) std::printf("  dry run: nothing was changed\n");
}

}  // namespace zel_cli
