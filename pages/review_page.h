// The review page of a run: one self-contained HTML file (style, script and
// data inline, no network) that lists every value a relocation or scaling
// changed, card by card, with a search box, filters, sortable columns and a
// "copy as CSV" per card (the changes file's lines of the rows shown); above
// them the money change per card and a bar chart of the largest relative
// changes of money and quantities. It reads at 800 px and on a phone (tables
// scroll in their own box) and prints every row of every card with no
// controls. The siting study is a page of the same style.
//
// Texts are the system's 8-bit texts: bytes that are not valid UTF-8 are read
// as Latin-1 (as the host log does), so the page is valid UTF-8 whatever the
// project holds. The data is one JSON element in which "<" is written as
// \u003c, so no text can end the element or open markup.
#pragma once

#include <functional>
#include <istream>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pages/changes.h"
#include "pages/report_observed.h"
#include "pages/report_summary.h"

namespace zel_api {

// What the page's heading tells. An empty text is shown as not known, with
// unknown_note saying why when it is given.
struct ReviewHeader {
  std::string title = "Relocation review";  // "Scaling review" for a scaling
  std::string project, scenario, date;
  std::string present_plant, present_engineering;            // "NAME (CODE)"
  std::string new_plant, new_engineering;                    // "NAME (CODE)", or "kept"
  std::vector<std::pair<std::string, std::string>> factors;  // name, value as written
  std::string project_factor;  // what the new location does to this project's cost; "" unknown
  bool warnings_known = false;
  std::vector<std::string> warnings;  // the system's messages, exact texts
  std::string source;                 // what the page was made from
  std::string unknown_note;           // why some of the above is not known
  bool dry_run = false;  // the changes were never made: the page says so above all else
};

// The heading facts that a report gives: project, scenario, date, the new
// locations with their codes and the factors. What it does not give is left.
void ReadReportHeader(const std::string& report, ReviewHeader& header);
// The same facts but the factors, from a report read a line at a time.
void ReadReportFacts(std::istream& report, ReviewHeader& header);
// The same facts as a run's report told them while it was written, with the
// factors it counted (a run's record, guarded_run.h): no report is read.
void TakeReportedHeader(const ReportedOpening& opening,
                        const std::vector<std::pair<std::string, std::string>>& factors,
                        ReviewHeader& header);

// The header as JSON, kept with a run's history entry so that the page of a
// past run is the page the run wrote; and back (what the JSON lacks is left
// as a fresh header has it).
nlohmann::ordered_json ReviewHeaderJson(const ReviewHeader& header);
ReviewHeader ReviewHeaderOf(const nlohmann::ordered_json& json);

// The cards in the order of the page: "Project" and "Standard basis" first,
// then the report's sections in its order (the GEQUIP rows follow M1, as in
// the report), then every other card of changes in its first order.
std::vector<std::string> ReviewCardOrder(const std::vector<Change>& changes,
                                         const std::string& report);
// The same with the report's sections as they were counted.
std::vector<std::string> ReviewCardOrder(const std::vector<Change>& changes,
                                         const std::vector<SectionCount>& sections);
std::vector<std::string> ReviewCardOrder(const ChangeList& changes,
                                         const std::vector<SectionCount>& sections);

// The relative change of a value, (after - before) / |before|, when both are
// numbers: true with *relative set, or with *from_zero when before is 0 and
// after is not. false when either side is not a number.
bool RelativeChange(const std::string& before, const std::string& after, double* relative,
                    bool* from_zero);

// The whole page: every change under its card with its label and kind and,
// where it means something (pages/change_terms.h), its relative change; the
// chart of the largest of those and the money change per card in the new
// currency; cards in card_order (cards of changes that card_order does not
// name follow it).
std::string RenderReviewPage(const ReviewHeader& header, const std::vector<Change>& changes,
                             const std::vector<std::string>& card_order);
// The same page handed to sink in pieces (some hundred KiB) as it is made,
// so that a page of a large project is never held whole; false as soon as
// sink returns false.
bool WriteReviewPage(const ReviewHeader& header, const std::vector<Change>& changes,
                     const std::vector<std::string>& card_order,
                     const std::function<bool(std::string_view piece)>& sink);
// The same of a run's packed list (pages/change_list.h).
bool WriteReviewPage(const ReviewHeader& header, const ChangeList& changes,
                     const std::vector<std::string>& card_order,
                     const std::function<bool(std::string_view piece)>& sink);

// Each change of a run in order, handed to each, as often as asked: false
// when they could not be read (again).
using ChangePasses = std::function<bool(const std::function<void(const Change&)>& each)>;
// The same page from changes read in passes (three), so that a page of a
// large changes file is made holding neither the file nor its changes.
bool WriteReviewPage(const ReviewHeader& header, const ChangePasses& changes,
                     const std::vector<std::string>& card_order,
                     const std::function<bool(std::string_view piece)>& sink);

// The siting study as a page: study_json as FormatStudy writes JSON, chart_svg
// as RenderSitingChart draws it.
std::string RenderSitingPage(const std::string& study_json, const std::string& chart_svg);

}  // namespace zel_api
