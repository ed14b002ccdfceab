// GuardedRun: one call of the system that changes a project, run all or
// nothing, with its report staged, and told truly.
//
// The call runs inside one project run (host/project_run.h) with the report in
// a staged folder (staged_report.h). It is committed, and its report put in
// place, only when the system says it succeeded, wrote its report in full,
// gave no message in a strict run and it is not a dry run; otherwise the
// project is exactly as before. A dry run still puts its report in place: it
// is the report the real run would write (by default under a name of its own,
// kDryRunReportFileName, so it is never taken for a real run's), and its
// changes file opens with the line that says it is a dry run.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api/outcome.h"
#include "pages/card_order.h"
#include "pages/changes.h"
#include "pages/report_observed.h"
#include "pages/report_summary.h"
#include "pages/review_page.h"

namespace zel_api {

struct RunRecord;

struct RunSettings {
  std::string report = "ZelReport.txt";
  bool dry_run = false;
  bool strict = false;  // a message of the system fails the run
  std::string changes;  // "": none; else the path of the changes file (changes.h)
  std::string review;   // "": none; else the path of the review page (review_page.h)
  // The run's entry in the project's history (api/project_history.h): the
  // command ("": the run adds none), its options and factors as given.
  std::string command;
  nlohmann::ordered_json options = nlohmann::ordered_json::array();
  nlohmann::ordered_json factors = nlohmann::ordered_json::object();
  // The heading facts of the run's review page, from its record: the page's
  // and the history entry's, so that a past run's page is the one it wrote.
  std::function<ReviewHeader(const RunRecord&)> page_header;
};

// Makes the review page of a run from its record and its changes, handing
// it to sink in pieces as it is made (false when sink failed).
using PageSink = std::function<bool(std::string_view piece)>;
class ChangeList;
using ReviewPageMaker =
    std::function<bool(const RunRecord& record, const ChangeList& changes, const PageSink& sink)>;

struct RunRecord {
  std::vector<std::string> messages;  // the system's messages, in call order
  // What the run wrote to the report, as the report's writer told it
  // (report_observed.h): counted per section, its factors and its opening.
  std::vector<SectionCount> sections;
  std::vector<std::pair<std::string, std::string>> factors;
  ReportedOpening opening;
  std::string report_path;      // absolute
  bool report_written = false;  // a run that changes nothing writes none
  bool committed = false;
  // The values of the project that differ between before and after the run
  // (the changes file's records, listed or not), per card in report order.
  std::size_t changes = 0;
  std::vector<CardCount> cards;
  std::string kinds;  // what they are (KindsSummary), for the summary
};

// Runs call (true when the system reports success) on the project in dir
// (absolute) with settings; append: the run adds to the report at the report
// path rather than replacing it. OK when the run committed (or a dry run
// completed); else ZEL_REPORT_ERROR, ZEL_BUSY, ZEL_RUN_FAILED,
// ZEL_STRICT_STOP or ZEL_WRITE_ERROR with the project as before, or
// ZEL_AFTER_COMMIT when the report could not be put in place after the
// project committed.
// With settings.review, the page that review_page makes of the run is
// staged like the changes file and put in place with it.
Outcome GuardedRun(const std::string& dir, const RunSettings& settings, bool append,
                   const std::function<bool()>& call, RunRecord& record,
                   const ReviewPageMaker& review_page = nullptr);

// The lines every run's summary ends with: values changed per card (with the
// report's rows of each card, named as such), the system's messages, the
// report's path (when the run wrote one) and, for a dry run, that nothing was
// changed.
std::string RunSummaryTail(const RunRecord& record, bool dry_run,
                           const std::string& changes_path = "",
                           const std::string& review_path = "");
// The number of values of the project that differ between before and after
// the run: the changes file's records.
int ValuesChanged(const RunRecord& record);

}  // namespace zel_api
