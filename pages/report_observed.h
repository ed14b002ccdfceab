// ObservedReport: a run's report as its writer told it while writing
// (report/report_observer.h): the counts of its sections and its factors
// (ReportTally's, report_summary.h) and the facts of its opening, the same as
// those taken from the report's text, without reading it back.
#pragma once

#include <string>
#include <string_view>

#include "pages/report_summary.h"
#include "report/report_observer.h"

namespace zel_api {

// The opening's facts as the report shows them, blanks at the ends aside;
// the locations "NAME (CODE)". seen: the run wrote an opening.
struct ReportedOpening {
  bool seen = false;
  std::string project, scenario, date, new_plant, new_engineering;
};

class ObservedReport final : public ReportObserver {
 public:
  void Opening(const ReportOpening& opening, const ReportFactor* shown) override;
  void Section(std::string_view title) override { tally_.Section(title); }
  void Row(std::string_view, std::string_view before, std::string_view after) override {
    tally_.Value(before, after);
  }

  const ReportTally& tally() const { return tally_; }
  // The first opening the run wrote.
  const ReportedOpening& opening() const { return opening_; }

 private:
  ReportTally tally_;
  ReportedOpening opening_;
};

}  // namespace zel_api
