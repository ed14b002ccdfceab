#include "api/guarded_run.h"

#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>

#include "api/changes_output.h"
#include "api/project_history.h"
#include "api/staged_report.h"
#include "host/fault_switch.h"
#include "host/host_message_capture.h"
#include "host/interchange.h"
#include "host/interrupt.h"
#include "host/path_text.h"
#include "host/project_history.h"
#include "host/project_run.h"
#include "host/report_folder.h"
#include "host/run_marker.h"
#include "host/store_file.h"
#include "host/system_constants.h"
#include "pages/change_list.h"
#include "pages/change_terms.h"
#include "pages/changes.h"
#include "pages/changes_workbook.h"
#include "pages/report_observed.h"
#include "pages/report_summary.h"
#include "report/report.h"
#include "report/report_observer.h"

namespace zel_api {
namespace {

std::string Format(const char* format, auto... values) {
  // snprintf cuts a line that does not fit in kTextSize, terminator included. Paths are therefore
  // joined to the result outside Format, where their length does not matter.
  char line[kTextSize];
  std::snprintf(line, sizeof line, format, values...);
  return line;
}

// A run that could not start or commit: busy when another process's lock was
// the reason, a write error otherwise.
Outcome RunFailure(const zu::Status& status, const std::string& more) {
  return Outcome::Fail(status.code == zu::StatusCode::kBusy ? ZEL_BUSY : ZEL_WRITE_ERROR,
                       status.error + more);
}

// A run that an interrupt stopped: rolled back, its staging removed.
Outcome Interrupted(const std::string& dir) {
  return Outcome::Fail(ZEL_WRITE_ERROR, dir + ": interrupted; nothing was changed");
}

// What a run changed: the changes its changes file and review page list, and
// (for its history entry) the parts of the project it changed, each value as
// the interchange file writes it, so that an undo restores it exactly.
// Adds the run's entry to the history in the run's own batch: it commits
// with the run or not at all. The reason when it cannot, else "".
std::string AddHistoryEntry(const std::string& dir, const RunSettings& settings,
                            const RunRecord& record, nlohmann::ordered_json locations,
                            std::size_t changes, std::string parts_text) {
  const auto store = zu::StoreFile::Open(zu::TextOf(zu::PathOf(dir) / kFlatFileName), false);
  if (!store) return "the project's history cannot be opened";
  nlohmann::ordered_json entry = nlohmann::ordered_json::object();
  entry["when"] = zu::UtcTimestamp();
  entry["who"] = zu::HistoryUserName();
  entry["command"] = settings.command;
  entry["options"] = settings.options;
  entry["version"] = ZEL_VERSION_STRING;
  entry["locations"] = std::move(locations);
  if (!settings.factors.empty()) entry["factors"] = settings.factors;
  entry["counts"] = {{"changes", changes}, {"messages", record.messages.size()}};
  // The cards in the order the run's changes file lists them, so that the
  // entry's changes file is the run's own.
  nlohmann::ordered_json cards = nlohmann::ordered_json::array();
  for (const CardCount& card : record.cards) cards.push_back(card.card);
  entry["cards"] = std::move(cards);
  if (settings.page_header) entry["page"] = ReviewHeaderJson(settings.page_header(record));
  // A write that fails breaks the run's batch: its commit then fails, and
  // says why as it does for every other write of the run.
  std::string ignored;
  zu::AppendHistoryWithParts(*store, std::move(entry), std::move(parts_text), ignored);
  return "";
}

}  // namespace

Outcome GuardedRun(const std::string& dir, const RunSettings& settings, bool append,
                   const std::function<bool()>& call, RunRecord& record,
                   const ReviewPageMaker& review_page) {
  // Everything the run stages from here on is named beside the project, so
  // that the next command finishes or undoes it should this process die.
  zu::RunMarker marker(dir);
  if (!marker.status().ok) return Outcome::Fail(ZEL_WRITE_ERROR, marker.status().error);
  StagedReport report;
  if (!report.Prepare(settings.report, append)) {
    return Outcome::Fail(ZEL_REPORT_ERROR, report.error() + "; nothing was changed");
  }
  record.report_path = report.path();
  StagedFile changes;
  if (!settings.changes.empty() && !changes.Prepare(settings.changes)) {
    return Outcome::Fail(ZEL_REPORT_ERROR, changes.error() + "; nothing was changed");
  }
  const bool review = !settings.review.empty() && review_page;
  StagedFile page("the review page");
  if (review && !page.Prepare(settings.review)) {
    return Outcome::Fail(ZEL_REPORT_ERROR, page.error() + "; nothing was changed");
  }
  // Both the changes file and the review page list what the run changed.
  const bool list_changes = !settings.changes.empty() || review;
  // A committed run adds its entry to the project's history.
  const bool record_history = !settings.dry_run && !settings.command.empty();

  zu::ProjectRun run(dir);
  if (!run.Started()) return RunFailure(run.status(), "");
  if (const zu::Status recorded = marker.SetToken(run.token()); !recorded.ok)
    return Outcome::Fail(ZEL_WRITE_ERROR, recorded.error);
  // What the run writes is recorded as it writes: the summary counts it, the
  // changes file and the review page list it.
  zu::RunChangeLog* change_log = run.RecordChanges();
  bool succeeded = false;
  ObservedReport observed;
  {
    zel_study::HostMessageCapture capture(/*quiet=*/false);
    // The system opens its report by name: in the staging folder, for this
    // thread's call only; the process's current directory is left alone.
    zu::ScopedReportFolder in_staging(report.folder());
    ScopedReportObserver observing(&observed);
    ResetReportWriteFailures();
    succeeded = call();
    record.messages = capture.Take();
  }
  // The summary and the review page take what the report holds from its
  // writer, as it wrote: the report is not read back.
  if (report.Written()) {
    record.sections = observed.tally().sections();
    record.factors = observed.tally().factors();
    record.opening = observed.opening();
  }
  const std::string left_alone = "the report " + report.path() + " was left as it was";
  if (zu::Interrupted()) {
    run.Rollback();
    return Interrupted(dir);
  }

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
  {
    // Listed only for the changes file or the page; else only counted.
    ChangeList listed;
    ChangeTally counted;
    std::string error;
    const auto each = [&](Change&& change) {
      counted.Add(change);
      if (list_changes) listed.Add(change);
    };
    // The history's parts come from the same reading of the run's record.
    std::unique_ptr<RunParts> history_parts;
    if (record_history && change_log) history_parts = std::make_unique<RunParts>(*change_log);
    if (change_log && !ChangesOfRun(*change_log, each, history_parts.get(), error,
                                    /*with_values=*/list_changes)) {
      // A write of the run failed (a full disk): the commit refuses it and
      // says why, which is what the caller needs to hear.
      if (run.WriteFailed()) return RunFailure(run.Commit(), "; " + left_alone);
      run.Rollback();
      return Outcome::Fail(ZEL_WRITE_ERROR, dir +
                                                ": the project cannot be read to list its "
                                                "changes (" +
                                                error + "); nothing was changed");
    }
    if (zu::Interrupted()) return Interrupted(dir);
    // The cards go in the report's order, as its writer told it.
    const std::vector<std::string> order = CardOrder(counted, record.sections);
    listed.OrderByCards(order);
    record.changes = counted.total;
    record.cards = CountByCard(counted, record.sections, order);
    if (list_changes) record.kinds = KindsSummary(listed);
    if (zu::Interrupted()) return Interrupted(dir);
    if (record_history) {
      std::string parts;
      nlohmann::ordered_json locations;
      std::string why = history_parts ? "" : "the run's changes were not recorded";
      if (history_parts && !history_parts->Finish(parts, locations, error))
        why = "the project cannot be read to record its history (" + error + ")";
      if (why.empty())
        why = AddHistoryEntry(dir, settings, record, std::move(locations), counted.total, parts);
      if (!why.empty()) {
        run.Rollback();
        return Outcome::Fail(ZEL_WRITE_ERROR, dir + ": " + why + "; nothing was changed");
      }
    }
    if (!settings.changes.empty()) {
      if (const std::string why = WriteChangesFile(changes, listed, settings.dry_run, report);
          !why.empty()) {
        run.Rollback();
        return Outcome::Fail(ZEL_REPORT_ERROR,
                             dir + ": " + why + "; nothing was changed and " + left_alone);
      }
    }
    if (review && !(review_page(record, listed,
                                [&page](std::string_view piece) { return page.Append(piece); }) &&
                    page.Finish())) {
      run.Rollback();
      return Outcome::Fail(ZEL_REPORT_ERROR,
                           dir + ": " + page.error() + "; nothing was changed and " + left_alone);
    }
  }
  // From here the run ends as a whole: an interrupt waits until the project
  // has committed and the outputs are in place (or stops the run before).
  zu::InterruptShield shield;
  if (shield.arrived_before()) {
    run.Rollback();
    return Interrupted(dir);
  }
  if (!settings.dry_run) {
    zu::Status recorded = marker.status();
    if (recorded.ok && report.Written())
      recorded = marker.AddOutput(report.StagedPath(), report.path());
    if (recorded.ok && !settings.changes.empty())
      recorded = marker.AddOutput(changes.staged_path(), changes.path());
    if (recorded.ok && review) recorded = marker.AddOutput(page.staged_path(), page.path());
    if (recorded.ok) recorded = marker.MakeDurable();
    if (!recorded.ok) {
      run.Rollback();
      return Outcome::Fail(ZEL_WRITE_ERROR, recorded.error + " and " + left_alone);
    }
  }
  // The report is whole: the disk writes it while the project commits.
  if (!settings.dry_run && report.Written()) report.StartWriting();
  if (settings.dry_run) {
    run.Rollback();
  } else if (const zu::Status committed = run.Commit(); !committed.ok) {
    return RunFailure(committed, "; " + left_alone);
  } else {
    record.committed = true;
    zu::fault::NotePlacingStep();
  }
  // A run that wrote no report (both locations kept) leaves the previous one.
  const bool wrote_report = report.Written();
  record.report_written = wrote_report;
  if (wrote_report && !report.Place()) {
    return Outcome::Fail(
        record.committed ? ZEL_AFTER_COMMIT : ZEL_REPORT_ERROR,
        dir + ": " + report.error() + "; " +
            (record.committed ? "the project WAS changed" : "nothing was changed"));
  }
  if (record.committed && wrote_report) zu::fault::NotePlacingStep();
  if (!settings.changes.empty() && !changes.Place()) {
    return Outcome::Fail(
        record.committed ? ZEL_AFTER_COMMIT : ZEL_REPORT_ERROR,
        dir + ": " + changes.error() + "; " +
            (record.committed ? "the project WAS changed" : "nothing was changed"));
  }
  if (record.committed && !settings.changes.empty()) zu::fault::NotePlacingStep();
  if (review && !page.Place()) {
    return Outcome::Fail(
        record.committed ? ZEL_AFTER_COMMIT : ZEL_REPORT_ERROR,
        dir + ": " + page.error() + "; " +
            (record.committed ? "the project WAS changed" : "nothing was changed"));
  }
  if (record.committed && review) zu::fault::NotePlacingStep();
  return Outcome::Ok();
}

int ValuesChanged(const RunRecord& record) { return static_cast<int>(record.changes); }

std::string RunSummaryTail(const RunRecord& record, bool dry_run, const std::string& changes_path,
                           const std::string& review_path) {
  std::string text = Format("  values changed: %zu, by card:\n", record.changes);
  for (const CardCount& card : record.cards) {
    text += Format("    %-40s %5d", card.card.c_str(), card.values_changed);
    if (card.in_report)
      text +=
          Format("   (report rows: %d of %d changed)", card.report_rows_changed, card.report_rows);
    text += "\n";
  }
  text += Format("  warnings: %zu%s\n", record.messages.size(),
                 record.messages.empty() ? "" : " (shown on standard error)");
  if (record.report_written) text += "  report: " + record.report_path + "\n";
  if (!changes_path.empty()) {
    text += Format("  changes: %zu values, in ", record.changes) + changes_path + "\n";
    text += record.kinds;
  }
  if (!review_path.empty()) text += "  review page: " + review_path + "\n";
  if (dry_run) text += "  dry run: nothing was changed\n";
  return text;
}

}  // namespace zel_api
